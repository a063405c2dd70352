// The text file viewer: shows a file in a scrolling window of the viewer
// frame without changing it, until Esc or q.
//
// Keys: Home or g (top of the file), Up, PgUp, Down, PgDn, End or G, Left
// and Right (the lines shift by one character); / and ? search forward and
// backward for a typed text, n repeats the last search the same way and N
// the other way (the matches on screen are highlighted; Esc stops a long
// search); Esc or q leaves. Tabs stand at stops of 8; a file that reads as
// UTF-8 is shown as such. Once a search or g/G has been used, and always on
// a screen larger than 80x25, the frame's bottom row shows the top line's
// number and how far into the file the window reaches.
#pragma once

#include <string>

// Opens the viewer frame, shows the file in the window rows top-bottom,
// columns left-right and closes the frame; on a screen larger than 80x25
// the window grows by the extra rows and columns. A name that matches no
// file, or a file that cannot be opened, shows nothing.
void ViewTextFile(const std::string& path, int top, int left, int bottom, int right);
