// Row 25 while the message editor or the callers viewer runs: the free
// memory figure and the path of the board file being shown.
#pragma once

#include <string>

#include "board/board_notices.h" // OpenBoardFile, which both use

// The free-memory figure (no leading blank; K or M past seven digits) at
// column 65 in the normal-text attribute, and `path` cut or padded to 25
// characters at column 10 in the frame attribute.
void ShowBoardFileRow(const std::string& path);
