// The text file viewer: shows a file in a scrolling window of the viewer
// frame without changing it, until Esc or q.
//
// Keys: Home or g (top of the file), Up, PgUp, Down, PgDn, End or G, Left
// and Right (the lines shift by one character); / and ? search forward and
// backward for a typed text, n repeats the last search the same way and N
// the other way (the matches on screen are highlighted; Esc stops a long
// search); Esc or q leaves. On an 80x25 screen the window shows every byte
// as its glyph (tabs too) until a key of the new set (/ ? n N g G) is
// pressed; from then on, and on any other screen from the start, tabs
// stand at stops of 8, a file that reads as UTF-8 is shown as such, and the
// frame's bottom row shows the top line's number and how far into the file
// the window reaches.
#pragma once

#include <string>

// Opens the viewer frame, shows the file in the window rows top-bottom,
// columns left-right (laid out for 80x25) and closes the frame. On a
// taller screen the window grows down to the row above the frame's lower
// edge (one row less on 24 rows), on a wider one to the right, the frame
// widened with it; a change of size while it is open fits it again and
// keeps the place. A name that matches no file, or a file that cannot be
// opened, shows nothing.
void ViewTextFile(const std::string& path, int top, int left, int bottom, int right);
