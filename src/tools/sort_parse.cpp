/*
 * Turns the lines of a listing into what a sort needs: which lines take part, the keys they are
 * compared by, and the form they are written in. SortParser hands each line to its sink as it
 * comes and holds back only the table numbers of extended lines, until an entry claims them. Lines
 * must therefore arrive in listing order, with End called last to count the leftovers. Both orders
 * have packed numeric keys, and the ALPHA ones read columns past the end of a line as blanks.
 */
#include "tools/sort_parse.h"
#include "platform/text_basics.h"

#include "fms/fms_line.h"

#include <algorithm>

namespace {

constexpr int AlphaColumns = 80;
constexpr int ShiftedColumns = 13; // a comment-type line's columns 1-13 come from 2-14
constexpr int BaseNameWidth = 8;

// The unsigned result makes characters above 127 order after ASCII instead of as negative values.
unsigned char At(std::string_view s, size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
}

} // namespace

SortOrder SortOrderFor(int insertMode) {
    return insertMode == 1 ? SortOrder::Dated : SortOrder::Alpha;
}

const char* SortOrderWord(SortOrder order) {
    return order == SortOrder::Dated ? "DATED" : "ALPHA";
}

char SortMarker(std::string_view line) {
    if (line.empty()) return ' ';
    char c = line[0];
    return c == '/' || c == '*' || c == '=' ? c : ' ';
}

// ---- Parse ----

void SortParser::Line(int32_t number, std::string_view text) {
    switch (LineKind(text)) {
    case FmsLineKind::Header:
        // The sink has already stored the texts of the lines gathered here; only their numbers are
        // forgotten, so no entry will refer to them.
        dropped_ += pendingCount_;
        pendingCount_ = 0;
        sink_.Header(number, text);
        return;
    case FmsLineKind::Extended:
        if (pendingCount_ < MaxExtendedLines) {
            // With descLength_ 46 the first 79 characters are kept. The text goes to the sink at
            // once, and only the returned number waits in pending_, which has room for five.
            size_t keep = std::min<size_t>(text.size(), static_cast<size_t>(descLength_) + 33);
            pending_[pendingCount_++] = sink_.Extended(text.substr(0, keep));
        } else {
            ++dropped_;
        }
        return;
    default:
        sink_.Entry(number, text, SortMarker(text), pending_, pendingCount_);
        pendingCount_ = 0;
        return;
    }
}

void SortParser::End() {
    dropped_ += pendingCount_;
    pendingCount_ = 0;
}

// ---- Keys ----

void DateKey(std::string_view line, char key[6]) {
    FmsDate date = EntryDate(line);
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) {
        std::fill(key, key + 6, '~');
        return;
    }
    const int parts[3] = {date.year % 100, date.month, date.day};
    for (int p = 0; p < 3; ++p) {
        // Each part fills two digits, with a leading zero where needed: 14 March 1999 gives
        // "990314".
        key[2 * p] = static_cast<char>('0' + parts[p] / 10);
        key[2 * p + 1] = static_cast<char>('0' + parts[p] % 10);
    }
}

namespace {

// A two-column number of the date field as the date reading takes it:
// blanks around it ignored, then the digits it starts with (none: 0).
uint32_t TwoColumns(std::string_view line, size_t at) {
    // " 1" and "1 " both give 1 and "12" gives 12, while "x5" gives 0, which as a month or day
    // fails the caller's range test.
    const unsigned char a = At(line, at), b = At(line, at + 1);
    const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    if (a == ' ') return digit(b) ? b - '0' : 0;
    if (!digit(a)) return 0;
    return digit(b) ? (a - '0') * 10u + (b - '0') : a - '0';
}

} // namespace

uint32_t DateKeyNumber(std::string_view line) {
    const size_t at = DateCol - 1; // MM-DD-YY
    const uint32_t month = TwoColumns(line, at), day = TwoColumns(line, at + 3),
                   year = TwoColumns(line, at + 6);
    if (month < 1 || month > 12 || day < 1 || day > 31) return 1000000;
    // 03-14-99 gives (99 * 100 + 3) * 100 + 14 = 990314. The highest date, 991231, stays below the
    // 1000000 of a line with no valid date.
    return (year % 100 * 100 + month) * 100 + day;
}

// The first character lands in the top byte, so comparing two numbers compares the texts from the
// left. "AB" is packed as if six blanks followed it.
uint64_t PackKey(std::string_view text) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i)
        key = key << 8 | At(text, i);
    return key;
}

unsigned char AlphaChar(std::string_view line, char mark, int col) {
    size_t i = static_cast<size_t>(col - 1);
    // For "/README" column 1 gives 'R'. Columns 13 and 14 both read the line's 14th character, so
    // that columns from 14 on keep their place.
    if (mark != ' ' && col <= ShiftedColumns) ++i;
    return At(line, i);
}

uint64_t AlphaPrefix(std::string_view line, char mark, int first) {
    uint64_t key = 0;
    for (int c = first; c < first + 8; ++c)
        key = key << 8 | AlphaChar(line, mark, c);
    return key;
}

int CompareAlpha(std::string_view a, char markA, std::string_view b, char markB) {
    for (int c = 1; c <= AlphaColumns; ++c) {
        int d = AlphaChar(a, markA, c) - AlphaChar(b, markB, c);
        if (d != 0) return d;
    }
    return 0;
}

uint64_t BaseNameKey(std::string_view line, char mark) {
    std::string_view name = line.substr(std::min<size_t>(line.size(), mark != ' ' ? 1 : 0));
    name = name.substr(0, std::min<size_t>(name.size(), BaseNameWidth));
    // Without a "." find gives npos and min keeps the whole name. "/GAMES.ZIP" is first cut to
    // "GAMES.ZI", then to "GAMES".
    name = name.substr(0, std::min(name.size(), name.find('.')));
    char key[BaseNameWidth];
    std::fill(key, key + BaseNameWidth, ' ');
    std::copy(name.begin(), name.end(), key);
    return PackKey(std::string_view(key, BaseNameWidth));
}

// ---- Written forms ----

void AppendSortedExtendedLine(std::string& out, std::string_view stored, int descLength) {
    // For descLength 46 this is 79, and the written line takes 84 bytes however short the stored
    // text is.
    const size_t width = static_cast<size_t>(descLength) + 33;
    const size_t keep = std::min(stored.size(), width);
    out.append(stored.substr(0, keep));
    out.append(width - keep, ' ');
    out.append("  .\r\n");
}

// Must take the same branches as AppendSortedEntryLine, whose byte count it foretells. "  ABC"
// gives 5: three characters and the CR LF still to be added.
size_t SortedEntryLineSize(std::string_view text) {
    const size_t n = text.size();
    if (n >= 2 && text[0] != ' ' && text[n - 2] == '\r' && text[n - 1] == '\n') return n;
    const std::string_view line = TrimBlanks(text);
    if (line.empty()) return 0;
    const bool ended = line.size() >= 2 && line.substr(line.size() - 2) == "\r\n";
    return line.size() + (ended ? 0 : 2);
}

void AppendSortedEntryLine(std::string& out, std::string_view text) {
    // The usual record: no leading blank and its line end last.
    const size_t n = text.size();
    if (n >= 2 && text[0] != ' ' && text[n - 2] == '\r' && text[n - 1] == '\n') {
        out.append(text);
        return;
    }
    const std::string_view line = TrimBlanks(text);
    if (line.empty()) return;
    out.append(line);
    if (line.size() < 2 || line.substr(line.size() - 2) != "\r\n") out.append("\r\n");
}
