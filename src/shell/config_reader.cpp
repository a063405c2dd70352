#include "shell/config_reader.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/line_reading.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "platform/dos_fs.h"
#include "platform/program_exit.h"
#include "shell/status_line.h"

namespace {

constexpr int ReadBuffer = 82;           // longer lines are read in pieces and joined
constexpr size_t LineKeepLimit = 65536;  // characters kept of a line; the rest is dropped
constexpr int NoticeRow = 10;
constexpr int FirstDownloadLine = 15;
const int RequiredFileLines[] = {8, 9, 10, 11, 12, 13};

bool IsEndMarker(const std::string& line) { return Upper(line) == "<ENDOFPARAMETERS>"; }

// One line of the file as the table sees it; false for a comment or a
// blank line, which do not count. A value line that holds nothing but
// blanks before its ";" still counts, as an empty value: that is how a
// file leaves BackupExt, ArchiveExt or DefaultDir empty without moving the
// lines after it.
bool ConfigLineText(std::string raw, std::string& out) {
    std::replace(raw.begin(), raw.end(), '\t', ' ');
    raw.resize(TrimBlanksRight(raw).size());
    if (raw.empty() || raw[0] == ';') return false;
    size_t semicolon = raw.find(';');
    if (semicolon != std::string::npos) raw.erase(semicolon);
    RemoveBlanks(raw);
    out = raw;
    return true;
}

// A path as the file services take it: blanks outside double quotes
// removed, and the quotes, which only keep the blanks of a name together
// (no DOS name holds one), dropped.
std::string PathValue(std::string line) {
    RemoveBlanks(line);
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    return line;
}

// The host directory that holds the host path `host` ("/" for the root).
std::string HostDirectoryOf(const std::string& host) {
    size_t slash = host.find_last_of('/');
    if (slash == std::string::npos) return host;
    return slash == 0 ? "/" : host.substr(0, slash);
}

// A box at row 10 as wide as its text (at most the screen allows), a key,
// then the end of the program.
[[noreturn]] void FatalBox(const std::string& text) {
    int width = std::clamp(static_cast<int>(text.size()), 1, ScreenCols - 4);
    MessageBox(text, width, NoticeRow);
    WaitKey();
    CloseBox();
    EndProgram(1);
}

std::string ReadErrorText(int error) { return "Error: " + ErrorText(error); }

// The file's meaningful lines up to the end marker into `lines`. A failed
// open or read, or the end of the file before the marker, gives the
// error's number (0 when the lines were read).
int ReadConfigLines(std::vector<std::string>& lines) {
    int handle = OpenFile(CfgName);
    if (ErrorOccurred() || handle <= 0) return ErrorOccurred() ? LastError() : DosErrBadFileNumber;
    lines.clear();
    std::string raw, piece, text;
    for (;;) {
        // A file that ends, or fails, before its end marker is refused.
        if (!ReadWholeLine(handle, ReadBuffer, raw, piece, LineKeepLimit)) {
            const int error = LastError();
            CloseFile(handle);
            return error;
        }
        if (!ConfigLineText(raw, text)) continue;
        lines.push_back(text);
        if (IsEndMarker(text)) break;
    }
    CloseFile(handle);
    lines.pop_back(); // the end marker
    return 0;
}

// Whole number with the text-to-number rules (blanks skipped, optional
// sign, digits up to the first other character), without wrapping round.
long long WholeNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        if (text[i] < '0' || text[i] > '9') break;
        value = std::min(value * 10 + (text[i] - '0'), 1000000000LL);
    }
    return negative ? -value : value;
}

bool DirectoryExists(std::string name) {
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/') &&
           !(name.size() == 3 && name[1] == ':'))
        name.pop_back();
    if (name.find_first_of("*?") != std::string::npos) return false;
    bool driveRoot = (name.size() == 3 && name[1] == ':') || name == "\\" || name == "/";
    if (driveRoot) {
        std::string host;
        return DosHostPath(name, false, host) == DosOk;
    }
    std::vector<DosDirEntry> found;
    if (DosFindFiles(name, DosAttrDirectory | DosAttrAnyFile, found) != DosOk) return false;
    for (const DosDirEntry& e : found)
        if (e.attributes & DosAttrDirectory) return true;
    return false;
}

// Empty when the file (or, where allowed, directory) exists; else the
// notice that refuses the configuration, and the line that says where the
// name was looked for in `hint`.
std::string MissingFile(const std::string& line, bool directoryWill, std::string& hint) {
    std::string path = PathValue(line);
    if (FileExists(path) || (directoryWill && DirectoryExists(path))) return "";
    std::string named = line;
    RemoveBlanks(named);
    hint = path.empty() ? "" : LookedForLine(path);
    return named + Msg(kFileDoesNotExist);
}

void PutClipped(const std::string& text, int row, int col) {
    PutText(std::string_view(text).substr(0, static_cast<size_t>(ScreenCols - col + 1)), row, col,
            Attr.Normal);
}

void DrawSummary(const std::vector<std::string>& line, int descLength) {
    ShadowFrame(4, 3, 21, 37, 1, Attr.Frame, ShadowAttr);
    FillRect(5, 4, 20, 36, Attr.Normal);
    int nameCol = std::max(1, 20 - static_cast<int>(line[0].size()) / 2);
    PutClipped(line[0], 4, nameCol);
    const MessageId labels[] = {kBackupExtension,    kAutoBackup,  kArchiveExtension,
                                kInsertMode,         kFileSharing, kDescriptionLength,
                                kUsingExpandedMemory};
    for (int i = 1; i <= 7; ++i) {
        PutClipped(i == 6 ? std::to_string(descLength) : line[i], 4 + i, 5);
        PutText(Msg(labels[i - 1]), 4 + i, 15, Attr.Normal);
    }
    for (int i = 8; i <= 15; ++i) PutClipped(line[i], 4 + i, 5);
}

} // namespace

std::string LookedForLine(const std::string& name) {
    char drive = name.size() >= 2 && name[1] == ':' ? Upper(name[0]) : DosCurrentDrive();
    std::string host;
    if (DosHostPath(std::string(1, drive) + ":\\", false, host) != DosOk) {
        // Mapped to a directory that is not there, or not mapped at all.
        const char* mapped = std::getenv(("TARN_DRIVE_" + std::string(1, drive)).c_str());
        if (mapped && *mapped) return name + Msg(kWasLookedForIn) + mapped;
        return std::string(1, drive) + ":" + Msg(kIsNotMappedSet) + std::string(1, drive) +
               Msg(kToHostDirectoryDrive);
    }
    // The directory the name would be in, or, when that is missing too, the
    // drive's root.
    std::string where;
    if (DosHostPath(name, true, where) == DosOk) host = HostDirectoryOf(where);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return name + Msg(kWasLookedForIn) + host;
}

std::vector<std::string> MeaningfulLines(const std::vector<std::string>& rawLines, bool& ended) {
    std::vector<std::string> lines;
    ended = false;
    for (const std::string& raw : rawLines) {
        std::string text;
        if (!ConfigLineText(raw, text)) continue;
        if (IsEndMarker(text)) {
            ended = true;
            break;
        }
        lines.push_back(text);
    }
    return lines;
}

namespace {

// A loaded listing is held in records of the description length it was
// loaded with, and written back in records of the current one: a
// configuration of another length would cut or shift every line of it
// when it is written. Such a configuration is refused until the listing is
// unloaded; true when it was.
bool RefusedForLoadedListing(const ManagerConfigValues& cfg) {
    if (!Flag(FmsLoaded) || cfg.DescLength == ManagerConfig.DescLength) return false;
    std::string text = "Description Length " + std::to_string(cfg.DescLength) + " differs from " +
                       CurFile + ".  Unload it First.";
    MessageBox(text, std::min(static_cast<int>(text.size()), ScreenCols - 4), NoticeRow);
    WaitKey();
    CloseBox();
    return true;
}

} // namespace

ConfigFault ReadConfigValues(const std::string& ownName, ManagerConfigValues& cfg,
                             std::vector<std::string>& line) {
    ConfigFault fault;
    int error = ReadConfigLines(line);
    if (error != 0) {
        fault.text = ReadErrorText(error);
        fault.plainLine = true;
        return fault;
    }
    if (line.size() < 16) line.resize(16);
    if (!SameIgnoringCase(line[0], ownName)) {
        fault.text = Msg(kConfigFileNameDoesNot);
        return fault;
    }

    cfg = ManagerConfigValues{};
    cfg.BackupExt = line[1];
    cfg.AutoBackup = Upper(line[2]) == "YES";
    cfg.ArchiveExt = line[3];
    cfg.InsertMode = Upper(line[4]) == "DATE" ? 1 : 2;
    cfg.FileSharing = Upper(line[5]) == "YES";
    long long desc = WholeNumber(line[6]);
    if (desc < 42 || desc > 46) {
        fault.text = Msg(kImproperDescriptionLength);
        return fault;
    }
    cfg.DescLength = static_cast<int>(desc);
    cfg.UseEms = Upper(line[7]) == "YES";
    for (int i : RequiredFileLines) {
        fault.text = MissingFile(line[i], false, fault.hint);
        if (!fault.text.empty()) return fault;
    }
    fault.text = MissingFile(line[FirstDownloadLine], true, fault.hint);
    if (!fault.text.empty()) return fault;

    cfg.FmsFile = PathValue(line[8]);
    cfg.CategoryFile = PathValue(line[9]);
    cfg.MessageFile = PathValue(line[10]);
    cfg.CallersFile = PathValue(line[11]);
    cfg.CommentsFile = PathValue(line[12]);
    cfg.UsersFile = PathValue(line[13]);
    cfg.DefaultDir = PathValue(line[14]);
    for (size_t i = FirstDownloadLine; i < line.size(); ++i)
        if (!IsBlank(line[i]) && line[i].find('<') == std::string::npos)
            cfg.DownloadDirs.push_back(PathValue(line[i]));
    fault.ok = true;
    return fault;
}

namespace {

// Load NewCfg refuses a faulty configuration: the one in use is still
// sound, and ending the program would lose an unwritten listing.
void RefuseNewConfig(const ConfigFault& fault, const std::string& keptName) {
    std::string text = fault.text + "  " + CfgName + Msg(kNotLoadedKept) + keptName + ".";
    if (!fault.hint.empty()) text += "  " + fault.hint;
    MessageBox(text, std::min(static_cast<int>(text.size()), 50), NoticeRow);
    WaitKey();
    CloseBox();
}

// Reads CfgName. At start-up every fault ends the program; otherwise
// (Load NewCfg) a fault, or a loaded listing refusing the description
// length, is told and false returned with nothing changed.
bool ReadConfigFile(bool atStartup, const std::string& keptName) {
    ManagerConfigValues cfg;
    std::vector<std::string> line;
    ConfigFault fault = ReadConfigValues(CfgName, cfg, line);
    if (!fault.ok && !atStartup) {
        RefuseNewConfig(fault, keptName);
        return false;
    }
    if (!fault.ok) {
        if (!fault.hint.empty()) LeaveExitNotice(fault.hint); // shown once the terminal is back
        if (fault.plainLine) {
            ConsoleLine(fault.text);
            EndProgram(1);
        }
        FatalBox(fault.text);
    }
    if (RefusedForLoadedListing(cfg)) return false;

    DrawSummary(line, cfg.DescLength);
    PutText(std::to_string(cfg.DownloadDirs.size()) + Msg(kDownloadDirectoriesListed), 20, 5,
            Attr.Normal);
    ManagerConfig = cfg;
    // While a listing is loaded it keeps its own name, so that writing it
    // never puts its lines into another listing's file.
    if (!Flag(FmsLoaded)) CurFile = cfg.FmsFile;
    return true;
}

} // namespace

void ReadConfig() {
    ReadConfigFile(true, "");
}

void LoadNewConfig() {
    const std::string previousName = CfgName;
    std::vector<std::string> items = ListFiles("*.CFG");
    const int fileCount = static_cast<int>(items.size());
    for (std::string& name : items)
        while (!name.empty() && name.back() == ' ') name.pop_back();
    items.push_back("-");
    items.push_back(Msg(kNewFileSpec));

    SetCursor(2, 44, false);
    int selected = 1, key = 0;
    PickList(items, selected, 12, fileCount > 19 ? 18 : fileCount + 5, key);
    if (key == Key::Esc || selected < 1 || selected > static_cast<int>(items.size())) return;
    if (selected > fileCount) {
        if (items[static_cast<size_t>(selected - 1)] != Msg(kNewFileSpec)) return; // the separator
        const std::string& ask = Msg(kEnterNewCFGCurFile);
        ShowBox(ask, NoticeRow);
        std::string name = CfgName;
        FileNamePrompt(name, 25, 10, 36, key);
        CloseBox();
        if (key != Key::Enter) return;
        CfgName = name;
    } else {
        CfgName = items[static_cast<size_t>(selected - 1)];
    }
    if (!ReadConfigFile(false, previousName)) {
        CfgName = previousName;
        return;
    }
    SetFlag(ShuntOn, false);
    ShuntFile.clear();
    std::string loaded = CfgName + Msg(kLoaded);
    MessageBox(loaded, std::min(static_cast<int>(loaded.size()), ScreenCols - 4), NoticeRow);
    Pause(24);
    CloseBox();
}
