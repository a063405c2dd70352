/*
 * Turns FMS listing lines into the fixed 12-character names that Reconcile compares. NameOfLine
 * decides whether a line gives a name and passes the characters left to ToListedName.
 * ReadChainedListing puts each line of a file through it under the chained rules, and has
 * NextChainName look at the first line only. It follows no link itself: the caller gets the next
 * name and decides.
 */
#include "tools/reconcile_names.h"
#include "console/line_reading.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "platform/dos_fs.h"
#include "tools/category_file.h" // TrimBlanks

#include <algorithm>

namespace {

constexpr std::string_view NoNameChars = "\\*=/";
constexpr int TagCol = SizeCol, TagWidth = SizeWidth; // columns 14-21
constexpr int ChainReadWidth = 1024;

bool Holds(std::string_view text, std::string_view set) {
    return text.find_first_of(set) != std::string_view::npos;
}

} // namespace

ListedName ToListedName(std::string_view text) {
    ListedName name;
    name.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
    return name;
}

std::string ListedNameText(const ListedName& name) {
    return std::string(name.begin(), name.end());
}

bool NameOfLine(std::string_view line, NameRules rules, ListedName& name) {
    char field[NameWidth]; // columns 1-13, blank-filled past the line's end
    for (int i = 0; i < NameWidth; ++i)
        field[i] = i < static_cast<int>(line.size()) ? line[i] : ' ';
    if (field[0] == ' ' && field[1] == ' ') return false; // extended line or empty
    const FmsLineKind kind = LineKind(line);
    if (kind == FmsLineKind::Header || kind == FmsLineKind::Comment) return false;
    if (rules == NameRules::Plain && Holds(FieldText(line, TagCol, TagWidth), "{}")) return false;
    // The checks below see all 13 columns, but ToListedName keeps 12 characters: column 13 enters
    // the name only when a mark in column 1 has been dropped.
    std::string_view text(field, NameWidth);
    if (text[0] == '=') text.remove_prefix(1); // a security level's mark
    // Tested after the "=" is gone, so in the plain search "=*A.ZIP" loses both columns and gives
    // "A.ZIP".
    if (Holds(text, NoNameChars)) {
        if (rules == NameRules::Chained) return false;
        text.remove_prefix(1);
    }
    name = ToListedName(text);
    return true;
}

ChainLink NextChainName(std::string_view firstLine, std::string& name) {
    name.clear();
    if (firstLine.empty() || firstLine[0] != '\\') return ChainLink::None;
    const std::size_t open = firstLine.find('(');
    const std::size_t close = firstLine.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return ChainLink::NoName;
    name = TrimBlanks(firstLine.substr(open + 1, close - open - 1));
    // Parentheses around nothing but blanks count as NoName too.
    return name.empty() ? ChainLink::NoName : ChainLink::Named;
}

ChainedListing ReadChainedListing(const std::string& file) {
    ChainedListing result;
    int handle = ManagerConfig.FileSharing ? OpenShared(file) : OpenFile(file);
    if (handle <= 0) {
        result.error = LastError();
        return result;
    }
    result.opened = true;
    std::string line, piece;
    for (bool first = true; ReadWholeLine(handle, ChainReadWidth, line, piece); first = false) {
        ++result.lines;
        if (first) result.link = NextChainName(line, result.nextName);
        ListedName name;
        if (NameOfLine(line, NameRules::Chained, name)) result.names.push_back(name);
    }
    // Running out of input is the normal end and leaves error at 0. After another error, the names
    // read so far stay in the result.
    if (LastError() != DosErrInputPastEnd) result.error = LastError();
    CloseFile(handle);
    return result;
}
