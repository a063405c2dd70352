#include "tools/reconcile_core.h"
#include "console/line_reading.h"
#include "platform/text_basics.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/dos_fs.h"
#include "platform/memory.h"
#include "tools/reconcile.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr int MaxDirectories = 99, MaxChains = 3;
constexpr long long BytesPerLine = 50, SpareLines = 100;
constexpr int CountBuffer = 4096;
// The free-memory figure is read for every so many disk names; the screen
// shows it only every 100 ms anyway.
constexpr long long FreeMemoryEvery = 2048;
const std::string ReportName = "FILECOMP.DAT";

// A name of the tables as the findings show it, without its padding.
std::string ShownName(const ListedName& name) {
    return std::string(TrimBlanks(std::string_view(name.data(), name.size())));
}

void Progress(const ReconcileRun& run, int percent, std::string_view step) {
    if (run.request.progress) run.request.progress(percent, step);
}

// A line of the report: shown, appended to the report, and kept as a
// finding.
void Found(ReconcileRun& run, const std::string& text) {
    run.view.Show(text);
    if (run.writing) run.report.Line(text);
    if (run.writing && run.out.findings.size() >= ReconcileFindingsKept)
        ++run.unkept;
    else
        run.out.findings.push_back(text);
}
// A "No ..." line: shown and appended, no finding.
void NoneFound(ReconcileRun& run, MessageId message) {
    const std::string& text = Msg(message);
    run.view.Show(text);
    if (run.writing) run.report.Line(text);
}
void Append(ReconcileRun& run, const std::string& text) {
    if (run.writing) run.report.Line(text);
}
void Warn(ReconcileRun& run, const std::string& text) {
    run.view.Warn(text);
    run.out.findings.push_back(text);
}

void SectionHeading(ReconcileRun& run, MessageId message) {
    Append(run, " ");
    Append(run, Msg(kTARNManager231));
    Append(run, Msg(message));
}

int OpenListing(const std::string& name) {
    return ManagerConfig.FileSharing ? OpenShared(name) : OpenFile(name);
}

bool CannotOpen(ReconcileRun& run, const std::string& name, int error) {
    run.view.CannotOpen(name);
    run.out.status = ToolStatus::Failed;
    run.out.error = error;
    run.out.errorText = name + Msg(kCanNotOpened);
    return false;
}

// ---- The listing names ----

// The names of the loaded listing, or of the current listing file when
// none is loaded; false when the file cannot be read.
bool PlainNames(ReconcileRun& run) {
    ListedName name;
    std::vector<ListedName>& names = run.names;
    if (Flag(FmsLoaded)) {
        const int32_t count = FmsStore.Count();
        names.reserve(static_cast<std::size_t>(count));
        for (int32_t i = 1; i <= count; ++i) {
            run.view.Item(i);
            if (NameOfLine(FmsStore.LineAt(i), NameRules::Plain, name)) names.push_back(name);
        }
        run.out.lines = count;
        return true;
    }
    const int handle = OpenListing(CurFile);
    if (handle <= 0) return CannotOpen(run, CurFile, LastError());
    std::string spill;
    std::string_view line;
    long long i = 0;
    while (ReadLineView(handle, FmsTextWidth, line, spill)) {
        run.view.Item(++i);
        if (NameOfLine(line, NameRules::Plain, name)) names.push_back(name);
    }
    const int error = LastError();
    CloseFile(handle);
    // A listing read only in part would make the files it does not name
    // look unlisted.
    if (error != DosErrInputPastEnd) return CannotOpen(run, CurFile, error);
    run.out.lines = i;
    return true;
}

// The main listing with the chained rules: its names and its first line.
bool MainChainedNames(ReconcileRun& run, ChainLink& link, std::string& next) {
    if (!Flag(FmsLoaded)) {
        ChainedListing main = ReadChainedListing(CurFile);
        if (!main.opened) return CannotOpen(run, CurFile, main.error);
        run.names = std::move(main.names);
        link = main.link;
        next = main.nextName;
        run.out.lines = main.lines;
        return true;
    }
    const int32_t count = FmsStore.Count();
    link = count > 0 ? NextChainName(FmsStore.LineAt(1).substr(0, VisibleWidth()), next)
                     : ChainLink::None;
    ListedName name;
    for (int32_t i = 1; i <= count; ++i) {
        run.view.Item(i);
        if (NameOfLine(FmsStore.LineAt(i), NameRules::Chained, name)) run.names.push_back(name);
    }
    run.out.lines = count;
    return true;
}

// What a listing file is on the disk, so that a chain that comes back to a
// listing already read (under the same name or another) is seen; a name
// that cannot be looked at is known by its upper-case spelling.
std::string ListingKey(const std::string& file) {
    DosFileId id;
    if (DosIdentity(file, id) == 0 && id.exists)
        return std::to_string(id.device) + ":" + std::to_string(id.inode);
    return Upper(file);
}

// The main listing's names, then those of up to three chained listings,
// with the bell after each part; false when the main listing is unread.
// A listing already read (the main one included) is not read again: the
// chain ends there, and says so.
bool ChainedNames(ReconcileRun& run) {
    ChainLink link = ChainLink::None;
    std::string next;
    if (!MainChainedNames(run, link, next)) return false;
    run.view.Bell();
    if (link == ChainLink::NoName) // chains asked for, and the header names none
        Warn(run, "**" + CurFile + " names no chained listing in its first line");
    std::vector<std::string> read = {ListingKey(CurFile)};
    int followed = 0;
    for (; followed < MaxChains && link == ChainLink::Named; ++followed) {
        const std::string key = ListingKey(next);
        if (std::find(read.begin(), read.end(), key) != read.end()) {
            Warn(run, "**" + next + " has been read already; the chain ends there");
            break;
        }
        read.push_back(key);
        // A chained listing that cannot be opened is told as the open
        // service tells it; the chain ends there.
        ChainedListing chained = ReadChainedListing(next);
        if (!chained.opened) {
            run.view.CannotOpen(next);
            run.out.findings.push_back(next + Msg(kCanNotOpened));
            break;
        }
        run.names.insert(run.names.end(), chained.names.begin(), chained.names.end());
        if (chained.error) Warn(run, "Error: " + ErrorText(chained.error));
        run.view.Bell();
        link = chained.link;
        next = chained.nextName;
    }
    if (followed == 0) run.view.Bell(); // the bell for a first chain that is not there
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

void DuplicateListedNames(ReconcileRun& run) {
    const std::vector<ListedName>& names = run.names;
    run.view.Restart();
    run.view.Show(Msg(kFILESFMSLISTINGSTHAT));
    bool found = false;
    for (std::size_t a = 0; a + 1 < names.size(); ++a) {
        run.view.Item(static_cast<long long>(a + 1));
        if (names[a] != names[a + 1]) continue;
        Found(run, "File " + ShownName(names[a]) + Msg(kHasMultipleCopiesFMS));
        found = true;
    }
    if (!found) NoneFound(run, kNoMultipleFileNamesFMS);
    run.view.FreeMemory();
}

// Section 2: reads every directory into the disk-name table and reports
// the names found again in a later directory, with the first directory
// that held them. Each directory's sorted batch is walked once beside each
// earlier directory's sorted names; the first earlier directory holding a
// name is the one that added it first. Only one directory's names are held
// by the directory search at a time.
bool DuplicateDiskNames(ReconcileRun& run) {
    const std::vector<ReconcileDirectory>& dirs = run.dirs;
    SectionHeading(run, kFILESSUBDIRECTORIESTHATAPPEAR);
    run.view.Show(Msg(kFILESSUBDIRECTORIESTHATAPPEAR));
    run.disk.assign(dirs.size(), {});
    bool found = false;
    long long item = 0;
    for (std::size_t k = 0; k < dirs.size(); ++k) {
        const bool last = k + 1 == dirs.size();
        std::vector<std::string> listed = ListFiles(dirs[k].pattern);
        const int error = LastError();
        DosForgetDirectories();
        // A directory that is not there holds no files; any other failure
        // to read it ends the run, the report not written.
        if (error != 0 && error != DosErrFileNotFound && error != DosErrPathNotFound) {
            run.writing = false;
            run.report.Abandon();
            run.out.status = ToolStatus::Failed;
            run.out.error = error;
            run.out.errorText = dirs[k].path + " " + ErrorNotice(error);
            return false;
        }
        if (listed.empty() && !last) {
            Warn(run, Msg(kNoMatchingFilesFound) + dirs[k].pattern);
            continue;
        }
        std::vector<ListedName>& batch = run.disk[k];
        batch.reserve(listed.size());
        for (const std::string& n : listed)
            batch.push_back(ToListedName(n));
        std::vector<std::string>().swap(listed);
        run.view.Sort([&] {
            if (!std::is_sorted(batch.begin(), batch.end(), NameBefore))
                std::sort(batch.begin(), batch.end(), NameBefore);
        });
        std::vector<std::size_t> at(k, 0);
        for (const ListedName& name : batch) {
            run.view.Item(++item);
            for (std::size_t j = 0; j < k; ++j) {
                const std::vector<ListedName>& earlier = run.disk[j];
                while (at[j] < earlier.size() && NameBefore(earlier[at[j]], name))
                    ++at[j];
                if (at[j] == earlier.size() || earlier[at[j]] != name) continue;
                Found(run, ShownName(name) + Msg(kHasBeenFound) + dirs[j].path +
                               Msg(kAsMultipleFilename));
                Found(run, ShownName(name) + Msg(kHasBeenFound) + dirs[k].path +
                               Msg(kAsMultipleFilename));
                found = true;
                break;
            }
            if (item % FreeMemoryEvery == 0) run.view.FreeMemory();
        }
    }
    if (!found) NoneFound(run, kNoMultipleFilenamesWere);
    run.view.FreeMemory();
    return true;
}

// The listing names in their sorted order.
class ListedCursor {
  public:
    explicit ListedCursor(const std::vector<ListedName>& names) : names_(names) {}
    bool Done() const { return at_ == names_.size(); }
    const ListedName& Name() const { return names_[at_]; }
    void Next() { ++at_; }

  private:
    const std::vector<ListedName>& names_;
    std::size_t at_ = 0;
};

// The disk-name table in the order of its name, then its directory: the
// directories' sorted names merged as they are walked.
class DiskCursor {
  public:
    explicit DiskCursor(const std::vector<std::vector<ListedName>>& disk)
        : disk_(disk), at_(disk.size(), 0) {
        Pick();
    }
    bool Done() const { return dir_ == disk_.size(); }
    const ListedName& Name() const { return disk_[dir_][at_[dir_]]; }
    std::size_t Dir() const { return dir_; } // from 0
    void Next() {
        ++at_[dir_];
        Pick();
    }

  private:
    // The directory whose next name comes first (the earliest of equals).
    void Pick() {
        dir_ = disk_.size();
        for (std::size_t j = 0; j < disk_.size(); ++j) {
            if (at_[j] == disk_[j].size()) continue;
            if (dir_ == disk_.size() || NameBefore(disk_[j][at_[j]], Name())) dir_ = j;
        }
    }
    const std::vector<std::vector<ListedName>>& disk_;
    std::vector<std::size_t> at_;
    std::size_t dir_ = 0;
};

// Sections 3 and 4 alike: `items` and `others` both come sorted by name and
// are walked once side by side; each item whose name `others` lacks is told
// with `line`. The section's heading goes to the report first, and when
// nothing was told, the message `none`.
template <class Items, class Others, class Line>
void ReportUnmatched(ReconcileRun& run, Items items, Others others, MessageId heading,
                     MessageId none, Line line) {
    SectionHeading(run, heading);
    bool found = false;
    long long item = 0;
    for (; !items.Done(); items.Next()) {
        run.view.Item(++item);
        const ListedName& name = items.Name();
        while (!others.Done() && NameBefore(others.Name(), name))
            others.Next();
        if (!others.Done() && others.Name() == name) continue;
        Found(run, line(items));
        found = true;
    }
    if (!found) NoneFound(run, none);
}

// The lines the listing-name table must have room for.
long long ListingLines() {
    if (Flag(FmsLoaded)) return FmsStore.Count();
    return std::max(0LL, CountLines(CurFile, CountBuffer));
}

} // namespace

bool ReconcilePrepare(ReconcileRun& run) {
    for (const std::string& d : ManagerConfig.DownloadDirs) {
        if (static_cast<int>(run.dirs.size()) == MaxDirectories) break;
        std::string path = std::string(TrimBlanks(d));
        run.dirs.push_back({path, JoinDosPath(path, "*.*")});
    }
    if (Flag(FmsLoaded) && Flag(EmsStoreInUse)) return true;
    if ((ListingLines() + SpareLines) * BytesPerLine <= FreeMemoryBytes()) return true;
    run.out.status = ToolStatus::Failed;
    run.out.errorText = Msg(kNotEnoughFreeMemory);
    return false;
}

bool ReconcileReadNames(ReconcileRun& run) {
    Progress(run, 0, "reading the listing names");
    const bool read = run.request.chained ? ChainedNames(run) : PlainNames(run);
    if (Flag(FmsLoaded)) UnloadListing();
    if (!read) return false;
    run.view.Sort([&] { std::sort(run.names.begin(), run.names.end(), NameBefore); });
    return true;
}

bool ReconcileStartReport(ReconcileRun& run) {
    if (!run.request.writeReport) return true;
    if (!run.report.Begin(ReportName)) {
        run.out.status = ToolStatus::Failed;
        run.out.error = run.report.Error();
        run.out.errorText = ErrorNotice(run.report.Error());
        return false;
    }
    run.writing = true;
    run.report.Line(Msg(kTARNManager231) + ReportDate());
    run.report.Line(Msg(kTARNManager231));
    return true;
}

bool ReconcileDuplicates(ReconcileRun& run) {
    Progress(run, 25, "names listed more than once");
    DuplicateListedNames(run);
    Progress(run, 40, "names in more than one directory");
    if (!DuplicateDiskNames(run)) return false;
    // The disk-name table is sorted already: its directories' names are
    // merged as they are walked.
    run.view.Sort([] {});
    return true;
}

void ReconcileCrossCheck(ReconcileRun& run) {
    Progress(run, 75, "the cross-check");
    ReportUnmatched(run, ListedCursor(run.names), DiskCursor(run.disk), kFILESFMSLISTINGSTHAT242,
                    kNoFilesFMSThat, [](const ListedCursor& n) {
                        return ListedNameText(n.Name()) + Msg(kFMSDirectoriesDoesNOT);
                    });
    ReportUnmatched(run, DiskCursor(run.disk), ListedCursor(run.names), kFILESSUBDIRECTORIESTHAT,
                    kNoFilesDiskThat, [&](const DiskCursor& d) {
                        return ListedNameText(d.Name()) + " in " + run.dirs[d.Dir()].path +
                               Msg(kDoesNOTAppearFMS);
                    });
}

bool ReconcileFinish(ReconcileRun& run) {
    Progress(run, 100, "done");
    if (run.writing) {
        run.writing = false;
        if (!run.report.Finish()) {
            run.out.status = ToolStatus::Failed;
            run.out.error = run.report.Error();
            run.out.errorText = ErrorNotice(run.report.Error());
            return false;
        }
        run.out.written.push_back(ReportName);
        if (run.unkept > 0)
            run.out.findings.push_back("and " + std::to_string(run.unkept) + " more findings in " +
                                       ReportName);
    }
    if (run.out.status != ToolStatus::Failed)
        run.out.status = run.out.findings.empty() ? ToolStatus::Ok : ToolStatus::Findings;
    return true;
}

bool RunReconcile(ReconcileRun& run) {
    if (!run.request.listing.empty()) CurFile = run.request.listing;
    if (!Flag(FmsLoaded) && CurFile.empty()) {
        run.out.status = ToolStatus::Failed;
        run.out.errorText = Msg(kNoDirectorySpecifiedUse);
        return false;
    }
    if (!ReconcilePrepare(run) || !ReconcileReadNames(run) || !ReconcileStartReport(run))
        return false;
    if (!ReconcileDuplicates(run)) return false;
    if (run.request.crossCheck) ReconcileCrossCheck(run);
    return ReconcileFinish(run);
}

bool BatchReconcile(const ToolRequest& request, ToolOutcome& out) {
    out = ToolOutcome{};
    ReconcileView quiet;
    ReconcileRun run(request, out, quiet);
    return RunReconcile(run);
}
