// Whether a listing's bytes are what the load takes them for: records of
// R = DescLength + 38 bytes, each its line of W = R - 2 characters and CR
// LF. The load cuts the file at fixed positions, so a file of other line
// ends (LF alone, CR alone) or other widths would come apart mid-line;
// such a file is refused, naming its first such line, and the format
// check (which reads lines by their ends) rewrites it.
//
// The last line of a file may be shorter, with CR LF and blanks after it
// (the padding of its record), or have no line end at all; the load makes
// it a whole record (MakeLastRecordWhole).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct RecordFault {
    int64_t line = 0;  // the first line that is not a record (from 1); 0 when none
    std::string found; // what it is: "ends in LF, not CR LF", "is 75 characters, not 80"
};

// Checks `records` whole records of `width` bytes at `data`; `endsFile`
// when the last of them is the file's last record (its padded tail among
// them). Lines are numbered from `firstLine`. True when all are records.
bool CheckRecords(const char* data, int64_t records, int width, bool endsFile, int64_t firstLine,
                  RecordFault& fault);

// The checked last record of a file as a whole record: its text (up to its
// CR LF, or without trailing blanks when it has no line end) blank-padded
// to W, then CR LF. True when that changed its bytes.
bool MakeLastRecordWhole(char* record, int width);

// "DIR01.FMS line 1 ends in LF, not CR LF: the format check rewrites it"
std::string RecordRefusal(const std::string& file, const RecordFault& fault);
