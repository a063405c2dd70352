#include "tools/reconcile.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "platform/dos_fs.h"
#include "platform/memory.h"
#include "tools/category_file.h" // TrimBlanks
#include "tools/reconcile_names.h"
#include "tools/work_display.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int WindowTop = 3, WindowBottom = 22, WindowLeft = 6, WindowRight = 74;
constexpr int ResultCol = 7;
constexpr int ResultAttr = 7, WarningAttr = 15;
constexpr int MaxDirectories = 99, MaxChains = 3;
constexpr long long BytesPerLine = 50, SpareLines = 100;
constexpr int CountBuffer = 4096;
// The free-memory figure is read for every so many disk names; the screen
// shows it only every 100 ms anyway.
constexpr long long FreeMemoryEvery = 2048;
const std::string ReportName = "FILECOMP.DAT";

// A name found in download directory `dir` (1-based, configured order).
struct DiskName {
    int dir;
    ListedName name;
};

struct Directory {
    std::string path;    // trimmed
    std::string pattern; // path + "\*.*"
};

std::string Trim(const ListedName& name) {
    return TrimBlanks(std::string_view(name.data(), name.size()));
}

// The result window and, when one is written, the report file.
class Results {
  public:
    ResultFile report;
    bool writing = false; // the report is being written

    // Printed in the window and appended to the report.
    void Line(const std::string& text) {
        Show(text);
        Append(text);
    }
    // Printed in the window only; the row moves on, and after the last
    // row the window is cleared and starts again at its top.
    void Show(const std::string& text, int attr = ResultAttr) {
        PutText(std::string_view(text).substr(0, WindowRight - ResultCol + 1), row_, ResultCol,
                attr);
        if (row_ > WindowBottom - 1) {
            FillRect(WindowTop, WindowLeft, WindowBottom, WindowRight, ResultAttr);
            row_ = WindowTop;
        } else {
            ++row_;
        }
        PresentWhileWorking();
    }
    void Append(const std::string& text) {
        if (writing) report.Line(text);
    }
    // A warning in the window at the result row, then a key.
    void Warn(const std::string& text) {
        SetCursor(row_, ResultCol, false);
        Show(text, WarningAttr);
        WaitKey();
    }
    void Restart() { row_ = WindowTop; }

  private:
    int row_ = WindowTop;
};

std::vector<Directory> DownloadDirectories() {
    std::vector<Directory> dirs;
    for (const std::string& d : ManagerConfig.DownloadDirs) {
        if (static_cast<int>(dirs.size()) == MaxDirectories) break;
        std::string path = TrimBlanks(d);
        dirs.push_back({path, path + "\\*.*"});
    }
    return dirs;
}

// ---- Questions ----

struct Answers {
    bool report = false;
    bool chained = false;
};

// The two questions; false when the tool is to end.
bool AskQuestions(Answers& answers) {
    const SavedBlock saved = SaveRect(10, 1, 16, ScreenCols);
    ShadowFrame(10, 15, 14, 64, 1, Attr.Frame, ShadowAttr);
    FillRect(11, 16, 13, 63, Attr.Normal);
    for (int i = 0; i < 3; ++i)
        PutText(Msg(228 + i), 11 + i, 18, Attr.Normal);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 11, 60);
    if (key == Key::Esc) {
        RestoreRect(10, 1, 16, ScreenCols, saved);
        return false;
    }
    answers.report = key == 'Y' || key == Key::Enter;
    answer = "N";
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 13, 60);
    RestoreRect(10, 1, 16, ScreenCols, saved);
    answers.chained = key == 'Y';
    return key == 'Y' || key == 'N' || key == Key::Enter;
}

bool CrossCheckWanted() {
    const SavedBlock saved = SaveRect(10, 1, 16, ScreenCols);
    ShadowFrame(10, 15, 13, 64, 1, Attr.Frame, ShadowAttr);
    PutText(Msg(240), 11, 16, Attr.Normal);
    PutText(Msg(241), 12, 16, Attr.Normal);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 12, 59);
    RestoreRect(10, 1, 16, ScreenCols, saved);
    return key == 'Y' || key == Key::Enter;
}

// ---- The listing names ----

// The names of the loaded listing, or of the current listing file when
// none is loaded; false when the file cannot be read.
bool PlainNames(std::vector<ListedName>& names) {
    ListedName name;
    if (Flag(FmsLoaded)) {
        const int32_t count = FmsStore.Count();
        names.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 1; i <= count; ++i) {
            WorkStep(i);
            if (NameOfLine(FmsStore.LineAt(i), NameRules::Plain, name)) names.push_back(name);
        }
        return true;
    }
    const int handle = OpenConfigured(CurFile);
    if (handle <= 0) return false;
    std::string line, rest;
    for (long long i = 1;; ++i) {
        ReadLine(handle, FmsTextWidth, line);
        if (LastError() == DosErrInputPastEnd) break;
        while (LastError() == DosErrBufferTooSmall)
            ReadLine(handle, FmsTextWidth, rest); // the rest
        WorkStep(i);
        if (NameOfLine(line, NameRules::Plain, name)) names.push_back(name);
    }
    CloseFile(handle);
    return true;
}

// The main listing with the chained rules: its names and its first line.
bool MainChainedNames(std::vector<ListedName>& names, ChainLink& link, std::string& next) {
    if (!Flag(FmsLoaded)) {
        ChainedListing main = ReadChainedListing(CurFile);
        names = std::move(main.names);
        link = main.link;
        next = main.nextName;
        return main.opened;
    }
    const int32_t count = FmsStore.Count();
    link = count > 0 ? NextChainName(FmsStore.LineAt(1).substr(0, VisibleWidth()), next)
                     : ChainLink::None;
    ListedName name;
    for (int32_t i = 1; i <= count; ++i) {
        WorkStep(i);
        if (NameOfLine(FmsStore.LineAt(i), NameRules::Chained, name)) names.push_back(name);
    }
    return true;
}

// What a listing file is on the disk, so that a chain that comes back to a
// listing already read (under the same name or another) is seen; a name
// that cannot be looked at is known by its upper-case spelling.
std::string ListingKey(const std::string& file) {
    DosFileId id;
    if (DosIdentity(file, id) == 0 && id.exists)
        return std::to_string(id.device) + ":" + std::to_string(id.inode);
    std::string upper = file;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return upper;
}

// The main listing's names, then those of up to three chained listings,
// with the bell after each part; false when the main listing is unread.
// A listing already read (the main one included) is not read again: the
// chain ends there, and says so.
bool ChainedNames(std::vector<ListedName>& names, Results& results) {
    ChainLink link = ChainLink::None;
    std::string next;
    if (!MainChainedNames(names, link, next)) return false;
    Beep();
    if (link == ChainLink::NoName) // chains asked for, and the header names none
        results.Warn("**" + CurFile + " names no chained listing in its first line");
    std::vector<std::string> read = {ListingKey(CurFile)};
    int followed = 0;
    for (; followed < MaxChains && link == ChainLink::Named; ++followed) {
        const std::string key = ListingKey(next);
        if (std::find(read.begin(), read.end(), key) != read.end()) {
            results.Warn("**" + next + " has been read already; the chain ends there");
            break;
        }
        read.push_back(key);
        // A chained listing that cannot be opened has been told by the open
        // service ("NAME Can Not be Opened"); the chain ends there.
        ChainedListing chained = ReadChainedListing(next);
        if (!chained.opened) break;
        names.insert(names.end(), chained.names.begin(), chained.names.end());
        if (chained.error) results.Warn("Error: " + ErrorText(chained.error));
        Beep();
        link = chained.link;
        next = chained.nextName;
    }
    if (followed == 0) Beep(); // the bell for a first chain that is not there
    return true;
}

// ---- Sections ----

std::string ReportDate() {
    const DosDateTime now = DosNow();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100,
                  now.year % 10000);
    return text;
}

void SectionHeading(Results& results, int message) {
    results.Append(" ");
    results.Append(Msg(231));
    results.Append(Msg(message));
}

void DuplicateListedNames(const std::vector<ListedName>& names, Results& results) {
    results.Restart();
    results.Show(Msg(232));
    bool found = false;
    for (std::size_t a = 0; a + 1 < names.size(); ++a) {
        WorkStep(static_cast<long long>(a + 1));
        if (names[a] != names[a + 1]) continue;
        results.Line("File " + Trim(names[a]) + Msg(233));
        found = true;
    }
    if (!found) results.Line(Msg(234));
    ShowFreeMemoryFigure();
}

// A name of the disk-name table with the entry that added it first.
struct FirstEntry {
    ListedName name;
    std::size_t entry;
};

bool ByFirstName(const FirstEntry& a, const FirstEntry& b) {
    return a.name < b.name;
}

// Section 2: reads every directory into the disk-name table and reports
// the names found again in a later directory, with the first directory
// that held them. The names seen so far are kept sorted, so that each
// directory's sorted batch is looked up in one pass beside them.
std::vector<DiskName> DuplicateDiskNames(const std::vector<Directory>& dirs, long long total,
                                         Results& results) {
    SectionHeading(results, 235);
    results.Show(Msg(235));
    std::vector<DiskName> disk;
    disk.reserve(static_cast<std::size_t>(std::max(0LL, total)));
    std::vector<FirstEntry> seen, added, merged;
    bool found = false;
    long long item = 0;
    for (std::size_t k = 0; k < dirs.size(); ++k) {
        const bool last = k + 1 == dirs.size();
        std::vector<std::string> batch = ListFiles(dirs[k].pattern);
        if (batch.empty() && !last) {
            results.Warn(Msg(236) + dirs[k].pattern);
            continue;
        }
        SortWithDisplay([&] {
            if (!std::is_sorted(batch.begin(), batch.end())) std::sort(batch.begin(), batch.end());
        });
        added.clear();
        std::size_t at = 0;
        for (const std::string& n : batch) {
            WorkStep(++item);
            const ListedName name = ToListedName(n);
            while (at < seen.size() && seen[at].name < name)
                ++at;
            if (at < seen.size() && seen[at].name == name) {
                const DiskName& m = disk[seen[at].entry];
                results.Line(Trim(m.name) + Msg(237) +
                             dirs[static_cast<std::size_t>(m.dir - 1)].path + Msg(238));
                results.Line(Trim(name) + Msg(237) + dirs[k].path + Msg(238));
                found = true;
            } else {
                added.push_back({name, disk.size()});
            }
            disk.push_back({static_cast<int>(k + 1), name});
            if (item % FreeMemoryEvery == 0) ShowFreeMemoryFigure();
        }
        merged.clear();
        std::merge(seen.begin(), seen.end(), added.begin(), added.end(), std::back_inserter(merged),
                   ByFirstName);
        seen.swap(merged);
    }
    if (!found) results.Line(Msg(239));
    ShowFreeMemoryFigure();
    return disk;
}

bool ByName(const DiskName& a, const DiskName& b) {
    return a.name < b.name;
}

const ListedName& NameOf(const ListedName& name) {
    return name;
}
const ListedName& NameOf(const DiskName& disk) {
    return disk.name;
}

// Sections 3 and 4 alike: `items` and `others` are both sorted by name and
// walked once side by side; each item whose name `others` lacks is told
// with `line`. The section's heading goes to the report first, and when
// nothing was told, the message `none`.
template <class Item, class Other, class Line>
void ReportUnmatched(const std::vector<Item>& items, const std::vector<Other>& others,
                     int heading, int none, Results& results, Line line) {
    SectionHeading(results, heading);
    bool found = false;
    long long item = 0;
    std::size_t at = 0;
    for (const Item& i : items) {
        WorkStep(++item);
        const ListedName& name = NameOf(i);
        while (at < others.size() && NameOf(others[at]) < name)
            ++at;
        if (at < others.size() && NameOf(others[at]) == name) continue;
        results.Line(line(i));
        found = true;
    }
    if (!found) results.Line(Msg(none));
}

void ListedNotOnDisk(const std::vector<ListedName>& names, const std::vector<DiskName>& disk,
                     Results& results) {
    ReportUnmatched(names, disk, 242, 244, results,
                    [](const ListedName& n) { return ListedNameText(n) + Msg(243); });
}

void DiskNotListed(const std::vector<ListedName>& names, const std::vector<DiskName>& disk,
                   const std::vector<Directory>& dirs, Results& results) {
    ReportUnmatched(disk, names, 245, 247, results, [&](const DiskName& d) {
        return ListedNameText(d.name) + " in " + dirs[static_cast<std::size_t>(d.dir - 1)].path +
               Msg(246);
    });
}

// Puts the report in place; on failure tells why. True when nothing failed.
bool FinishReport(Results& results) {
    if (!results.writing) return true;
    results.writing = false;
    if (results.report.Finish()) return true;
    NoticeAndWait(ErrorNotice(results.report.Error()), 10);
    return false;
}

// ---- The steps before the window ----

long long DiskFileCount(const std::vector<Directory>& dirs) {
    long long total = 0;
    for (const Directory& d : dirs)
        total += CountMatches(d.pattern);
    return total;
}

// The lines the listing-name table must have room for.
long long ListingLines() {
    if (Flag(FmsLoaded)) return FmsStore.Count();
    return std::max(0LL, CountLines(CurFile, CountBuffer));
}

bool EnoughMemory() {
    if (Flag(FmsLoaded) && Flag(EmsStoreInUse)) return true;
    if ((ListingLines() + SpareLines) * BytesPerLine <= FreeMemoryBytes()) return true;
    NoticeAndWait(Msg(227), 10);
    return false;
}

bool StartReport(Results& results) {
    if (!results.report.Begin(ReportName)) {
        NoticeAndWait(ErrorNotice(results.report.Error()), 10);
        return false;
    }
    results.writing = true;
    results.report.Line(Msg(231) + ReportDate());
    results.report.Line(Msg(231));
    return true;
}

void ShowComplete() {
    ShadowFrame(12, 15, 14, 64, 1, Attr.Frame, ShadowAttr);
    PutText(Msg(248), 13, 16, Attr.Normal);
}

} // namespace

void Reconcile() {
    if (!Flag(FmsLoaded) && CurFile.empty()) {
        NoticeAndWait(Msg(3), 10);
        return;
    }
    if (Flag(FmsLoaded) && !ConfirmUnloadChanges()) return;
    const std::vector<Directory> dirs = DownloadDirectories();
    const long long total = DiskFileCount(dirs);
    if (!EnoughMemory()) return;
    ShadowFrame(2, 5, 23, 75, 2, Attr.Frame, ShadowAttr);
    FillRect(WindowTop, WindowLeft, WindowBottom, WindowRight, ResultAttr);
    Answers answers;
    if (!AskQuestions(answers)) return;

    Results results;
    std::vector<ListedName> names;
    const bool read = answers.chained ? ChainedNames(names, results) : PlainNames(names);
    if (Flag(FmsLoaded)) UnloadListing();
    if (!read) return;
    SortWithDisplay([&] { std::sort(names.begin(), names.end()); });
    if (answers.report && !StartReport(results)) return;

    DuplicateListedNames(names, results);
    std::vector<DiskName> disk = DuplicateDiskNames(dirs, total, results);
    SortWithDisplay([&] { std::stable_sort(disk.begin(), disk.end(), ByName); });
    if (CrossCheckWanted()) {
        ListedNotOnDisk(names, disk, results);
        DiskNotListed(names, disk, dirs, results);
        if (FinishReport(results)) ShowComplete();
    }
    FinishReport(results);
    NoticeAndWait(CurFile + Msg(249), 17);
}

void ReconcileCommand() {
    const SavedBlock rows = SaveRect(2, 1, 24, ScreenCols);
    Reconcile();
    RestoreRect(2, 1, 24, ScreenCols, rows);
    StatusLine(); // the listing may be unloaded; the spinner goes
}
