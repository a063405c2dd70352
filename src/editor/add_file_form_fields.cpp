// The pure part of the Add File form: filling fields from listing lines,
// composing lines from fields, the date check and the security insertion.
#include "editor/add_file_form.h"

#include "platform/text_basics.h"

#include <algorithm>

namespace {

// The result has exactly `count` characters, blanks standing in for columns past the end of the
// line, so callers may index it without checking how long the line was.
std::string Cols(const std::string& s, size_t from, size_t count) { // 1-based
    std::string out;
    if (from >= 1 && from - 1 < s.size()) out = s.substr(from - 1, count);
    out.resize(count, ' ');
    return out;
}

std::string Pad(const std::string& s, size_t width) {
    std::string out = s.substr(0, std::min(s.size(), width));
    out.resize(width, ' ');
    return out;
}

// Text that is too long loses characters from its left end, where Pad cuts from the right.
std::string RightJustify(const std::string& s, size_t width) {
    if (s.size() >= width) return s.substr(s.size() - width);
    return std::string(width - s.size(), ' ') + s;
}

std::string RemoveBlanksFrom(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

} // namespace

void FieldsFromEntryLine(FormFields& f, const std::string& line, int D) {
    f.name = Cols(line, 1, 13);
    f.size = RemoveBlanksFrom(Cols(line, 14, 8));
    std::string d = Cols(line, 24, 8);
    // Positions 2 and 5 are skipped whatever stands there: "03-15-94" gives "031594".
    f.date = {d[0], d[1], d[3], d[4], d[6], d[7]};
    f.lineDate = d;
    f.desc = Cols(line, 34, static_cast<size_t>(D));
    f.code = Cols(line, 34 + static_cast<size_t>(D), 3);
}

std::string ExtFieldFromLine(const std::string& line, int D) {
    // Columns 1 .. D + 33 hold the text; the "  ." mark and the line end
    // follow them.
    return std::string(TrimBlanks(Cols(line, 1, static_cast<size_t>(D) + 33)));
}

std::string ComposeEntryLine(const FormFields& f, int D) {
    std::string date = "        ";
    // The columns kept from the line win over `date`, so a newly accepted date shows up only once
    // lineDate is empty.
    if (!f.lineDate.empty())
        date = Pad(f.lineDate, 8);
    else if (TrimBlanks(f.date).size() > 0 && f.date.size() >= 6)
        date = f.date.substr(0, 2) + "-" + f.date.substr(2, 2) + "-" + f.date.substr(4, 2);
    // The widths 13 + 8 + 2 + 8 + 2 + D + 3 put the size at column 14, the date at 24 and the
    // description at 34, where FieldsFromEntryLine reads them back.
    return Pad(f.name, 13) + RightJustify(std::string(TrimBlanks(f.size)), 8) + "  " + date + "  " +
           Pad(f.desc, static_cast<size_t>(D)) + Pad(f.code, 3) + "\r\n";
}

std::string ComposeExtLine(const std::string& text, int D) {
    std::string line = "  " + Pad(text, static_cast<size_t>(D) + 34);
    // The mark overwrites the last three of the D + 36 characters, so at most D + 31 characters of
    // the text survive.
    line.replace(static_cast<size_t>(D) + 33, 3, "  .");
    return line + "\r\n";
}

int DateFailPos(const std::string& shown) {
    std::string d = Pad(shown, 8);
    // The hyphen positions are not looked at, so "  -  -  " counts as blank.
    if (d[0] == ' ' && d[1] == ' ' && d[3] == ' ' && d[4] == ' ' && d[6] == ' ' && d[7] == ' ')
        return 0;
    std::string mm = d.substr(0, 2), dd = d.substr(3, 2), yy = d.substr(6, 2);
    if (!(mm > "00" && mm < "13")) return 1;
    if (!(dd > "00" && dd < "32")) return 4;
    if (!(yy > "00")) return 7;
    return 0;
}

std::string LevelDescription(const std::string& level, const std::string& desc, int D) {
    std::string lv = RemoveBlanksFrom(level);
    std::string text = std::string(TrimBlanks(desc));
    // With D = 46 and level "20", 43 characters remain. The max keeps a long level from giving a
    // negative number, which would turn into a huge size_t.
    size_t room = static_cast<size_t>(std::max(0, D - static_cast<int>(lv.size()) - 1));
    if (text.size() > room) text.resize(room);
    return lv + " " + text;
}

void ApplySecurityLevel(FormFields& f, const std::string& level, int D) {
    f.name = WithBefore('=', TrimBlanks(f.name));
    f.desc = LevelDescription(level, f.desc, D);
}
