// Layer 6 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses every
// layer below it.
//
// The batch front of the tools: `tarn-mgr COMMAND [options]` runs one row
// of the batch table without the screen. The terminal is never opened: the
// summary goes to standard output, errors to standard error, and the exit
// status says how it went.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/batch_table.h"

enum BatchExit {
    BatchOk = 0,
    BatchFindings = 1,
    BatchUsage = 2,
    BatchFailed = 3,            // failed, and nothing changed
    BatchFailedAfterChange = 4, // failed after changing files (the JSON lists them)
};

// Where a batch run writes. `errIsTerminal` decides whether progress lines
// are shown on `err`.
struct BatchStreams {
    std::function<void(std::string_view)> out;
    std::function<void(std::string_view)> err;
    bool errIsTerminal = false;
    // Milliseconds of a monotonic clock and a blocking pause, for --wait
    // and the progress line's pace.
    std::function<long long()> nowMs;
    std::function<void(long long)> sleepMs;
};

// True when the command line names a command (its first argument is a
// word, not "/B" or an option): main() then runs RunBatch instead of the
// screen.
bool IsBatchCommandLine(int argc, char** argv);

// Runs the command line `args` (the arguments after the program's name)
// against `table`; returns the exit status.
int RunBatch(const std::vector<BatchCommand>& table, const std::vector<std::string>& args,
             const BatchStreams& io);

// A JSON string literal of a CP437 text (quotes, backslashes and control
// characters escaped; bytes above 127 as their Unicode characters).
std::string JsonString(std::string_view text);
