/*
 * Gives commands that run without the console thin wrappers over POSIX calls and the steady clock.
 * Both output functions share one loop that bypasses stdio's buffers and carries on after a
 * partial write.
 */
#include "platform/batch_stream.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        // The signal came before any byte was written, so the same text is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a closed pipe: nothing more can be said
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

bool StdErrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int64_t MonotonicMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMillis(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void WriteStdOut(std::string_view text) { WriteAll(STDOUT_FILENO, text); }
void WriteStdErr(std::string_view text) { WriteAll(STDERR_FILENO, text); }

void SettleLocalTimeZone() {
    const char* tz = std::getenv("TZ");
    // A TZ that is set but empty also counts as the user's choice.
    if (tz) return;
    if (::access("/etc/localtime", R_OK) != 0) return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}
