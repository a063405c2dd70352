#include "tools/date_size_core.h"
#include "platform/text_basics.h"

#include "console/app_state.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "platform/memory.h"
#include "tools/date_size_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int FilesPerPresent = 256;
constexpr size_t HeadWidth = 21; // name, size: what a loaded line is known by
// What reading a directory holds for each of its files: the entry the
// search gives and the table's record made of it.
constexpr long long DirBytesPerFile = sizeof(DosDirEntry) + sizeof(DirRecord);
constexpr long long ReadPiece = 1 << 20;

bool Changed(const DateSizeRun& run) {
    return !run.out.written.empty() || !run.out.changed.empty();
}

bool IsFailure(ToolStatus status) {
    return status == ToolStatus::Failed || status == ToolStatus::FailedAfterChange;
}

// The run failed: "failed and nothing changed", or "failed after changing"
// once a file was written or changed.
void Failed(DateSizeRun& run, int error, const std::string& text) {
    run.out.status = Changed(run) ? ToolStatus::FailedAfterChange : ToolStatus::Failed;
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

// A correction not made, told on the screen and among the findings.
void LeftAlone(DateSizeRun& run, const std::string& text) {
    run.view.Problem(text);
    run.out.findings.push_back(text);
}

// Whether what stands at a download's name may be changed: a link, or
// anything but a regular file, is left alone (told).
bool Changeable(DateSizeRun& run, const std::string& path, DosFileKind kind) {
    if (kind == DosFileKind::Link) {
        LeftAlone(run, path + Msg(kIsALinkLeftAlone));
        return false;
    }
    if (kind != DosFileKind::Regular) {
        LeftAlone(run, path + Msg(kNotRegularLeftAlone));
        return false;
    }
    return true;
}

// Opens a download without following a link or blocking; 0 when what
// stands at the name is not a regular file (told) or the open failed
// (a service failure: the check ends).
int OpenDownload(DateSizeRun& run, const std::string& path, bool forWriting) {
    int handle = -1;
    DosFileKind kind = DosFileKind::Missing;
    const int error =
        DosOpenUntrusted(path, forWriting ? DosOpenMode::Write : DosOpenMode::Read, handle, kind);
    if (error == 0) return handle;
    if (error == 75 && kind != DosFileKind::Regular && kind != DosFileKind::Missing)
        Changeable(run, path, kind);
    else
        Fatal(run, error);
    return 0;
}

// The listing date as the stamp service takes it; "" (told) when blank: a
// listing date that is no date at all is the listing's fault, not the
// disk's, and the check goes on.
std::string StampDate(DateSizeRun& run, const std::string& listingDate) {
    std::string date;
    for (char ch : listingDate)
        if (ch != ' ') date += ch;
    if (date.empty()) run.view.Problem(ErrorNotice(DosErrInvalidDate));
    return date;
}

// The disk file gets the listing's date at 12:00, through a handle opened
// without following a link.
void SetDate(DateSizeRun& run, const std::string& path, const std::string& date) {
    const int handle = OpenDownload(run, path, true);
    if (handle <= 0) return;
    SetHandleStamp(handle, "12:00", date);
    const int error = LastError();
    CloseFile(handle);
    if (error == DosErrInvalidTime || error == DosErrInvalidDate)
        run.view.Problem(ErrorNotice(error));
    else if (error != 0)
        Fatal(run, error);
    else
        run.out.changed.push_back(path);
}

bool HeadBefore(const StoreHead& a, const StoreHead& b) {
    const int c = std::memcmp(a.name, b.name, sizeof a.name);
    return c != 0 ? c < 0 : a.line < b.line;
}

// The name field of a line, blank-padded to its 13 columns.
template <class Text> void NameField(const Text& line, char (&name)[13]) {
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, line.data(), std::min(line.size(), sizeof name));
}

// The table of the loaded entry lines by name, made with memory asked of
// the host without an exception: false when it cannot be had.
bool BuildStoreHeads(DateSizeRun& run) {
    run.headsBuilt = true;
    const int32_t count = FmsStore.Count();
    const auto room = static_cast<size_t>(count > 0 ? count : 1);
    if (FreeMemoryBytes() < static_cast<long long>(room * sizeof(StoreHead))) return false;
    run.storeHeads.reset(FaultAllocationFails() ? nullptr : new (std::nothrow) StoreHead[room]);
    if (!run.storeHeads) return false;
    size_t n = 0;
    for (int32_t k = 1; k <= count; ++k) {
        const auto& line = FmsStore.LineAt(k);
        if (line.empty() || line[0] == ' ') continue; // no entry: never matched
        StoreHead& h = run.storeHeads[n++];
        NameField(line, h.name);
        h.line = k;
    }
    run.storeHeadCount = n;
    std::sort(run.storeHeads.get(), run.storeHeads.get() + n, HeadBefore);
    return true;
}

// The same correction in the loaded lines (expanded memory), so that a
// later Write File does not put the old size back: the line of the same
// number when its first 21 columns are those of the file's line, else the
// first loaded line that has them (found among the loaded lines of the
// same name through a table made once when first needed). When the table
// cannot be made, the loaded listing is told to be stale.
void ChangeLoadedSize(DateSizeRun& run, int32_t index, const std::string& field) {
    const std::string head(run.table.Line(index).substr(0, HeadWidth));
    auto fix = [&](int32_t n) {
        std::string line = PadLine(FmsStore.LineAt(n));
        if (line.compare(0, HeadWidth, head) != 0) return false;
        line.replace(SizeCol - 1, SizeWidth, field);
        FmsStore.SetLine(n, line);
        return true;
    };
    const int32_t count = FmsStore.Count();
    if (index + 1 <= count && fix(index + 1)) return;
    if (!run.headsBuilt && !BuildStoreHeads(run)) run.storeHeads.reset();
    if (!run.storeHeads) {
        run.storeStale = true;
        return;
    }
    StoreHead key{};
    NameField(head, key.name);
    key.line = 0;
    const StoreHead* end = run.storeHeads.get() + run.storeHeadCount;
    const StoreHead* begin = run.storeHeads.get();
    for (const StoreHead* h = std::lower_bound(begin, end, key, HeadBefore);
         h != end && std::memcmp(h->name, key.name, sizeof key.name) == 0; ++h)
        if (fix(h->line)) return;
}

// True while the listing's name holds the file the check has open, as the
// check last saw it: a size written now goes into the listing, not into a
// file renamed away meanwhile (the backup of another program's write).
bool ListingStillRead(DateSizeRun& run) {
    const FileIdentity named = IdentityOf(CurFile);
    const FileIdentity held = IdentityOfHandle(run.handle);
    return named.exists && named == run.readIdentity && held == run.readIdentity;
}

void ChangeSize(DateSizeRun& run, int32_t index, const std::string& name, int64_t size) {
    const ListingRecord rec = run.table.At(index);
    if (!SizeFitsField(size)) {
        LeftAlone(run, name + ": " + std::to_string(size) + Msg(kBytesDoNotFitSizeField));
        if (run.storeKept) run.storeStale = true;
        return;
    }
    const std::string digits = std::to_string(size);
    const std::string problem = SizeWriteProblem(rec, digits);
    if (!problem.empty()) {
        run.view.Problem("Error " + name + problem);
        if (run.storeKept) run.storeStale = true;
        return;
    }
    if (!run.gather) {
        if (!ListingStillRead(run)) {
            const std::string text = CurFile + Msg(kChangedSinceCheckRead);
            Failed(run, 0, text);
            run.view.Notice(text);
            run.stopped = true;
            return;
        }
        const int error = WriteSizeInPlace(run.handle, rec, digits);
        if (error != 0) {
            run.view.Problem(ErrorNotice(error));
            return;
        }
        run.readIdentity = IdentityOfHandle(run.handle);
        if (run.out.changed.empty() || run.out.changed.back() != CurFile)
            run.out.changed.push_back(CurFile);
    }
    run.sizeWritten = true;
    const std::string field = FormatSize(size);
    if (run.storeKept && Flag(FmsLoaded)) ChangeLoadedSize(run, index, field);
    // The lines as read (and so the table) follow the file, so that a later
    // correction of the same line compares with what the file now holds.
    run.lines.data.replace(static_cast<size_t>(rec.offset) + SizeCol - 1, SizeWidth, field);
}

// Corrects what differs: the disk file is opened without following a link
// (for its date, or for its true size), and the size written is the one
// its handle gives.
void Correct(DateSizeRun& run, const std::string& path, int32_t index, const DiskValues& disk,
             int64_t dirSize, bool dateDiffers, bool sizeDiffers, const std::string& listingDate) {
    const bool pathValid = ValidFileName(path);
    if (dateDiffers && !pathValid) {
        run.view.Problem("Error " + path + " Not Found");
        dateDiffers = false;
    }
    const std::string date = dateDiffers ? StampDate(run, listingDate) : "";
    dateDiffers = !date.empty();
    if (!dateDiffers && !sizeDiffers) return;
    long long size = dirSize;
    if (pathValid) {
        const int handle = OpenDownload(run, path, false);
        if (handle <= 0) return;
        size = FileLength(handle);
        const int error = LastError();
        CloseFile(handle);
        if (error != 0) {
            Fatal(run, error);
            return;
        }
    }
    if (dateDiffers) {
        if (run.gather)
            run.dates.push_back({path, date});
        else
            SetDate(run, path, date);
    }
    if (sizeDiffers && !run.stopped) ChangeSize(run, index, disk.name, size);
}

void CompareFile(DateSizeRun& run, const std::string& dir, const DirRecord& record) {
    const DiskValues disk = DiskValuesOf(record);
    const int32_t index = run.table.Find(disk.name);
    if (index < 0) return;
    // The directory's values of a link are those of the file it points
    // to: a link is told and left alone, and nothing of what it points to
    // (its size, its date) is compared, listed or changed.
    const std::string path = JoinDosPath(dir, disk.name);
    DosFileKind kind = DosFileKind::Missing;
    if (DosKindOf(path, kind) == 0 && kind != DosFileKind::Missing && !Changeable(run, path, kind))
        return;
    const ListingRecord rec = run.table.At(index);
    const std::string_view line = run.table.Line(index);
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
    run.out.findings.push_back(std::string(TrimBlanksRight(line)) + "  <>  " + path + " " +
                               disk.size + " " + disk.date);
    if (!run.view.Change()) return;
    Correct(run, path, index, disk, DirRecordSize(record), dateDiffers, sizeDiffers, listingDate);
}

// Room for the lines as read and the table made of them: the file's bytes,
// and the table's name key and mark for each of its lines (CountLines
// bounds them). The room is asked of the host once, without an exception,
// and then taken by the bytes before they are read: a refusal is told as
// "Not Enough Available Memory to Load", never an abort.
bool RoomForLines(DateSizeRun& run) {
    const long long length = FileLength(run.handle);
    if (length < 0) return true; // the read tells the error
    long long lines = CountLines(CurFile, 4096);
    if (lines < 0) lines = length;
    ++lines;
    const long long need = length + ListingTable::BytesFor(lines);
    if (FreeMemoryBytes() < need) return false;
    std::unique_ptr<char[]> probe(
        FaultAllocationFails() ? nullptr : new (std::nothrow) char[static_cast<size_t>(need)]);
    if (!probe) return false;
    probe.reset();
    run.lines.data.reserve(static_cast<size_t>(length));
    return true;
}

// Reads the whole open file into the lines' bytes; false with the file
// services' error kept.
bool ReadListingBytes(DateSizeRun& run) {
    std::string& data = run.lines.data;
    data.clear();
    const long long length = FileLength(run.handle);
    if (length < 0) return false;
    SeekFile(run.handle, 0);
    if (ErrorOccurred()) return false;
    data.resize(static_cast<size_t>(length));
    for (long long done = 0; done < length;) {
        const long long piece = std::min<long long>(ReadPiece, length - done);
        ReadBlock(run.handle, data.data() + done, static_cast<size_t>(piece));
        if (ErrorOccurred()) return false;
        done += piece;
    }
    return true;
}

// The listing as corrected in the lines as read, put in the listing's
// place through the listing's write protocol (the lock was taken before
// the read).
bool WriteGathered(DateSizeRun& run) {
    const StoreReport report = WriteListingBytesCore(run.replace, run.readIdentity, run.lines.data);
    if (report.written) run.out.written.push_back(CurFile);
    if (report.text.empty()) return true;
    // Written, but the backup or the final sync failed: told with the findings.
    if (report.written) {
        run.out.findings.push_back(report.text);
        return true;
    }
    Failed(run, report.error, report.text);
    return false;
}

// The dates gathered, each set through a handle opened without following
// a link; a failure ends it, the dates set before it told as changed.
void SetGatheredDates(DateSizeRun& run) {
    for (const PendingDate& d : run.dates) {
        SetDate(run, d.path, d.date);
        if (run.stopped) return;
    }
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
    return DateSizeOpen(run) && DateSizeRead(run);
}

bool DateSizeOpen(DateSizeRun& run) {
    if (run.gather && !run.replace.Lock(CurFile, ListingBackupName())) {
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
    run.readIdentity = IdentityOfHandle(run.handle);
    if (!RoomForLines(run)) {
        CloseFile(run.handle);
        run.handle = 0;
        Failed(run, 0, Msg(kNotEnoughAvailableMemory));
        run.view.Notice(run.out.errorText);
        return false;
    }
    return true;
}

bool DateSizeRead(DateSizeRun& run) {
    if (!ReadListingBytes(run)) {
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
    const std::string dir(TrimBlanks(ManagerConfig.DownloadDirs[static_cast<size_t>(k - 1)]));
    const std::string pattern = JoinDosPath(dir, "*.*");
    // One read of the directory serves as the look-up, the count and the
    // table: each of them is a scan of the whole directory. The memory for
    // the table is checked once the directory's names are counted, before
    // anything is sized or looked at for them.
    bool roomRefused = false;
    auto room = [&roomRefused](std::size_t count) {
        if (count == 0) return true; // told as a directory not found
        const long long need = static_cast<long long>(count) * DirBytesPerFile + 320;
        roomRefused = FreeMemoryBytes() < need;
        return !roomRefused;
    };
    uint32_t total = 0;
    std::vector<DirRecord> records = ReadDirectory(pattern, total, room);
    const int error = LastError();
    DosForgetDirectories(); // one directory's names held at a time
    if (roomRefused) {
        Failed(run, 0, Msg(kNotEnoughAvailableMemory));
        run.view.Notice(Msg(kNotEnoughAvailableMemory));
        return false;
    }
    // A directory that is not there is one with no files; any other
    // failure to read it is the service's, told with its number.
    if (error != 0 && error != 53 && error != 76) {
        Fatal(run, error);
        return false;
    }
    if (records.empty()) {
        Failed(run, error, Msg(kCannotFindDirectory));
        run.view.Notice(Msg(kCannotFindDirectory));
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
    if (run.gather && !IsFailure(run.out.status)) {
        if (!run.sizeWritten || WriteGathered(run)) SetGatheredDates(run);
    }
    run.replace.Abandon(); // the lock, when nothing was written
    if (!IsFailure(run.out.status))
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
    return !IsFailure(run.out.status);
}

bool BatchDateSizeCheck(const ToolRequest& request, ToolOutcome& out) {
    out = ToolOutcome{};
    if (!request.listing.empty()) CurFile = request.listing;
    BatchView view(request.apply);
    DateSizeRun run(request, out, view);
    run.gather = request.apply; // a check that corrects nothing writes nothing
    return RunDateSize(run);
}
