// Row 25 while the message editor or the callers viewer runs: the free
// memory figure and the path of the board file being shown.
#pragma once

#include <string>

// The free-memory figure (no leading blank; K or M past seven digits) at
// column 65 in the normal-text attribute, and `path` cut or padded to 25
// characters at column 10 in the frame attribute.
void ShowBoardFileRow(const std::string& path);

// Opens a board file with the configured sharing mode. On failure, after
// the " Can Not be Opened" notice, the reason (a sharing conflict when the
// board holds the file) is told as well; returns 0 then.
int OpenBoardFile(const std::string& path);
