/*
 * Runs a shell as a child process while the parent ignores SIGINT and SIGQUIT from before the fork
 * until the wait is over, then turns the way the child ended into one number.
 */
#include "platform/shell_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string InterpreterPath() {
    const char* shell = std::getenv("SHELL");
    return (shell && *shell) ? std::string(shell) : std::string("/bin/sh");
}

} // namespace

int RunInteractiveShell(std::string_view notice) {
    std::string line(notice);
    line += '\n';
    std::fflush(stdout);
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) {
        // the notice is only a hint; the shell runs anyway
    }
    std::string path = InterpreterPath();

    struct sigaction ignore {}, oldInt {}, oldQuit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t child = fork();
    if (child == 0) {
        // Ignored signals stay ignored across exec, so without these resets the shell would
        // inherit the parent's SIG_IGN.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        signal(SIGTSTP, SIG_DFL);
        char* argv[] = {path.data(), nullptr};
        if (path.find('/') != std::string::npos)
            execv(path.c_str(), argv);
        else
            execvp(path.c_str(), argv);
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    int status = -1;
    if (child > 0) {
        int raw = 0;
        while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
        }
        // A shell that ends with exit 3 gives 3; one killed by SIGTERM (15) gives 143.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    return status;
}
