#include "tools/format_line.h"

#include "platform/text_basics.h"

#include "console/file_services.h"
#include "fms/fms_line.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr size_t SizeEnd = 21;  // the size is right-justified up to column 21
constexpr size_t SizeField = 9; // columns 14-22 are read for it

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Copies the characters of the piece without its blanks to `to`; returns
// how many.
size_t CloseUp(std::string_view piece, bool upper, char* to) {
    size_t n = 0;
    for (char c : piece)
        if (c != ' ') to[n++] = upper ? Upper(c) : c;
    return n;
}

bool NameAccepted(std::string_view name) {
    if (ValidFileName(name)) return true;
    return !name.empty() && std::string_view("\\*=/").find(name[0]) != std::string_view::npos &&
           ValidFileName(name.substr(1));
}

void Put(char* rec, size_t col, std::string_view text) {
    if (!text.empty()) std::memcpy(rec + col - 1, text.data(), text.size());
}

// The entry fields of `text` written into `rec` (blank, D + 36 long).
void FormatEntry(std::string_view text, int d, char* rec) {
    // A "?" alone in column 13 is the mark of an earlier check, not part
    // of the name: closing it up would grow the name by one "?" a run.
    std::string_view field = text.substr(NameCol - 1, NameWidth);
    if (field[NameWidth - 1] == '?' && field[NameWidth - 2] == ' ') field.remove_suffix(1);
    const std::string_view name(rec, CloseUp(field, true, rec));
    if (!NameAccepted(name)) rec[NameWidth - 1] = '?';

    // A size too long for columns 14-21 (a tagged size of seven digits)
    // starts in column 14 and runs on into column 22, as the tag leaves it.
    char size[SizeField];
    const size_t digits = CloseUp(text.substr(SizeCol - 1, SizeField), false, size);
    Put(rec, digits <= SizeWidth ? SizeEnd + 1 - digits : SizeCol, std::string_view(size, digits));

    for (size_t k = 0; k < DateWidth; ++k) {
        char c = text[DateCol - 1 + k];
        rec[DateCol - 1 + k] = (k == 2 || k == 5) ? '-' : IsDigit(c) ? c : '?';
    }
    Put(rec, DescCol, text.substr(DescCol - 1, d));
}

// The text from column 3; it is at most D + 32 characters, so that it
// ends before column D + 35.
void FormatExtended(std::string_view text, char* rec) {
    const std::string_view trimmed = TrimBlanks(text);
    if (!trimmed.empty()) Put(rec, ExtTextCol, trimmed);
}

} // namespace

void FormatLine(std::string_view line, int descLength, bool fullCheck, std::string& out) {
    const size_t textWidth = static_cast<size_t>(descLength) + 33;
    const size_t visible = textWidth + CodeWidth;
    const size_t n = std::min(line.size(), visible);
    const size_t at = out.size();
    if (!fullCheck) {
        out.append(line.substr(0, n));
        out.append(visible - n, ' ');
        out += LineEnd;
        return;
    }
    char padded[MaxDescLength + 36];
    if (n > 0) std::memcpy(padded, line.data(), n);
    std::memset(padded + n, ' ', visible - n);
    const std::string_view text(padded, textWidth);
    const std::string_view code(padded + textWidth, CodeWidth);
    out.append(visible, ' ');
    out += LineEnd;
    char* rec = out.data() + at;
    bool keepCode = false;
    switch (LineKind(text)) {
    case FmsLineKind::Header:
        Put(rec, 1, text);
        break;
    case FmsLineKind::Comment:
        Put(rec, 1, text);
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
        Put(rec, textWidth + 1, code);
    else
        rec[visible - 1] = '.';
}
