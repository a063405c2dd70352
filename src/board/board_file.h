// Layer 5 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses only
// fms, console and platform.
//
// What an operation on one of the board's files came to. The record files
// (users, messages, callers) return it and never draw, ask or wait; the
// editors and viewers tell it (board_notices.h).
#pragma once

#include <string>

struct BoardFileReport {
    int error = 0;           // the file services' error number; 0 when it worked
    std::string file;        // the path as configured
    bool openFailed = false; // the file could not be opened at all
    long long pastEnd = 0;   // a record write refused: this record starts past the file's end
    bool Ok() const { return error == 0 && pastEnd == 0; }
};

// Opens `path` with the configured sharing mode (deny-write when
// FileSharing is on). Returns the handle, or 0 with `report` telling why.
int OpenBoardFileQuietly(const std::string& path, BoardFileReport& report);
// Opens `path` for reading only, which works while the board holds it.
int OpenBoardFileForReading(const std::string& path, BoardFileReport& report);
