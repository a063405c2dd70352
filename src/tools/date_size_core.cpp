#include "tools/date_size_core.h"

#include "console/app_state.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/dos_fs.h"
#include "platform/memory.h"
#include "tools/date_size_check.h"

#include <vector>

namespace {

constexpr int FilesPerPresent = 256;
constexpr size_t HeadWidth = 21; // name, size: what a loaded line is known by
constexpr size_t WriteChunk = 1 << 20;

void Failed(DateSizeRun& run, int error, const std::string& text) {
    run.out.status = ToolStatus::Failed;
    run.out.error = error;
    run.out.errorText = text;
}

// A service failed: the listing file is closed and the check ends.
void Fatal(DateSizeRun& run, int error) {
    if (run.handle > 0) CloseFile(run.handle);
    run.handle = 0;
    Failed(run, error, ErrorNotice(error));
    run.view.Fatal(run.out.errorText);
    run.stopped = true;
}

void Written(DateSizeRun& run, const std::string& name) {
    run.out.written.push_back(name);
}

// The disk file gets the listing's date at 12:00.
void ChangeDate(DateSizeRun& run, const std::string& dir, const DiskValues& disk,
                const std::string& listingDate) {
    const std::string path = dir + "\\" + disk.name;
    if (!ValidFileName(path)) {
        run.view.Problem("Error " + path + " Not Found");
        return;
    }
    std::string date;
    for (char ch : listingDate)
        if (ch != ' ') date += ch;
    // A listing date that is blank or no date at all is the listing's
    // fault, not the disk's: it is told and the check goes on.
    if (date.empty()) {
        run.view.Problem(ErrorNotice(81));
        return;
    }
    SetFileStamp(path, "12:00", date);
    if (LastError() == 80 || LastError() == 81)
        run.view.Problem(ErrorNotice(LastError()));
    else if (ErrorOccurred())
        Fatal(run, LastError());
    else
        Written(run, path);
}

// The same correction in the loaded lines (expanded memory), so that a
// later Write File does not put the old size back: the line of the same
// number when its first 21 columns are those of the file's line, else the
// first loaded line that has them (found through a table of the loaded
// lines' beginnings, made once when first needed).
void ChangeLoadedSize(DateSizeRun& run, int32_t index, const std::string& field) {
    const std::string head(run.lines.Line(static_cast<size_t>(index)).substr(0, HeadWidth));
    auto fix = [&](int32_t n) {
        std::string line = FmsStore.LineAt(n);
        if (line.compare(0, HeadWidth, head) != 0) return false;
        line.replace(SizeCol - 1, SizeWidth, field);
        FmsStore.SetLine(n, line);
        return true;
    };
    const int32_t count = FmsStore.Count();
    if (index + 1 <= count && fix(index + 1)) return;
    if (!run.headsBuilt) {
        for (int32_t n = count; n >= 1; --n)
            run.storeHeads[FmsStore.LineAt(n).substr(0, HeadWidth)] = n;
        run.headsBuilt = true;
    }
    auto it = run.storeHeads.find(head);
    if (it == run.storeHeads.end()) return;
    const int32_t n = it->second;
    if (!fix(n)) return;
    // The line is now known by its new beginning.
    run.storeHeads.erase(it);
    run.storeHeads.emplace(head.substr(0, SizeCol - 1) + field, n);
}

void ChangeSize(DateSizeRun& run, int32_t index, const DiskValues& disk) {
    const ListingRecord rec = run.table.At(index);
    const std::string problem = SizeWriteProblem(rec, disk.size);
    if (!problem.empty()) {
        run.view.Problem("Error " + disk.name + problem);
        if (run.storeKept) run.storeStale = true;
        return;
    }
    if (!run.gather) {
        const int error = WriteSizeInPlace(run.handle, rec, disk.size);
        if (error != 0) {
            run.view.Problem(ErrorNotice(error));
            return;
        }
    }
    run.sizeWritten = true;
    const std::string field = FormatSize(std::stoll(disk.size));
    if (run.storeKept && Flag(FmsLoaded)) ChangeLoadedSize(run, index, field);
    // The lines as read (and so the table) follow the file, so that a later
    // correction of the same line compares with what the file now holds.
    run.lines.data.replace(static_cast<size_t>(rec.offset) + SizeCol - 1, SizeWidth, field);
}

void CompareFile(DateSizeRun& run, const std::string& dir, const DirRecord& record) {
    const DiskValues disk = DiskValuesOf(record);
    const int32_t index = run.table.Find(disk.name);
    if (index < 0) return;
    const ListingRecord rec = run.table.At(index);
    const std::string_view line = run.lines.Line(static_cast<size_t>(index));
    const std::string listingName = ListingMatchName(line);
    const std::string listingDate = rec.dateText;
    const std::string listingSize = ListingSizeValue(rec.sizeText);
    run.view.Compared(ValuesLine(disk.name, disk.size, disk.date),
                      ValuesLine(listingName, listingSize, listingDate));
    const bool dateDiffers = disk.date != listingDate;
    const bool sizeDiffers = disk.size != listingSize;
    if (!dateDiffers && !sizeDiffers) return;
    run.view.Differs(dateDiffers ? MarkedLine(disk.name, disk.date, listingDate) : "",
                     sizeDiffers ? MarkedLine(listingName, disk.size, listingSize) : "");
    // The finding: the listing's line, and what the disk holds.
    run.out.findings.push_back(std::string(TrimBlanksRight(line)) + "  <>  " + dir + "\\" +
                               disk.name + " " + disk.size + " " + disk.date);
    if (!run.view.Change()) return;
    if (dateDiffers) ChangeDate(run, dir, disk, listingDate);
    if (sizeDiffers && !run.stopped) ChangeSize(run, index, disk);
}

// The listing as corrected in the lines as read, put in the listing's
// place through the write protocol (the lock was taken before the read).
void WriteGathered(DateSizeRun& run) {
    FileReplace& replace = run.replace;
    const std::string backup =
        ManagerConfig.AutoBackup ? BackupName(CurFile, ManagerConfig.BackupExt) : "";
    int error = 0;
    const int handle = replace.CreateWork(ResultWorkName(CurFile));
    if (handle <= 0) error = replace.Error();
    const std::string_view data(run.lines.data);
    for (size_t at = 0; error == 0 && at < data.size(); at += WriteChunk) {
        WriteText(handle, data.substr(at, WriteChunk));
        if (ErrorOccurred()) error = LastError();
    }
    if (error == 0 && !replace.Commit(backup)) error = replace.Error();
    if (replace.Replaced())
        Written(run, CurFile);
    else
        replace.Abandon();
    if (error == 0) return;
    const std::string text = ErrorNotice(error) + ".  " + CurFile +
                             (!replace.Replaced()     ? " Not Written"
                              : !replace.BackupMade() ? " Written, Backup Not Made"
                                                      : " Written, Not Yet Safe on Disk");
    // Written, but the backup or the final sync failed: told with the findings.
    if (replace.Replaced()) {
        run.out.findings.push_back(text);
        return;
    }
    if (run.out.status != ToolStatus::Failed) Failed(run, error, text);
}

// What the batch front decides: every difference is corrected with
// `apply`, none without it; nothing is shown.
class BatchView : public DateSizeView {
  public:
    explicit BatchView(bool apply) : apply_(apply) {}
    bool Change() override { return apply_; }

  private:
    bool apply_;
};

} // namespace

bool DateSizeLoad(DateSizeRun& run) {
    if (run.gather && !run.replace.Lock(CurFile)) {
        const int error = run.replace.Error();
        Failed(run, error, CurFile + " " + ErrorNotice(error));
        return false;
    }
    run.handle = run.gather                  ? OpenForReading(CurFile)
                 : ManagerConfig.FileSharing ? OpenShared(CurFile)
                                             : OpenFile(CurFile);
    if (run.handle <= 0) {
        run.handle = 0;
        const int error = LastError();
        run.view.CannotOpen(CurFile);
        Failed(run, error, CurFile + Msg(kCanNotOpened));
        return false;
    }
    if (!ReadTextLines(run.handle, run.lines, -1)) {
        const int error = LastError();
        CloseFile(run.handle);
        run.handle = 0;
        Failed(run, error, CurFile + " " + ErrorNotice(error));
        run.view.Notice(run.out.errorText);
        return false;
    }
    run.table.Build(run.lines);
    run.out.lines = run.table.Count();
    return true;
}

bool DateSizeDirectory(DateSizeRun& run, int k) {
    run.view.Directory(k);
    std::string dir =
        std::string(TrimBlanks(ManagerConfig.DownloadDirs[static_cast<size_t>(k - 1)]));
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    const std::string pattern = dir + "\\*.*";
    // One read of the directory serves as the look-up, the count and the
    // table: each of them is a scan of the whole directory.
    uint32_t total = 0;
    std::vector<DirRecord> records = ReadDirectory(pattern, total);
    DosForgetDirectories(); // one directory's names held at a time
    if (records.empty()) {
        Failed(run, 0, Msg(kCannotFindDirectory));
        run.view.Notice(Msg(kCannotFindDirectory));
        return false;
    }
    if (ErrorOccurred()) {
        Fatal(run, LastError());
        return false;
    }
    const long long count = static_cast<long long>(records.size());
    if (FreeMemoryBytes() < count * 32 + 320) {
        Failed(run, 0, Msg(kNotEnoughAvailableMemory));
        run.view.Notice(Msg(kNotEnoughAvailableMemory));
        return false;
    }
    run.view.SortBegins();
    SortDirectoryTable(records);
    run.view.SortEnds();
    for (size_t i = 0; i < records.size(); ++i) {
        if (i % FilesPerPresent == 0) run.view.Working();
        CompareFile(run, dir, records[i]);
        if (run.stopped) return false;
    }
    return true;
}

void DateSizeClose(DateSizeRun& run) {
    if (run.handle > 0) CloseFile(run.handle);
    run.handle = 0;
    if (run.sizeWritten) {
        if (run.gather)
            WriteGathered(run);
        else
            Written(run, CurFile);
    }
    run.replace.Abandon(); // the lock, when nothing was written
    if (run.out.status != ToolStatus::Failed)
        run.out.status = run.out.findings.empty() ? ToolStatus::Ok : ToolStatus::Findings;
}

bool RunDateSize(DateSizeRun& run) {
    if (CurFile.empty()) {
        Failed(run, 0, Msg(kNoDirectorySpecifiedUse));
        return false;
    }
    if (!DateSizeLoad(run)) return false;
    const int dirs = static_cast<int>(ManagerConfig.DownloadDirs.size());
    bool whole = dirs > 0;
    if (!whole) {
        Failed(run, 0, Msg(kCannotFindDirectory));
        run.view.Notice(Msg(kCannotFindDirectory));
    }
    for (int k = 1; whole && k <= dirs; ++k) {
        if (run.request.progress)
            run.request.progress(100 * (k - 1) / dirs, "directory " + std::to_string(k));
        whole = DateSizeDirectory(run, k);
    }
    DateSizeClose(run);
    return run.out.status != ToolStatus::Failed;
}

bool BatchDateSizeCheck(const ToolRequest& request, ToolOutcome& out) {
    out = ToolOutcome{};
    if (!request.listing.empty()) CurFile = request.listing;
    BatchView view(request.apply);
    DateSizeRun run(request, out, view);
    run.gather = request.apply; // a check that corrects nothing writes nothing
    return RunDateSize(run);
}
