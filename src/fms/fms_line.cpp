/*
 * Cuts fields out of fixed-column listing lines, writes them back, and turns sizes, dates and
 * security levels into numbers. The field readers go through FieldText, which fills missing
 * columns with blanks, and the writers go through PutField, which lengthens a short line first.
 * The size is the one field that can leave its columns: a long braced size runs on into the gap
 * before the date, so TagLine, ReadSize and UntagLine have to agree on that form. Nothing is kept
 * between calls; only the two widths without arguments depend on outside state, the configured
 * DescLength.
 */
#include "fms/fms_line.h"

#include <algorithm>
#include <cstring>

#include "platform/text_basics.h"

#include "console/app_state.h"

namespace {

// The column just before DateCol. A braced size of eight digits takes ten characters from column
// 14 and so ends exactly here, without touching the date.
constexpr int GapEndCol = 23; // last column of the blank gap after the size

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading decimal digits of the text with blanks trimmed; 0 when none.
int64_t LeadingNumber(std::string_view s) {
    s = TrimBlanks(s);
    int64_t n = 0;
    // The bound on n stops the loop before another digit could overflow, so an overlong run of
    // digits yields the number formed by its first digits.
    for (size_t i = 0; i < s.size() && IsDigit(s[i]) && n < INT64_MAX / 10 - 9; ++i)
        n = n * 10 + (s[i] - '0');
    return n;
}

std::string RightJustify(std::string_view s, int width) {
    // Text that is too long keeps its left part. BuildEntryLine relies on this cut being harmless,
    // since it rewrites a long size afterwards.
    if (static_cast<int>(s.size()) >= width) return std::string(s.substr(0, width));
    return std::string(width - s.size(), ' ') + std::string(s);
}

// The size text of a line: columns 14-21, or for a long tagged size that
// runs into the gap, columns 14 up to its closing brace.
std::string SizeText(std::string_view line) {
    std::string field = FieldText(line, SizeCol, SizeWidth);
    // An opening brace without its closing one means the size may continue in columns 22-23. For
    // 12345678 tagged, the field holds "{1234567" and the gap "8}". If the gap has no closing
    // brace either, its characters are not taken as part of the size.
    if (field.find('{') != std::string::npos && field.find('}') == std::string::npos) {
        std::string gap = FieldText(line, SizeCol + SizeWidth, GapEndCol - SizeCol - SizeWidth + 1);
        size_t close = gap.find('}');
        if (close != std::string::npos) field += gap.substr(0, close + 1);
    }
    return field;
}

void ClearSizeArea(std::string& line) {
    PutField(line, SizeCol, GapEndCol - SizeCol + 1, "");
}

} // namespace

int VisibleWidth() {
    return VisibleWidth(ManagerConfig.DescLength);
}
int RecordWidth() {
    return RecordWidth(ManagerConfig.DescLength);
}

FmsLineKind LineKind(std::string_view line) {
    char c = line.empty() ? ' ' : line.front();
    switch (c) {
    case ' ':
        return FmsLineKind::Extended;
    case '\\':
        return FmsLineKind::Header;
    case '*':
        return FmsLineKind::Comment;
    default:
        return FmsLineKind::Entry;
    }
}

std::string FieldText(std::string_view line, int col, int width) {
    std::string out(width > 0 ? width : 0, ' ');
    for (int i = 0; i < width; ++i) {
        // A column below 1 wraps to a huge index here, fails the range test and reads as a blank.
        size_t at = static_cast<size_t>(col - 1 + i);
        if (at < line.size()) out[i] = line[at];
    }
    return out;
}

void PutField(std::string& line, int col, int width, std::string_view text) {
    // Needs col of at least 1, as the writes below have no lower check. Columns outside the field
    // keep their contents, which is how a line's CR LF survives field edits.
    size_t end = static_cast<size_t>(col - 1 + width);
    if (line.size() < end) line.resize(end, ' ');
    for (int i = 0; i < width; ++i)
        line[col - 1 + i] = i < static_cast<int>(text.size()) ? text[i] : ' ';
}

std::string PadLine(std::string_view text) {
    std::string out(text.substr(0, FmsTextWidth));
    out.resize(FmsTextWidth, ' ');
    return out;
}

std::string_view PadLine(std::string_view text, FmsLineText& into) {
    const size_t n = std::min<size_t>(text.size(), FmsTextWidth);
    // The text must not lie inside the buffer being filled, because memcpy does not allow overlap.
    std::memcpy(into.bytes, text.data(), n);
    std::memset(into.bytes + n, ' ', FmsTextWidth - n);
    return {into.bytes, FmsTextWidth};
}

std::string_view BlankLine() {
    static const std::string blanks(FmsTextWidth, ' ');
    return blanks;
}

std::string WithLineEnd(std::string_view visible, int descLength) {
    int w = VisibleWidth(descLength);
    std::string out(FmsTextWidth, ' ');
    PutField(out, 1, w, visible);
    // With D = 46, W is 82 and CR LF take indexes 82 and 83, the last two of the 84. A greater D
    // would not fit, hence MaxDescLength.
    out[w] = '\r';
    out[w + 1] = '\n';
    return out;
}

std::string EntryName(std::string_view line) {
    return std::string(TrimBlanksRight(FieldText(line, NameCol, NameWidth)));
}

std::string EntrySizeField(std::string_view line) {
    return FieldText(line, SizeCol, SizeWidth);
}
std::string EntryDateField(std::string_view line) {
    return FieldText(line, DateCol, DateWidth);
}

std::string EntryDescription(std::string_view line, int descLength) {
    return std::string(TrimBlanksRight(FieldText(line, DescCol, descLength)));
}

std::string EntryCategory(std::string_view line, int descLength) {
    return FieldText(line, CodeCol(descLength), CodeWidth);
}

std::string ExtendedText(std::string_view line, int descLength) {
    return std::string(
        TrimBlanksRight(FieldText(line, ExtTextCol, CodeCol(descLength) - ExtTextCol)));
}

std::string BuildEntryLine(const EntryFields& f, int descLength) {
    std::string line = WithLineEnd("", descLength);
    PutField(line, NameCol, NameWidth, f.name);
    PutField(line, SizeCol, SizeWidth, RightJustify(TrimBlanks(f.size), SizeWidth));
    PutField(line, DateCol, DateWidth, f.date);
    PutField(line, DescCol, descLength, f.description);
    PutField(line, CodeCol(descLength), CodeWidth, f.code);
    // The size was already written above, cut to eight characters. A longer one such as
    // "{1234567}" is now put left-justified from column 14 through the gap instead.
    if (TrimBlanks(f.size).size() > SizeWidth) { // a long tagged size
        std::string s(TrimBlanks(f.size));
        ClearSizeArea(line);
        PutField(line, SizeCol, GapEndCol - SizeCol + 1, s);
    }
    return line;
}

std::string BuildExtendedLine(std::string_view text, int descLength) {
    std::string line = WithLineEnd("", descLength);
    PutField(line, ExtTextCol, CodeCol(descLength) - ExtTextCol, text);
    PutField(line, CodeCol(descLength), CodeWidth, "  .");
    return line;
}

int64_t ReadSize(std::string_view line) {
    std::string digits;
    for (char c : SizeText(line))
        if (c != ' ' && c != '{' && c != '}') digits += c;
    return LeadingNumber(digits);
}

std::string FormatSize(int64_t size) {
    // The size should satisfy SizeFitsField, since RightJustify keeps just the first eight
    // characters of a longer number.
    return RightJustify(std::to_string(size), SizeWidth);
}

void PutSize(std::string& line, int64_t size) {
    PutField(line, SizeCol, SizeWidth, FormatSize(size));
}

bool IsTagged(std::string_view line) {
    return FieldText(line, SizeCol, SizeWidth).find('{') != std::string::npos;
}

void TagLine(std::string& line) {
    if (IsTagged(line)) return;
    std::string braced = "{";
    for (char c : FieldText(line, SizeCol, SizeWidth))
        if (c != ' ') braced += c;
    braced += '}';
    // Six digits still fit: 123456 becomes "{123456}", exactly eight characters. Seven give nine
    // characters and take the other branch, starting in column 14 so that IsTagged still finds the
    // "{".
    if (braced.size() <= SizeWidth) {
        PutField(line, SizeCol, SizeWidth, RightJustify(braced, SizeWidth));
    } else {
        ClearSizeArea(line);
        PutField(line, SizeCol, GapEndCol - SizeCol + 1, braced);
    }
}

void UntagLine(std::string& line) {
    if (!IsTagged(line)) return;
    // Read before ClearSizeArea wipes the gap, where the last digit of a long size may stand.
    std::string text = SizeText(line);
    for (char& c : text)
        if (c == '{' || c == '}') c = ' ';
    std::string rest(TrimBlanksRight(text));
    // For "{12345678}" the blanked brace leaves a leading blank and nine characters. Without this
    // trim RightJustify would cut off the final 8.
    if (rest.size() > SizeWidth) rest = std::string(TrimBlanks(rest));
    ClearSizeArea(line);
    PutField(line, SizeCol, SizeWidth, RightJustify(rest, SizeWidth));
}

FmsDate ParseDate(std::string_view d) {
    // Padding to eight characters keeps the substr offsets below in range for a short or empty
    // date. The separators are not looked at, and a blank date gives 0 for month, day and year, so
    // it is never later than another.
    std::string date = FieldText(d, 1, DateWidth);
    FmsDate out;
    out.month = static_cast<int>(LeadingNumber(date.substr(0, 2)));
    out.day = static_cast<int>(LeadingNumber(date.substr(3, 2)));
    out.year = static_cast<int>(LeadingNumber(date.substr(6, 2)));
    return out;
}

FmsDate EntryDate(std::string_view line) {
    return ParseDate(EntryDateField(line));
}

bool DateIsLater(const FmsDate& a, const FmsDate& b) {
    // The year decides first: 01-05-95 is later than 12-31-94 although its month is smaller.
    if (a.year != b.year) return a.year > b.year;
    if (a.month != b.month) return a.month > b.month;
    return a.day > b.day;
}

bool DateIsLater(std::string_view a, std::string_view b) {
    return DateIsLater(ParseDate(a), ParseDate(b));
}

std::string DateFromDigits(std::string_view d) {
    // Padded to six characters so that the cuts cannot run past the end; "031594" gives
    // "03-15-94".
    std::string s = FieldText(d, 1, 6);
    return s.substr(0, 2) + "-" + s.substr(2, 2) + "-" + s.substr(4, 2);
}

bool DateFieldBlank(std::string_view line) {
    return EntryDateField(line) == std::string(DateWidth, ' ');
}

std::string LastListingDate(std::string_view lastLine, std::string_view lineBefore,
                            bool lastLineOnly) {
    if (lastLineOnly || !DateFieldBlank(lastLine)) return EntryDateField(lastLine);
    // Looks back one line only; when that date is blank too, the result is eight blanks.
    return EntryDateField(lineBefore);
}

bool HasSecurityPrefix(std::string_view line) {
    // The kind is tested first because an empty line counts as Extended, so front() is never
    // called on it.
    return LineKind(line) == FmsLineKind::Entry && line.front() == '=';
}

int SecurityLevel(std::string_view line, int descLength) {
    if (!HasSecurityPrefix(line)) return -1;
    std::string desc = FieldText(line, DescCol, descLength);
    // LeadingNumber would skip leading blanks, so this test makes the level start in the very
    // first description column: "10 text" gives 10, " 10 text" gives -1.
    if (!IsDigit(desc[0])) return -1;
    return static_cast<int>(LeadingNumber(desc.substr(0, 3)));
}

bool NameFieldMarked(std::string_view line) {
    // Looks at all 13 columns, unlike LineKind, which goes by the first character alone.
    return FieldText(line, NameCol, NameWidth).find_first_of("\\*=/") != std::string::npos;
}
