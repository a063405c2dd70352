// The two tables of the date and size check and the rules that compare
// them: the listing table (one record per line of the listing file, as the
// file holds it) and the directory table (one record per disk file, as the
// directory service gives it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_services.h"
#include "fms/text_lines.h"

// A line of the listing file.
struct ListingRecord {
    int64_t offset = 0;   // of the line's first byte in the file
    int32_t length = 0;   // bytes before its line end
    std::string sizeText; // columns 14-21
    std::string dateText; // columns 24-31
};

// The name by which a listing line is found: columns 1-13 trimmed; when
// they hold "\", "*" or "=", column 1 is dropped first, and such a marked
// name ending in "FMS" never matches. Extended description lines (a blank
// in column 1) never match: a size written into them would overwrite their
// text. Empty when the line matches no disk file.
std::string ListingMatchName(std::string_view line);
std::string_view MatchNameView(std::string_view line); // the same, within the line

// The listing table, and for each name the first line that carries it, so
// that a disk name is found without a scan of the listing. The records are
// the lines themselves, in the bytes as read (which the size corrections
// keep up to date); the table keeps only each name with its line number, in
// one sorted array, and where every eighth line starts: a line is found
// from the mark before it. A disk name has at most 12 characters, so a
// longer listing name, which no disk name can match, is not kept.
class ListingTable {
  public:
    // Requires: `lines.data` outlives the table, and changes to it keep
    // each line's bytes and line ends where they are. The lines are those
    // of the one line reader's rule; `lines.spans` is not used.
    void Build(const TextLines& lines);
    void Build(const TextLines&& lines) = delete;
    // The index (from 0) of the first line matching `diskName`, or -1.
    int32_t Find(std::string_view diskName) const;
    ListingRecord At(int32_t index) const;
    std::string_view Line(int32_t index) const;
    int64_t Count() const { return count_; }
    // The bytes the table holds for a listing of `lines` lines, at most.
    static long long BytesFor(long long lines);

  private:
    static constexpr size_t KeyWidth = 12; // a disk name's longest
    static constexpr int64_t MarkEvery = 8;
    struct NameKey {
        char text[KeyWidth]; // the name, NUL-padded
        uint32_t index;
    };
    TextLineSpan SpanOf(int32_t index) const;
    const std::string* data_ = nullptr;
    int64_t count_ = 0;
    std::vector<NameKey> first_; // by name; one per name, its first line
    std::vector<int64_t> marks_; // the offset of lines 0, 8, 16, ...
};

// A disk file's values as the check compares them.
struct DiskValues {
    std::string name; // NAME.EXT, blanks removed
    std::string size; // decimal
    std::string date; // MM-DD-YY, the month's leading blank made "0"
};
DiskValues DiskValuesOf(const DirRecord& record);

// The listing's size as compared: the braces of an off-line tag turned into
// blanks, then blanks trimmed.
std::string ListingSizeValue(std::string_view sizeText);

// The directory table sorted by base name (8 bytes, byte order); files of
// the same base name keep the order the directory gave them.
void SortDirectoryTable(std::vector<DirRecord>& records);

// A 31-character line of values: name in columns 1-13, size from column
// 14, date from column 22.
std::string ValuesLine(std::string_view name, std::string_view size, std::string_view date);
// A 33-character marked line: name in columns 1-13, the disk value from
// column 14, "<>" in columns 22-23, the listing value from column 24.
std::string MarkedLine(std::string_view name, std::string_view diskValue,
                       std::string_view listingValue);

// Why a size cannot be written into a line in place: "" when it can (the
// line reaches column 21 and the size fits eight columns), else the reason.
std::string SizeWriteProblem(const ListingRecord& record, std::string_view size);
// Writes the size right-justified into columns 14-21 of the line at its
// offset in the open file, and nothing else; flushes. 0 or the error.
int WriteSizeInPlace(int handle, const ListingRecord& record, std::string_view size);
