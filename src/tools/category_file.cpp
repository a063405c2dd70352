#include "tools/category_file.h"
#include "console/line_reading.h"
#include "platform/text_basics.h"

#include <algorithm>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/text_utils.h"
#include "platform/dos_fs.h"

namespace {

constexpr int LineBuffer = 4096;
constexpr int ErrorFileNotFound = 2;
constexpr int ErrorPastEnd = 62;

// One field starting at `pos`: a quoted field runs to its closing quote and
// whatever follows up to the next comma is dropped; an unquoted one runs to
// the next comma. `pos` moves past the comma.
std::string NextField(std::string_view line, size_t& pos) {
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    std::string field;
    const bool quoted = pos < line.size() && line[pos] == '"';
    if (quoted) {
        size_t close = line.find('"', pos + 1);
        size_t end = close == std::string_view::npos ? line.size() : close;
        field = std::string(line.substr(pos + 1, end - pos - 1));
        pos = end;
    }
    size_t comma = line.find(',', pos);
    if (!quoted) field = std::string(line.substr(pos, comma - pos));
    pos = comma == std::string_view::npos ? line.size() : comma + 1;
    return field;
}

// The last field runs to the line end; in quotes, to the closing quote.
std::string LastField(std::string_view line, size_t pos) {
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    std::string_view rest = line.substr(std::min(pos, line.size()));
    if (!rest.empty() && rest[0] == '"') {
        size_t close = rest.find('"', 1);
        return std::string(rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1));
    }
    return std::string(rest);
}

unsigned RunKey(std::string_view three) {
    return static_cast<unsigned char>(three[0]) << 16 | static_cast<unsigned char>(three[1]) << 8 |
           static_cast<unsigned char>(three[2]);
}

} // namespace

std::string CategoryRecord(std::string_view line) {
    if (IsBlank(line)) return {};
    size_t pos = 0;
    std::string name = NextField(line, pos);
    std::string codes = NextField(line, pos);
    return WithBefore(' ', PadRight(name, 8) + PadRight(codes, CodeFieldWidth) + LastField(line, pos));
}

int LoadCategoryRecords(std::vector<std::string>& records, CategoryRead& read) {
    records.clear();
    read = {};
    const std::string& path = ManagerConfig.CategoryFile;
    const int handle = path.empty() || !FileExists(path) ? -1 : OpenFile(path);
    if (handle <= 0) {
        read.error = path.empty() || LastError() == 0 ? ErrorFileNotFound : LastError();
        return 0;
    }
    std::string line, rest;
    while (ReadLineCut(handle, LineBuffer, line, rest)) {
        std::string record = CategoryRecord(line);
        if (record.empty()) continue;
        if (static_cast<int>(records.size()) == MaxCategoryRecords) {
            read.cut = true;
            break;
        }
        records.push_back(std::move(record));
    }
    // A read that failed is the file's failure, not its end.
    if (!read.cut && LastError() != ErrorPastEnd) read.error = LastError();
    CloseFile(handle);
    return static_cast<int>(records.size());
}

std::string CategoryOpenNotice(int error) {
    const std::string notice = Msg(kCheckPathsCannotOpen) + ManagerConfig.CategoryFile;
    if (error == 0 || error == ErrorFileNotFound || error == DosErrFileNotFound || error == DosErrPathNotFound)
        return notice;
    return notice + "  " + ErrorNotice(error);
}

std::string RecordCodeField(std::string_view record) {
    const std::string field =
        PadRight(record.substr(std::min<size_t>(record.size(), CodeFieldCol - 1)), CodeFieldWidth);
    return std::string(TrimBlanksRight(field));
}

std::string RecordDescription(std::string_view record) {
    if (record.size() < CategoryDescCol) return {};
    return std::string(TrimBlanks(record.substr(CategoryDescCol - 1)));
}

ValidCodes::ValidCodes(const std::vector<std::string>& records) : text_("***,  .") {
    for (const std::string& record : records) {
        text_ += ',';
        text_ += RecordCodeField(record);
    }
    text_ += ",";
    for (size_t i = 0; i + 3 <= text_.size(); ++i)
        runs_.insert(RunKey(std::string_view(text_).substr(i, 3)));
}

bool ValidCodes::Knows(std::string_view code) const {
    std::string three = PadRight(code, 3);
    if (three.find('?') != std::string::npos) return CountWild(text_, three) > 0;
    return runs_.count(RunKey(three)) > 0;
}
