// The loaded listing in ordinary memory, the EntryBuffer, and the load,
// write, unload and new-listing flows.
//
// Listing file: fixed records of R = DescLength + 38 bytes (the line's
// text and CR LF), one per line, no header. The loader cuts the file at
// fixed positions; a file whose lines are not such records (other line
// ends, other widths) is refused, naming its first such line, rather than
// loaded cut mid-line (record_shape.h).
//
// In ordinary memory the lines are one contiguous buffer of R-byte records,
// exactly as the file holds them, with a gap (a gap buffer): inserting or
// deleting at the gap is a copy of the new lines only, and moving the gap
// costs one block move of the lines between, so a key in the editor costs
// the same at any size and the memory stays close to the file's size. A
// line's text is its record blank-padded to 84, as in expanded memory, and
// LineAt hands out a view of the record itself. The load reads the file
// once, straight into the buffer, checking each piece's lines for whole
// records while the piece is fresh; the write hands the buffer to the disk
// in large pieces.
//
// Nothing here draws, asks or waits: each operation returns what happened
// (a StoreReport or a result), and the commands (listing_commands.cpp)
// show the notices and ask the questions.
#include "fms/listing_store.h"

#include "platform/text_basics.h"

#include "console/app_state.h"
#include "console/file_replace.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/record_shape.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

FmsListing FmsStore;
EntryBufferData EntryBuffer;

namespace {

// The lines were changed since they were loaded or last written.
bool Changed = false;
// The last ordinary-memory load gave up after the old lines were released.
bool LoadLostLines = false;

// The load and the write move the records in pieces of 1 MiB: the host
// takes a large transfer at a fraction of the cost of many small ones.
constexpr size_t TransferBytes = size_t{1} << 20;
constexpr int64_t BytesPerLineEstimate = 128;
constexpr int64_t FixedMemoryEstimate = 12560;

// ---- Ordinary-memory lines: a gap buffer of R-byte records ----

// The records' memory: one block. A large one is mapped on its own, on
// large-page boundaries with large pages asked for (MapLargeBuffer), so
// that the load's read meets a few dozen first touches instead of a fault
// every 4 KiB. The pages are not populated ahead of the read: populating
// large pages at once can stall on the host's compaction, where the read
// that touches them one after the other does not; the room for growth is
// had only when used. Nothing is cleared first: the load reads into the
// records once, an insert fills the records it takes, and the gap is never
// read.
class RecordMemory {
  public:
    RecordMemory() = default;
    RecordMemory(const RecordMemory&) = delete;
    RecordMemory& operator=(const RecordMemory&) = delete;
    RecordMemory(RecordMemory&& other) noexcept { *this = std::move(other); }
    RecordMemory& operator=(RecordMemory&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = other.data_;
            mapped_ = other.mapped_;
            other.data_ = nullptr;
            other.mapped_ = LargeBuffer{};
        }
        return *this;
    }
    ~RecordMemory() { Release(); }

    // Null when the host refuses the memory (or the fault seam does).
    static RecordMemory Allocate(size_t bytes) {
        RecordMemory m;
        if (FaultAllocationFails()) return m;
        if (bytes >= LargePageBytes) {
            m.mapped_ = MapLargeBuffer(bytes);
            m.data_ = m.mapped_.data;
        } else {
            m.data_ = new (std::nothrow) char[std::max<size_t>(bytes, 1)];
        }
        return m;
    }

    char* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }
    void reset() { Release(); }

  private:
    void Release() {
        if (mapped_.data)
            UnmapLargeBuffer(mapped_);
        else
            delete[] data_;
        data_ = nullptr;
    }
    char* data_ = nullptr;
    LargeBuffer mapped_; // set when the block is mapped
};

class GapLines {
  public:
    int32_t Count() const { return count_; }

    const char* At(int32_t i) const { return Slot(i < gapStart_ ? i : i + GapLength()); }
    char* At(int32_t i) { return Slot(i < gapStart_ ? i : i + GapLength()); }

    int Width() const { return width_; }

    // Makes room for `count` records of `width` bytes with a small gap at
    // the end; their bytes are left for the caller to fill.
    // A buffer already held is used again when it fits without holding
    // much more than the listing needs.
    bool Reset(int32_t count, int width) {
        int64_t capacity = static_cast<int64_t>(count) + std::max<int64_t>(64, count / 16);
        if (!buffer_ || width_ != width || capacity_ < capacity || capacity_ > capacity + capacity / 4) {
            Clear(); // the old lines go first, so that both are never held at once
            RecordMemory buffer = RecordMemory::Allocate(static_cast<size_t>(capacity * width));
            if (!buffer) return false;
            buffer_ = std::move(buffer);
            capacity_ = capacity;
            width_ = width;
        }
        count_ = count;
        gapStart_ = count;
        return true;
    }

    void Clear() {
        buffer_.reset();
        capacity_ = 0;
        count_ = 0;
        gapStart_ = 0;
        width_ = 0;
    }

    // The records before and after the gap, as the file holds them.
    std::string_view Front() const {
        return {Slot(0), static_cast<size_t>(gapStart_) * width_};
    }
    std::string_view Back() const {
        return {Slot(gapStart_ + GapLength()), static_cast<size_t>(count_ - gapStart_) * width_};
    }
    // The start of the records, for the load to read into (gap at the end).
    char* Records() { return Slot(0); }

    // Inserts `lines` before record `at` (0-based).
    bool Insert(int32_t at, const std::vector<std::string>& lines) {
        int32_t n = static_cast<int32_t>(lines.size());
        if (!EnsureGap(n)) return false;
        MoveGap(at);
        for (int32_t k = 0; k < n; ++k)
            Fill(Slot(gapStart_ + k), lines[k]);
        gapStart_ += n;
        count_ += n;
        return true;
    }

    // Removes `n` records from record `at` (0-based).
    void Erase(int32_t at, int32_t n) {
        MoveGap(at);
        count_ -= n;
    }

    // Stores a line's text in its record: cut or blank-padded to R.
    void Fill(char* record, std::string_view text) const {
        size_t n = std::min<size_t>(text.size(), static_cast<size_t>(width_));
        std::memcpy(record, text.data(), n);
        std::memset(record + n, ' ', static_cast<size_t>(width_) - n);
    }

    int64_t MemoryBytes() const { return capacity_ * width_; }

  private:
    int64_t GapLength() const { return capacity_ - count_; }
    char* Slot(int64_t physical) const { return buffer_.get() + physical * width_; }

    void MoveGap(int32_t at) {
        int64_t gap = GapLength();
        if (at < gapStart_) {
            std::memmove(Slot(at + gap), Slot(at),
                         static_cast<size_t>(gapStart_ - at) * width_);
        } else if (at > gapStart_) {
            std::memmove(Slot(gapStart_), Slot(gapStart_ + gap),
                         static_cast<size_t>(at - gapStart_) * width_);
        }
        gapStart_ = at;
    }

    bool EnsureGap(int32_t n) {
        if (GapLength() >= n) return true;
        if (!buffer_) width_ = RecordWidth(); // lines added to an empty store
        int64_t capacity = count_ + static_cast<int64_t>(n) + std::max<int64_t>(1024, count_ / 8);
        RecordMemory buffer = RecordMemory::Allocate(static_cast<size_t>(capacity * width_));
        if (!buffer) return false;
        size_t before = static_cast<size_t>(gapStart_) * width_;
        size_t after = static_cast<size_t>(count_ - gapStart_) * width_;
        if (before) std::memcpy(buffer.get(), buffer_.get(), before);
        if (after)
            std::memcpy(buffer.get() + (capacity - (count_ - gapStart_)) * width_,
                        Slot(gapStart_ + GapLength()), after);
        buffer_ = std::move(buffer);
        capacity_ = capacity;
        return true;
    }

    RecordMemory buffer_;
    int64_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t gapStart_ = 0;
    int width_ = 0; // R when the lines were loaded
};

GapLines Lines;
// The sort's work fields, one per line once the sort asks for them; empty
// otherwise, so that a listing costs no memory for them.
std::vector<FmsSortWork> SortFields;
int64_t LoadedEstimate = 0;

// Lets the loaded lines go, and with them the memory the next load's check
// may count as its own.
void ForgetLines() {
    Lines.Clear();
    LoadedEstimate = 0;
}
// What CurFile's name held when the lines were loaded or last written: a
// write over anything else asks first.
FileIdentity LoadedIdentity;
// What CurFile's name held when a write was last refused because it had
// changed on disk: an overwrite agreed to after that covers that change,
// not one made since.
FileIdentity ToldIdentity;
bool ChangeTold = false;

constexpr int DeviceIoError = DosErrDeviceIo;
// What the write tells, after the listing's name.
constexpr const char* BackupNotMadeText = " Written, Backup Not Made";
constexpr const char* NotYetSafeText = " Written, Not Yet Safe on Disk";

bool EmsMode() {
    return Flag(EmsStoreInUse);
}

size_t LengthWithoutLeadingBlanks(std::string_view s) {
    return TrimBlanksLeft(s).size();
}

// A slot counts for an insert or the shunt file when its text, leading
// blanks removed, is longer than 3 characters.
bool SlotCounts(const std::string& slot) {
    return LengthWithoutLeadingBlanks(TrimBlanksRight(slot)) > 3;
}

// The line text as a stored slot: trailing blanks removed, and a line end
// added when the slot was given without one, so that every line written
// to a file ends its record.
std::string SlotLine(const std::string& slot) {
    std::string_view t = TrimBlanksRight(slot);
    std::string line(t);
    if (t.size() < 2 || t.substr(t.size() - 2) != "\r\n")
        line = WithLineEnd(t, ManagerConfig.DescLength);
    return line;
}

int OpenListingFile(const std::string& name) {
    return ManagerConfig.FileSharing ? OpenShared(name) : OpenFile(name);
}

// The work file a listing is written to before it replaces the listing:
// beside it, named after it with the extension "$$$".
std::string WorkFileName(const std::string& listing) {
    std::string name = BackupName(listing, "$$$");
    return SameIgnoringCase(name, listing) ? listing + "$" : name;
}

// Writes the ordinary-memory lines to the open file: the records before
// and after the gap as they stand, in pieces of TransferBytes.
bool WriteOrdinaryLines(int handle) {
    const int r = RecordWidth();
    if (Lines.Width() == r || Lines.Count() == 0) {
        for (std::string_view part : {Lines.Front(), Lines.Back()})
            for (size_t at = 0; at < part.size(); at += TransferBytes) {
                WriteText(handle, part.substr(at, TransferBytes));
                if (ErrorOccurred()) return false;
            }
        return true;
    }
    // The record width changed since the load: each record cut or
    // blank-filled to the new width.
    std::string piece;
    for (int32_t k = 0; k < Lines.Count(); ++k) {
        std::string_view record(Lines.At(k), static_cast<size_t>(Lines.Width()));
        piece.append(record.substr(0, static_cast<size_t>(r)));
        piece.append(static_cast<size_t>(std::max(0, r - Lines.Width())), ' ');
        if (piece.size() >= TransferBytes || k + 1 == Lines.Count()) {
            WriteText(handle, piece);
            if (ErrorOccurred()) return false;
            piece.clear();
        }
    }
    return true;
}

// Reads the open file straight into the records, and checks each piece's
// records while the piece is fresh in the cache (a check of the whole
// listing afterwards would read it all from memory once more), and gives
// the checked records to `watch` (may be empty) for the same reason. The last
// record read is left unchecked (it may turn out to be the file's last
// line, which is checked as such); `checked` counts the records checked,
// and `sound` is false with `fault` set at the first that is not a record.
// Returns the bytes read (fewer when the file ended early), or -1 when a
// read failed (the error kept).
int64_t ReadRecords(int handle, char* out, int64_t size, int r, int64_t& checked, bool& sound,
                    RecordFault& fault, const LoadWatch& watch) {
    int64_t got = 0;
    checked = 0;
    sound = true;
    while (got < size) {
        size_t want = static_cast<size_t>(std::min<int64_t>(size - got, TransferBytes));
        size_t n = ReadBytes(handle, out + got, want);
        if (ErrorOccurred()) return -1;
        got += static_cast<int64_t>(n);
        const int64_t whole = got / r - 1;
        if (sound && whole > checked) {
            sound = CheckRecords(out + checked * r, whole - checked, r, false, checked + 1, fault);
            if (sound && watch) watch(static_cast<int32_t>(checked + 1), out + checked * r, whole - checked, r);
            checked = whole;
        }
        if (n < want) break;
    }
    return got;
}

// The memory need worked out by the last ordinary-memory load.
int64_t LastNeed = 0;
// The watch of the next load, and the lines the last load gave its watch.
LoadWatch NextLoadWatch;
int32_t WatchedLines = 0;

// Refuses a load for want of memory; the listing held before stays
// unless `linesLost`.
StoreReport RefuseLoad(StoreReport report, bool linesLost) {
    report.refused = true;
    report.text = Msg(kNotEnoughAvailableMemory);
    SetFlag(LoadFailed, true);
    LoadLostLines = linesLost;
    return report;
}

StoreReport LoadOrdinaryCore() {
    StoreReport report;
    report.file = CurFile;
    LoadLostLines = false;
    const int r = RecordWidth();
    // The file is measured through the handle it is read from, and what it
    // was when measured is what a later write compares with: a listing
    // replaced or written by another program around the load is never
    // read at the old length, nor taken for the one that was read.
    int handle = OpenListingFile(CurFile);
    const FileIdentity opened = handle > 0 ? IdentityOfHandle(handle) : FileIdentity{};
    const int64_t size = handle > 0 && !ErrorOccurred() ? opened.size : -1;
    if (handle <= 0 || size < 0) {
        report.error = LastError() ? LastError() : DeviceIoError;
        // A file that opens but cannot be measured ends the load untold, as
        // before; one that cannot be opened is named.
        if (handle <= 0) report.text = CurFile + Msg(kCanNotOpened);
        if (handle > 0) CloseFile(handle);
        ForgetLines();
        return report;
    }
    // A listing is records of R bytes, one a line (its last may be short):
    // the file size gives the line count.
    int64_t count = size > 0 ? (size + r - 1) / r : 0;
    LastNeed = MemoryNeed(count);
    const int64_t available = FreeMemoryBytes() + (LoadedEstimate > 0 ? LoadedEstimate : 0);
    if (available < LastNeed || count > INT32_MAX) {
        CloseFile(handle);
        return RefuseLoad(report, false);
    }
    SetFlag(LoadFailed, false);
    LoadedEstimate = LastNeed;
    if (!Lines.Reset(static_cast<int32_t>(count), r)) {
        CloseFile(handle);
        ForgetLines();
        return RefuseLoad(report, true);
    }
    SortFields.clear();
    int64_t checked = 0;
    bool sound = true;
    RecordFault fault;
    const LoadWatch watch = std::move(NextLoadWatch);
    NextLoadWatch = nullptr;
    int64_t got = ReadRecords(handle, Lines.Records(), size, r, checked, sound, fault, watch);
    if (got < 0) {
        // Blank lines in place of a file that could not be read would be
        // written over it: nothing is loaded.
        report.error = LastError();
        report.text = ErrorNotice(report.error) + ".  " + CurFile + Msg(kNotLoaded);
        CloseFile(handle);
        ForgetLines();
        LoadLostLines = true;
        return report;
    }
    // A file that ended early while read holds the lines read; the rest of
    // its last record is blank like any short last line.
    const int64_t lines = (got + r - 1) / r;
    std::memset(Lines.Records() + got, ' ', static_cast<size_t>(lines * r - got));
    if (lines < count)
        Lines.Erase(static_cast<int32_t>(lines), static_cast<int32_t>(count - lines));
    if (!sound || !CheckRecords(Lines.Records() + checked * r, lines - checked, r, true,
                                checked + 1, fault)) {
        // Cut at fixed positions, these lines would come apart (and be
        // written back so): nothing is loaded, and the notice says which
        // line is not a record and what rewrites the file.
        report.text = RecordRefusal(CurFile, fault);
        CloseFile(handle);
        ForgetLines();
        LoadLostLines = true;
        return report;
    }
    if (lines > 0) MakeLastRecordWhole(Lines.At(static_cast<int32_t>(lines - 1)), r);
    // The watched records are all before the last line, which alone the
    // lines since may have changed.
    if (watch) WatchedLines = static_cast<int32_t>(checked);
    LoadedIdentity = opened;
    CloseFile(handle);
    SetFlag(FmsLoaded, true);
    return report;
}

// Loads through the expanded-memory store.
StoreReport LoadExpandedCore() {
    StoreReport report;
    report.file = CurFile;
    const LoadWatch watch = std::move(NextLoadWatch);
    NextLoadWatch = nullptr;
    int result = EmsLoad(watch);
    if (result == -2) {
        // The pages failed and are given back; told as fatal already.
        report.error = DeviceIoError;
        report.text = EmsLastFailure();
        SetFlag(LoadFailed, false);
        return report;
    }
    if (result > 0) {
        report.error = result;
        report.text = CurFile + Msg(kCanNotOpened);
    }
    if (result == EmsNotRecords) {
        // Nothing is loaded, as in ordinary memory; the pages stay held.
        report.text = RecordRefusal(CurFile, EmsLoadFault());
        SetFlag(LoadFailed, false);
        return report;
    }
    if (result < 0) {
        report.refused = true;
        report.text = Msg(kNotEnoughAvailableMemory);
    }
    SetFlag(LoadFailed, result < 0);
    if (result == 0) {
        LoadedIdentity = EmsLoadedFile();
        SortFields.clear();
        SetFlag(FmsLoaded, true);
        // The pages were shown whole, the last line made whole before.
        if (watch) WatchedLines = EmsLineCount();
    }
    return report;
}

// A header in line 1 holding "(name)" names the next listing of a chain,
// which becomes CurFile. The lines in memory are still those of the file
// just written, so a name of another listing that exists is not taken: the
// next write (Exit Save, Write File again) would replace that listing with
// these lines.
void TakeNameFromHeader() {
    if (FmsStore.Count() < 1) return;
    const std::string first(FmsStore.LineAt(1));
    if (first.empty() || first[0] != '\\') return;
    size_t open = first.find('(');
    if (open == std::string::npos) return;
    size_t close = first.find(')', open + 1);
    if (close == std::string::npos) return;
    std::string name(TrimBlanks(std::string_view(first).substr(open + 1, close - open - 1)));
    if (name.empty()) return;
    // Only a proper file name is taken: header text such as "(see below)"
    // must not become the file the next write goes to.
    if (!ValidFileName(name)) return;
    if (SameIgnoringCase(name, CurFile) || !FileExists(name)) {
        if (!SameIgnoringCase(name, CurFile)) LoadedIdentity = IdentityOf(name);
        CurFile = name;
    }
}

// Writes the lines through the open work file. Returns 0 or the file
// services' error number.
int WriteLines(int handle) {
    bool ok = EmsMode() ? EmsWrite(handle) : WriteOrdinaryLines(handle);
    return ok ? 0 : (LastError() ? LastError() : DeviceIoError);
}

} // namespace

// ---- FmsListing ----

int32_t FmsListing::Count() const {
    return EmsMode() ? EmsLineCount() : Lines.Count();
}

std::string_view FmsListing::LineAt(int32_t index) const {
    if (EmsMode()) return EmsLineAt(index);
    if (index < 1 || index > Lines.Count()) return BlankLine();
    return {Lines.At(index - 1), static_cast<size_t>(Lines.Width())};
}

std::string_view FmsListing::RecordAt(int32_t index) const {
    if (EmsMode() || index < 1 || index > Lines.Count()) return {};
    return {Lines.At(index - 1), static_cast<size_t>(Lines.Width())};
}

// A change to the lines makes a listing written by Write File unwritten
// again, so that EXit asks before the change is lost.
void FmsListing::SetLine(int32_t index, std::string_view text) {
    if (index < 1 || index > Count()) return;
    FmsLineText now, given;
    const std::string_view padded = PadLine(text, given);
    if (PadLine(LineAt(index), now) != padded) {
        SetFlag(FmsWritten, false);
        Changed = true;
    }
    if (EmsMode())
        EmsWriteText(index, padded);
    else
        Lines.Fill(Lines.At(index - 1), padded);
}

StoreReport InsertListingLines(int32_t position, const std::vector<std::string>& lines) {
    StoreReport report;
    report.file = CurFile;
    if (lines.empty()) return report;
    position = std::clamp<int32_t>(position, 1, FmsStore.Count() + 1);
    const int64_t total = static_cast<int64_t>(FmsStore.Count()) + static_cast<int64_t>(lines.size());
    if (total > INT32_MAX || (EmsMode() && !EmsHasRoomFor(total))) {
        report.refused = true;
        report.text = EmsMode() ? Msg(kNotEnoughFreePages) + Msg(kNothingInserted)
                                : ErrorText(DosErrOutOfMemory) + Msg(kNothingInserted);
        return report;
    }
    if (!(EmsMode() ? EmsInsertLines(position, lines) : Lines.Insert(position - 1, lines))) {
        // A failed map in expanded memory has been told already.
        report.refused = true;
        if (!EmsMode()) report.text = ErrorText(DosErrOutOfMemory) + Msg(kNothingInserted);
        return report;
    }
    SetFlag(FmsWritten, false);
    Changed = true;
    if (!SortFields.empty())
        SortFields.insert(SortFields.begin() + (position - 1), lines.size(), FmsSortWork{});
    return report;
}

void FmsListing::DeleteLines(int32_t position, int32_t extra) {
    int32_t count = Count();
    if (position < 1 || position > count || extra < 0) return;
    int32_t n = std::min<int64_t>(static_cast<int64_t>(extra) + 1, count - position + 1);
    if (EmsMode())
        EmsDelete(position, n - 1);
    else
        Lines.Erase(position - 1, n);
    SetFlag(FmsWritten, false);
    Changed = true;
    if (!SortFields.empty())
        SortFields.erase(SortFields.begin() + (position - 1),
                         SortFields.begin() + (position - 1 + n));
}

FmsSortWork& FmsListing::SortWork(int32_t index) {
    static FmsSortWork outside;
    if (index < 1 || index > Count()) {
        outside = FmsSortWork{};
        return outside;
    }
    if (SortFields.size() != static_cast<size_t>(Count())) SortFields.resize(Count());
    return SortFields[index - 1];
}

int64_t FmsListing::MemoryBytes() const {
    return Lines.MemoryBytes() + static_cast<int64_t>(SortFields.capacity() * sizeof(FmsSortWork));
}

// ---- EntryBuffer ----

void ClearEntryBuffer() {
    for (auto& s : EntryBuffer.slot)
        s.clear();
    EntryBuffer.count = 0;
    SetFlag(ExtLinesPending, false);
}

std::vector<std::string> EntryInsertLines() {
    std::vector<std::string> lines;
    if (Flag(ExtLinesPending))
        for (int s = EntrySlotCount - 1; s >= 1; --s)
            if (SlotCounts(EntryBuffer.slot[s])) lines.push_back(SlotLine(EntryBuffer.slot[s]));
    if (!TrimBlanksRight(EntryBuffer.slot[0]).empty())
        lines.push_back(SlotLine(EntryBuffer.slot[0]));
    return lines;
}

// The shunt file gets the whole entry or, when a write fails, is cut back
// to what it held before.
StoreReport ShuntEntryCore() {
    StoreReport report;
    if (!Flag(ShuntOn) || ShuntFile.empty()) return report;
    report.file = ShuntFile;
    if (!FileExists(ShuntFile) && !ErrorOccurred()) CreateFile(ShuntFile);
    int handle = ErrorOccurred() ? 0 : OpenListingFile(ShuntFile);
    if (handle <= 0) {
        report.error = LastError() ? LastError() : DeviceIoError;
        report.text = ErrorNotice(report.error) + ".  " + ShuntFile + Msg(kNotWritten);
        return report;
    }
    std::string text;
    for (int s = EntrySlotCount - 1; s >= 0; --s)
        if (SlotCounts(EntryBuffer.slot[s])) text += TrimBlanksRight(SlotLine(EntryBuffer.slot[s]));
    long long end = FileLength(handle);
    int error = LastError();
    if (error == 0) {
        SeekFile(handle, end);
        WriteText(handle, text);
        if (!ErrorOccurred()) FlushFile(handle);
        error = LastError();
        if (error != 0) TruncateFile(handle, end);
    }
    CloseFile(handle);
    if (error == 0) error = LastError();
    if (error != 0) {
        report.error = error;
        report.text = ErrorNotice(error) + ".  " + ShuntFile + Msg(kNotWritten);
    }
    return report;
}

std::vector<std::string> EntryAppendLines() {
    std::vector<std::string> lines;
    for (int s = EntrySlotCount - 1; s >= 0; --s)
        if (!TrimBlanksRight(EntryBuffer.slot[s]).empty())
            lines.push_back(SlotLine(EntryBuffer.slot[s]));
    return lines;
}

// ---- Load, write, unload ----

int64_t MemoryNeed(int64_t count) {
    return count * BytesPerLineEstimate + FixedMemoryEstimate;
}
int64_t LoadedMemoryEstimate() {
    return LoadedEstimate;
}

StoreReport LoadListingCore() {
    SetFlag(FmsLoaded, false);
    WatchedLines = 0;
    ChangeTold = false;
    StoreReport report = EmsMode() ? LoadExpandedCore() : LoadOrdinaryCore();
    NextLoadWatch = nullptr;
    if (Flag(FmsLoaded) && !Flag(LoadFailed)) Changed = false;
    return report;
}

void WatchNextLoad(LoadWatch watch) {
    NextLoadWatch = std::move(watch);
}

int32_t LastLoadWatchedLines() {
    return WatchedLines;
}

int64_t LastLoadNeed() {
    return LastNeed;
}

bool LastLoadLostLines() {
    return LoadLostLines;
}

bool ListingChanged() {
    return Changed;
}

std::string BackupName(const std::string& listing, const std::string& extension) {
    size_t nameStart = listing.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = listing.find('.', nameStart);
    std::string stem = dot == std::string::npos ? listing : listing.substr(0, dot);
    return stem + "." + extension;
}

std::string ListingBackupName() {
    return ManagerConfig.AutoBackup ? BackupName(CurFile, ManagerConfig.BackupExt) : "";
}

namespace {

// The write protocol once the lock is held and the listing found as it was
// read: the work file beside the listing, the lines through `write` (0 or
// the error), then the backup's second name, the rename and the flushes.
// The error, or 0; `report` tells it in the store's texts.
int WriteThroughWork(FileReplace& replace, const std::function<int(int)>& write,
                     StoreReport& report) {
    int error = 0;
    if (int handle = replace.CreateWork(WorkFileName(CurFile)); handle <= 0)
        error = replace.Error();
    else if ((error = write(handle)) == 0 && !replace.Commit(ListingBackupName()))
        error = replace.Error();
    report.written = replace.Replaced();
    if (error != 0) {
        report.error = error;
        report.text = ErrorNotice(error) + ".  " + CurFile +
                      (!replace.Replaced()     ? Msg(kNotWritten)
                       : !replace.BackupMade() ? BackupNotMadeText
                                               : NotYetSafeText);
    }
    return error;
}

} // namespace

StoreReport WriteListingCore(bool overwriteChanged) {
    StoreReport report;
    report.file = CurFile;
    FileReplace replace;
    int error = 0;
    if (!replace.Lock(CurFile, ListingBackupName())) {
        error = replace.Error();
        report.error = error;
        report.text = ErrorNotice(error) + ".  " + CurFile + Msg(kNotWritten);
        return report;
    }
    if (!(replace.Found() == LoadedIdentity) &&
        (!overwriteChanged || (ChangeTold && !(replace.Found() == ToldIdentity)))) {
        report.changedOnDisk = true;
        report.text = CurFile + Msg(kNotWritten);
        ChangeTold = true;
        ToldIdentity = replace.Found();
        return report;
    }
    ChangeTold = false;
    error = WriteThroughWork(replace, WriteLines, report);
    if (replace.Replaced()) {
        // The lines are on the disk even when the backup or the directory
        // sync failed after the rename; that is told, not taken as unwritten.
        Changed = false;
        LoadedIdentity = replace.Written();
    }
    if (error == 0 && !EmsMode()) TakeNameFromHeader();
    return report;
}

StoreReport WriteListingBytesCore(FileReplace& replace, const FileIdentity& read,
                                  std::string_view bytes) {
    StoreReport report;
    report.file = CurFile;
    // The lock keeps cooperating programs out; one that writes without it
    // (the board with FileSharing off) is caught by the name's identity.
    const FileIdentity now = IdentityOf(CurFile);
    if (!(replace.Found() == read) || !(now == read)) {
        report.changedOnDisk = true;
        report.text = CurFile + Msg(kNotWritten);
        return report;
    }
    WriteThroughWork(
        replace,
        [bytes](int handle) {
            for (size_t at = 0; at < bytes.size(); at += TransferBytes) {
                WriteText(handle, bytes.substr(at, TransferBytes));
                if (ErrorOccurred()) return LastError();
            }
            return 0;
        },
        report);
    return report;
}

StoreReport WriteListingCopyCore(const std::string& name) {
    StoreReport report;
    report.file = name;
    FileReplace replace;
    int error = 0;
    if (!replace.Lock(name)) {
        error = replace.Error();
    } else if (int handle = replace.CreateWork(name + "$"); handle <= 0) {
        error = replace.Error();
    } else if ((error = WriteLines(handle)) == 0 && !replace.Commit("")) {
        error = replace.Error();
    }
    report.written = replace.Replaced();
    if (error != 0) {
        report.error = error;
        report.text = ErrorNotice(error) + ".  " + name + Msg(kNotWritten);
    }
    return report;
}

void UnloadListing() {
    if (EmsMode())
        EmsClear();
    else
        ForgetLines();
    SortFields.clear();
    SortFields.shrink_to_fit();
    SetFlag(FmsLoaded, false);
    Changed = false;
}

