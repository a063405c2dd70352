// How the board editors and viewers tell what a board file's operation
// came to, in the words the file services use.
#pragma once

#include "board/board_file.h"

// Nothing when the report is Ok. A failed open: the path followed by
// " Can Not be Opened", then the error's notice ("Error 86 occurred -
// Sharing conflict"); any other error: its notice; a record write refused
// past the file's end: says so. Each in a box at row 10, after a key.
void TellBoardReport(const BoardFileReport& report);

// Asks whether to write over record `record` of `path`, which the board
// changed since it was read, in the words Write File uses for a listing;
// only Y, typed after the question was shown, writes.
bool ConfirmRecordOverwrite(const std::string& path, long long record);

// Opens a board file with the configured sharing mode; on failure tells
// why (TellBoardReport) and returns 0.
int OpenBoardFile(const std::string& path);
