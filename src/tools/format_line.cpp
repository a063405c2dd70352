#include "tools/format_line.h"

#include "console/file_services.h"
#include "fms/fms_line.h"

#include <algorithm>

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr size_t SizeEnd = 21;  // the size is right-justified up to column 21
constexpr size_t SizeField = 9; // columns 14-22 are read for it

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The characters of the piece with every blank removed.
std::string ClosedUp(std::string_view piece, bool upper) {
    std::string s;
    for (char c : piece)
        if (c != ' ') s += upper ? Upper(c) : c;
    return s;
}

bool NameAccepted(const std::string& name) {
    if (ValidFileName(name)) return true;
    return !name.empty() && std::string_view("\\*=/").find(name[0]) != std::string_view::npos &&
           ValidFileName(std::string_view(name).substr(1));
}

// The entry fields of `text` written into `rec` (blank, D + 36 long).
void FormatEntry(std::string_view text, int d, std::string& rec) {
    // A "?" alone in column 13 is the mark of an earlier check, not part
    // of the name: closing it up would grow the name by one "?" a run.
    std::string field(text.substr(NameCol - 1, NameWidth));
    if (field[NameWidth - 1] == '?' && field[NameWidth - 2] == ' ') field[NameWidth - 1] = ' ';
    std::string name = ClosedUp(field, true);
    rec.replace(0, name.size(), name);
    if (!NameAccepted(name)) rec[NameWidth - 1] = '?';

    // A size too long for columns 14-21 (a tagged size of seven digits)
    // starts in column 14 and runs on into column 22, as the tag leaves it.
    std::string size = ClosedUp(text.substr(SizeCol - 1, SizeField), false);
    size_t start = size.size() <= SizeWidth ? SizeEnd - size.size() : SizeCol - 1;
    rec.replace(start, size.size(), size);

    for (size_t k = 0; k < DateWidth; ++k) {
        char c = text[DateCol - 1 + k];
        rec[DateCol - 1 + k] = (k == 2 || k == 5) ? '-' : IsDigit(c) ? c : '?';
    }
    rec.replace(DescCol - 1, d, text.substr(DescCol - 1, d));
}

// The text from column 3; it is at most D + 32 characters, so that it
// ends before column D + 35.
void FormatExtended(std::string_view text, std::string& rec) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    size_t last = text.find_last_not_of(' ');
    rec.replace(ExtTextCol - 1, last - first + 1, text.substr(first, last - first + 1));
}

} // namespace

void FormatLine(std::string_view line, int descLength, bool fullCheck, std::string& out) {
    const size_t textWidth = static_cast<size_t>(descLength) + 33;
    const size_t visible = textWidth + CodeWidth;
    std::string padded(line.substr(0, std::min(line.size(), visible)));
    padded.resize(visible, ' ');
    if (!fullCheck) {
        out += padded;
        out += LineEnd;
        return;
    }
    const std::string_view text = std::string_view(padded).substr(0, textWidth);
    const std::string_view code = std::string_view(padded).substr(textWidth, CodeWidth);
    std::string rec(visible, ' ');
    bool keepCode = false;
    switch (LineKind(text)) {
    case FmsLineKind::Header:
        rec.replace(0, textWidth, text);
        break;
    case FmsLineKind::Comment:
        rec.replace(0, textWidth, text);
        keepCode = true;
        break;
    case FmsLineKind::Extended:
        FormatExtended(text, rec);
        break;
    case FmsLineKind::Entry:
        FormatEntry(text, descLength, rec);
        keepCode = code.find_first_not_of(' ') != std::string_view::npos;
        break;
    }
    if (keepCode)
        rec.replace(textWidth, CodeWidth, code);
    else
        rec[visible - 1] = '.';
    out += rec;
    out += LineEnd;
}
