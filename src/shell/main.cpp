// tarn-mgr: runs a batch command without the terminal, or opens the
// terminal and starts the program.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/batch_stream.h"
#include "platform/terminal.h"
#include "shell/batch_command.h"
#include "shell/command_line.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    // Batch commands are recognised first, so they never reach the switch check below or open the
    // console.
    if (IsBatchCommandLine(argc, argv)) {
        SettleLocalTimeZone();
        BatchStreams io;
        io.out = WriteStdOut;
        io.err = WriteStdErr;
        io.errIsTerminal = StdErrIsTerminal();
        io.nowMs = [] { return static_cast<long long>(MonotonicMillis()); };
        io.sleepMs = [](long long ms) { SleepMillis(ms); };
        // The program name is dropped; RunBatch receives only the arguments after it.
        return RunBatch(BatchCommands(), std::vector<std::string>(argv + 1, argv + argc), io);
    }
    // Switches are answered before OpenConsole, so help and error texts go to the ordinary streams
    // and can be redirected.
    CommandLineAnswer answer = ReadCommandLine(argc, argv);
    if (answer.end) {
        std::fputs(answer.text.c_str(), answer.toError ? stderr : stdout);
        return answer.status;
    }
    std::string error;
    // Without a console the reason can only go to standard error, and the program ends with status
    // 1.
    if (!OpenConsole(ConsoleKind::Terminal, &error)) {
        std::fprintf(stderr, "tarn-mgr: %s\n", error.c_str());
        return 1;
    }
    return TarnMain(argc, argv);
}
