// The text file viewer: shows a file in a scrolling window of the viewer
// frame without changing it, until Esc.
//
// Keys: Home (top of the file), Up, PgUp, Down, PgDn, End, Left and Right
// (the lines shift by one character); Esc leaves.
#pragma once

#include <string>

// Opens the viewer frame, shows the file in the window rows top-bottom,
// columns left-right (at most 80 wide) and closes the frame. A name that
// matches no file, or a file that cannot be opened, shows nothing.
void ViewTextFile(const std::string& path, int top, int left, int bottom, int right);
