// The lines of a text file exactly as they stand in it, each with the byte
// offset at which it starts: for the tools that change a line of a listing
// in place, and for the imports, which read files other programs wrote.
// A line ends at CR LF, at a LF alone or at a CR alone; a last line without
// an end counts; a Ctrl-Z ending the data is dropped: the rule of the file
// services' ReadLine. ReadLine serves a line at a time and forgets it; this
// reader keeps the bytes and where each line starts, which a change written
// into the file at a line's offset needs. Unlike the listing loader, which
// reads fixed records of R bytes, nothing here assumes fixed-width records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TextLineSpan {
    int64_t offset = 0; // of the line's first byte in the file
    int32_t length = 0; // bytes before its line end
};

struct TextLines {
    std::string data; // the bytes read, from the start of the file
    std::vector<TextLineSpan> spans;
    std::string_view Line(size_t index) const {
        const TextLineSpan& s = spans[index];
        return std::string_view(data).substr(static_cast<size_t>(s.offset),
                                             static_cast<size_t>(s.length));
    }
};

// Splits bytes into lines. With `complete` false the data may go on: a CR
// at the very end is left unsplit (its LF may follow). Returns the offset
// from which splitting must resume; lines found are appended.
size_t SplitTextLines(std::string_view data, size_t from, bool complete,
                      std::vector<TextLineSpan>& spans);

// Reads the open file from its start into `out` (through the file
// services), stopping once more than maxLines lines are known (maxLines < 0:
// the whole file). False, with the file services' error kept, when a read
// fails.
bool ReadTextLines(int handle, TextLines& out, int64_t maxLines);
