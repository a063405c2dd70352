// The sort's view of a listing: which lines it sorts, which extended lines
// travel with which entry, the sort keys, and the forms the lines are
// written in. Pure functions over line texts; the Sort command
// (sort_listing.h) feeds them the lines of the loaded listing.
//
// Line roles while sorting:
//   "\"            header: written first, not sorted
//   "/", "*", "=" comment-type line: sorted like an entry by the text
//                 after its marker (columns 1-13 taken from columns 2-14)
//   blank         extended line of the entry below it (at most five, the
//                 topmost kept); one with no entry below is dropped
//   anything else file entry
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class SortOrder { Dated, Alpha };
// Insert mode 1 (by date) sorts DATED, every other value ALPHA.
SortOrder SortOrderFor(int insertMode);
const char* SortOrderWord(SortOrder order); // "DATED" / "ALPHA"

// The marker of a comment-type line ("/", "*" or "="), else ' '.
char SortMarker(std::string_view line);

// Receives the parse's findings, in listing order.
class SortParseSink {
  public:
    virtual ~SortParseSink() = default;
    virtual void Header(int32_t line, std::string_view text) = 0;
    // Keeps the stored text of an extended line (its first D + 33
    // characters); returns its number in the extended-line table (from 1).
    virtual int32_t Extended(std::string_view stored) = 0;
    // An entry or comment-type line with its marker and the table numbers
    // of its extended lines, topmost first.
    virtual void Entry(int32_t line, std::string_view text, char mark, const int32_t* refs,
                       int refCount) = 0;
};

// Feeds a listing's lines to a sink. Extended lines gather until the next
// entry takes them; a sixth or later one above the same entry, and those
// still gathered at a header or at the end, are dropped and counted.
class SortParser {
  public:
    SortParser(int descLength, SortParseSink& sink) : descLength_(descLength), sink_(sink) {}
    void Line(int32_t number, std::string_view text);
    void End();
    int64_t Dropped() const { return dropped_; }

  private:
    int descLength_;
    SortParseSink& sink_;
    int32_t pending_[5] = {};
    int pendingCount_ = 0;
    int64_t dropped_ = 0;
};

// ---- Keys ----

// The DATED key: "YYMMDD" of the date field (columns 24-31) when its month
// is 1-12 and its day 1-31, else "~~~~~~", which sorts after every date.
void DateKey(std::string_view line, char key[6]);
// The DATED key as a number that orders as its text does: YYMMDD, or
// 1000000 for "~~~~~~". Read from the date field in place.
uint32_t DateKeyNumber(std::string_view line);
// Up to eight characters as a number that orders as the text does.
uint64_t PackKey(std::string_view text);
// The character of column `col` (from 1) of the text the ALPHA order
// compares: for a comment-type line columns 1-13 come from columns 2-14.
unsigned char AlphaChar(std::string_view line, char mark, int col);
// The ALPHA text's columns first .. first + 7 packed (PackKey).
uint64_t AlphaPrefix(std::string_view line, char mark, int first);
// Compares the first 80 columns of two ALPHA texts: <0, 0 or >0.
int CompareAlpha(std::string_view a, char markA, std::string_view b, char markB);
// The expanded-memory ALPHA key: the name (from column 2 for a
// comment-type line) up to its "." and at most 8 characters, blank-padded.
uint64_t BaseNameKey(std::string_view line, char mark);

// ---- Written forms ----

// Appends an extended line as written: its stored D + 33 characters, "  ."
// and CR LF.
void AppendSortedExtendedLine(std::string& out, std::string_view stored, int descLength);
// Appends an entry line as written: leading blanks and the blanks after
// the line end removed; a line that does not end in CR LF gets one, so
// that it never runs into the line after it. Nothing when nothing is left.
void AppendSortedEntryLine(std::string& out, std::string_view text);
// The number of bytes AppendSortedEntryLine appends for the text.
size_t SortedEntryLineSize(std::string_view text);
