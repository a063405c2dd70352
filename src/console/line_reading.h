// The two ways the tools read a text file line by line, both through the
// file services' ReadLine and so with its one rule for line ends (CR LF,
// LF alone or CR alone): a line cut to a width, or a whole line. They live
// beside ReadLine in file_lines.cpp, which serves their common case at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The next line, at most `width` bytes: the rest of a longer line is read
// and passed over. False at the end of the file (LastError() 62) or when a
// read failed (the error kept).
bool ReadLineCut(int handle, int width, std::string& line, std::string& rest);

// ReadLineCut without the copy: `line` is a view of the line in the
// handle's read-ahead, valid until the next operation on the handle (a
// read, seek, write or close) or a write to its file, or of `spill` where the line had to be put
// together there. False as above.
bool ReadLineView(int handle, int width, std::string_view& line, std::string& spill);

// The next whole line, read in pieces of `width` bytes and joined; at most
// `keep` bytes of it are kept, the rest read and dropped. False as above.
bool ReadWholeLine(int handle, int width, std::string& line, std::string& piece,
                   std::size_t keep = std::string::npos);
