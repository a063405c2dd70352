// Layer 1 of 6 (platform, console, fms, tools/viewers, editor/board, shell): the host under
// the program; it uses no other layer.
//
// What a batch command needs of the host beside the file services: whether
// a standard stream is a terminal, a monotonic clock in milliseconds, and a
// pause that blocks (no terminal is open, so the console's clock is not
// there).
#pragma once

#include <cstdint>
#include <string_view>

// True when standard error is a terminal (progress lines go there only then).
bool StdErrIsTerminal();
// Milliseconds of a monotonic clock.
int64_t MonotonicMillis();
// Blocks for `ms` milliseconds.
void SleepMillis(int64_t ms);
// Writes the bytes to standard output / standard error at once.
void WriteStdOut(std::string_view text);
void WriteStdErr(std::string_view text);

// Without TZ the C library looks at /etc/localtime again at every
// local-time conversion (a stat each, several per archive member read);
// naming the same zone file in TZ keeps the zone and reads it once.
void SettleLocalTimeZone();
