// The layout of an FMS listing line, and pure functions over it.
//
// Every line of a listing has the same width, set by the description
// length D (DescLength, 42-46):
//   visible width W = D + 36 characters, record width R = D + 38 bytes
//   (the visible text followed by CR LF).
// A file entry line:
//   cols  1-13   file name (column 1 may hold the security prefix "=")
//   cols 14-21   size, right-justified; "{digits}" when tagged off-line
//   cols 22-23   blanks
//   cols 24-31   date MM-DD-YY, or eight blanks
//   cols 32-33   blanks
//   cols 34..33+D        description
//   cols 34+D..36+D      category code
//   cols 37+D..38+D      CR LF
// An extended description line starts with a blank (text from column 3,
// "  ." in the code area); a header line starts with "\", a comment line
// with "*". Extended lines stand directly above their entry, the first one
// directly above it, at most five.
//
// In memory a line is a fixed text of 84 characters: its R bytes (line end
// included) followed by blanks. Columns are counted from 1 throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int FmsTextWidth = 84; // in-memory line text
constexpr int MinDescLength = 42;
constexpr int MaxDescLength = 46;
constexpr int MaxExtendedLines = 5;

// Fixed columns of an entry line.
constexpr int NameCol = 1, NameWidth = 13;
constexpr int SizeCol = 14, SizeWidth = 8;
constexpr int DateCol = 24, DateWidth = 8;
constexpr int DescCol = 34;
constexpr int ExtTextCol = 3;
constexpr int CodeWidth = 3;

inline int VisibleWidth(int descLength) {
    return descLength + 36;
}
inline int RecordWidth(int descLength) {
    return descLength + 38;
}
inline int CodeCol(int descLength) {
    return DescCol + descLength;
}
// The same from the configured DescLength.
int VisibleWidth();
int RecordWidth();

enum class FmsLineKind { Entry, Extended, Header, Comment };
// Kind by the first character: blank Extended, "\" Header, "*" Comment,
// anything else Entry. An empty text counts as blank.
FmsLineKind LineKind(std::string_view line);

// The characters of columns col..col+width-1, blank-filled where the line
// is shorter.
std::string FieldText(std::string_view line, int col, int width);
// Writes text left-justified into columns col..col+width-1 (cut or
// blank-padded to width); the line is first blank-extended if shorter.
void PutField(std::string& line, int col, int width, std::string_view text);
// Cut or blank-padded to 84 characters.
std::string PadLine(std::string_view text);
// The same text built in `into`, without a new string: the view is valid
// while `into` is and until it is used again.
struct FmsLineText {
    char bytes[FmsTextWidth];
};
std::string_view PadLine(std::string_view text, FmsLineText& into);
// 84 blanks, for a line outside the listing.
std::string_view BlankLine();
// The line as the 84-character in-memory text: its visible text cut or
// padded to W, then CR LF, then blanks.
std::string WithLineEnd(std::string_view visible, int descLength);

// Fields of an entry line (trailing blanks removed unless said).
std::string EntryName(std::string_view line);      // cols 1-13
std::string EntrySizeField(std::string_view line); // cols 14-21, as is
std::string EntryDateField(std::string_view line); // cols 24-31, as is
std::string EntryDescription(std::string_view line, int descLength);
std::string EntryCategory(std::string_view line, int descLength); // as is, 3 chars
std::string ExtendedText(std::string_view line, int descLength);  // cols 3..33+D

struct EntryFields {
    std::string name;        // up to 13 characters (security prefix included)
    std::string size;        // digits (or a tagged "{digits}") or empty
    std::string date;        // MM-DD-YY or empty
    std::string description; // up to D characters
    std::string code;        // up to 3 characters
};
// An 84-character entry line with its line end.
std::string BuildEntryLine(const EntryFields& fields, int descLength);
// An 84-character extended description line: two blanks, the text, "  .".
std::string BuildExtendedLine(std::string_view text, int descLength);

// Size: the decimal number of the size field after removing blanks and
// braces (0 when it holds no digits).
int64_t ReadSize(std::string_view line);
// The largest size the 8-column size field holds.
constexpr int64_t LargestFieldSize = 99999999;
// True when the size fits the size field whole (0 .. LargestFieldSize).
inline bool SizeFitsField(int64_t size) { return size >= 0 && size <= LargestFieldSize; }
// The size right-justified in 8 columns.
std::string FormatSize(int64_t size);
void PutSize(std::string& line, int64_t size);

// Off-line tag: a line is tagged when its size field holds "{".
bool IsTagged(std::string_view line);
// Encloses the size digits in braces, right-justified in columns 14-21.
// A braced size of 7 or 8 digits does not fit: it then starts in column
// 14 and runs on into the blank gap (columns 22-23), so the line keeps its
// "{" and every digit; ReadSize and UntagLine read it back from there.
// A line that is already tagged is left as it is.
void TagLine(std::string& line);
// Removes the braces and writes the digits right-justified in 14-21.
void UntagLine(std::string& line);

// Dates in MM-DD-YY form: month cols 1-2, day 4-5, year 7-8 of the date.
struct FmsDate {
    int month = 0, day = 0, year = 0;
};
// Each sub-field read as a decimal number; blanks ignored, none = 0.
FmsDate ParseDate(std::string_view mmddyy);
FmsDate EntryDate(std::string_view line); // from cols 24-31
// Year first, then month, then day; two-digit years without century.
// Equal dates are not later.
bool DateIsLater(const FmsDate& a, const FmsDate& b);
bool DateIsLater(std::string_view a, std::string_view b);
// Six digits MMDDYY as MM-DD-YY.
std::string DateFromDigits(std::string_view mmddyy);
// The date field holds eight blanks.
bool DateFieldBlank(std::string_view line);
// The last date of a listing: the date field of the last line, or of the
// line before it when the last one's is blank. With lastLineOnly (the
// expanded-memory store) the last line alone is read.
std::string LastListingDate(std::string_view lastLine, std::string_view lineBefore,
                            bool lastLineOnly);

// Security: an entry with "=" in column 1; its level is the leading number
// of its description (-1 when it has none).
bool HasSecurityPrefix(std::string_view line);
int SecurityLevel(std::string_view line, int descLength);
// The name field (cols 1-13) holds one of \ * = / (lines that the name
// searches treat specially).
bool NameFieldMarked(std::string_view line);
