// The loaded listing in ordinary memory, the EntryBuffer, and the load,
// write, unload and new-listing flows.
//
// Listing file: fixed records of R = DescLength + 38 bytes (the line's
// text and CR LF), one per line, no header. The loader cuts the file at
// fixed positions without looking for line ends.
//
// In ordinary memory the lines are one contiguous buffer of 84-byte
// records with a gap (a gap buffer): inserting or deleting at the gap is a
// copy of the new lines only, and moving the gap costs one block move of
// the lines between, so a key in the editor costs the same at any size and
// the memory stays close to the file's size.
#include "fms/listing_store.h"

#include "console/app_state.h"
#include "console/file_replace.h"
#include "console/file_services.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "platform/fault_seam.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

FmsListing FmsStore;
EntryBufferData EntryBuffer;

namespace {

// The lines were changed since they were loaded or last written.
bool Changed = false;
// The last ordinary-memory load gave up after the old lines were released.
bool LoadLostLines = false;

constexpr int BlockRecords = 200;
// Blocks of 200 records are handed to the disk 32 at a time (about half a
// megabyte): the host's file system takes one large transfer at a fraction
// of the cost of 32 small ones.
constexpr int BlocksPerTransfer = 32;
constexpr int64_t BytesPerLineEstimate = 128;
constexpr int64_t FixedMemoryEstimate = 12560;
constexpr int CountBufferBytes = 1 << 20;

// ---- Ordinary-memory lines: a gap buffer of 84-byte records ----

class GapLines {
  public:
    int32_t Count() const { return count_; }

    const char* At(int32_t i) const { return Slot(i < gapStart_ ? i : i + GapLength()); }
    char* At(int32_t i) { return Slot(i < gapStart_ ? i : i + GapLength()); }

    // Makes room for `count` records with a small gap at the end; their
    // texts are left for the caller to fill.
    // A buffer already held is used again when it fits without holding
    // much more than the listing needs.
    bool Reset(int32_t count) {
        int64_t capacity = static_cast<int64_t>(count) + std::max<int64_t>(64, count / 16);
        if (!buffer_ || capacity_ < capacity || capacity_ > capacity + capacity / 4) {
            Clear(); // the old lines go first, so that both are never held at once
            std::unique_ptr<char[]> buffer;
            if (!FaultAllocationFails()) buffer.reset(new (std::nothrow) char[capacity * FmsTextWidth]);
            if (!buffer) return false;
            buffer_ = std::move(buffer);
            capacity_ = capacity;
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
    }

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

    static void Fill(char* record, std::string_view text) {
        size_t n = std::min<size_t>(text.size(), FmsTextWidth);
        std::memcpy(record, text.data(), n);
        std::memset(record + n, ' ', FmsTextWidth - n);
    }

    int64_t MemoryBytes() const { return capacity_ * FmsTextWidth; }

  private:
    int64_t GapLength() const { return capacity_ - count_; }
    char* Slot(int64_t physical) const { return buffer_.get() + physical * FmsTextWidth; }

    void MoveGap(int32_t at) {
        int64_t gap = GapLength();
        if (at < gapStart_) {
            std::memmove(Slot(at + gap), Slot(at),
                         static_cast<size_t>(gapStart_ - at) * FmsTextWidth);
        } else if (at > gapStart_) {
            std::memmove(Slot(gapStart_), Slot(gapStart_ + gap),
                         static_cast<size_t>(at - gapStart_) * FmsTextWidth);
        }
        gapStart_ = at;
    }

    bool EnsureGap(int32_t n) {
        if (GapLength() >= n) return true;
        int64_t capacity = count_ + static_cast<int64_t>(n) + std::max<int64_t>(1024, count_ / 8);
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity * FmsTextWidth]);
        if (!buffer) return false;
        size_t before = static_cast<size_t>(gapStart_) * FmsTextWidth;
        size_t after = static_cast<size_t>(count_ - gapStart_) * FmsTextWidth;
        if (before) std::memcpy(buffer.get(), buffer_.get(), before);
        if (after)
            std::memcpy(buffer.get() + (capacity - (count_ - gapStart_)) * FmsTextWidth,
                        Slot(gapStart_ + GapLength()), after);
        buffer_ = std::move(buffer);
        capacity_ = capacity;
        return true;
    }

    std::unique_ptr<char[]> buffer_;
    int64_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t gapStart_ = 0;
};

GapLines Lines;
// The sort's work fields, one per line once the sort asks for them; empty
// otherwise, so that a listing costs no memory for them.
std::vector<FmsSortWork> SortFields;
int64_t LoadedEstimate = 0;
// What CurFile's name held when the lines were loaded or last written: a
// write over anything else asks first.
FileIdentity LoadedIdentity;

constexpr int DeviceIoError = 57;
// What the write tells, after the listing's name.
constexpr const char* ChangedOnDiskText = " Changed on Disk Since Loaded.  Y Writes Over It";
constexpr const char* NotWrittenText = " Not Written";
constexpr const char* BackupNotMadeText = " Written, Backup Not Made";
constexpr const char* NotYetSafeText = " Written, Not Yet Safe on Disk";

bool EmsMode() {
    return Flag(EmsStoreInUse);
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

size_t LengthWithoutLeadingBlanks(std::string_view s) {
    size_t lead = s.find_first_not_of(' ');
    return lead == std::string_view::npos ? 0 : s.size() - lead;
}

// A slot counts for an insert or the shunt file when its text, leading
// blanks removed, is longer than 3 characters.
bool SlotCounts(const std::string& slot) {
    return LengthWithoutLeadingBlanks(TrimRight(slot)) > 3;
}

// The line text as a stored slot: trailing blanks removed, and a line end
// added when the slot was given without one, so that every line written
// to a file ends its record.
std::string SlotLine(const std::string& slot) {
    std::string_view t = TrimRight(slot);
    std::string line(t);
    if (t.size() < 2 || t.substr(t.size() - 2) != "\r\n")
        line = WithLineEnd(t, ManagerConfig.DescLength);
    return line;
}

// A box as wide as its text, wrapped when the text is wider than the screen.
void ShowBox(const std::string& text, int row) {
    MessageBox(text, std::clamp(static_cast<int>(text.size()), 1, ScreenCols - 4), row);
}
void CloseBox() {
    MessageBox("", 0, 0);
}

void TellAndWait(const std::string& text) {
    ShowBox(text, 10);
    WaitKey();
    CloseBox();
}

// "Error 61 occurred - Disk is full" for the file services' last error.
std::string ErrorLine(int number) {
    return "Error " + std::to_string(number) + " occurred - " + ErrorText(number);
}

int OpenListingFile(const std::string& name) {
    return ManagerConfig.FileSharing ? OpenShared(name) : OpenFile(name);
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The work file a listing is written to before it replaces the listing:
// beside it, named after it with the extension "$$$".
std::string WorkFileName(const std::string& listing) {
    std::string name = BackupName(listing, "$$$");
    return SameName(name, listing) ? listing + "$" : name;
}

// The records of lines first .. first + count - 1 (1-based) put into
// `out` at R bytes each: the text without trailing blanks, blank-filled.
void FillBlock(char* out, int32_t first, int32_t count, int r) {
    std::memset(out, ' ', static_cast<size_t>(count) * r);
    for (int32_t k = 0; k < count; ++k) {
        std::string_view text(Lines.At(first - 1 + k), FmsTextWidth);
        text = TrimRight(text.substr(0, r));
        std::memcpy(out + static_cast<size_t>(k) * r, text.data(), text.size());
    }
}

// The records of `out` (R bytes each) made the texts of lines first ..
// first + count - 1, blank-padded to 84.
void TakeBlock(const char* in, int32_t first, int32_t count, int r) {
    for (int32_t k = 0; k < count; ++k) {
        char* record = Lines.At(first - 1 + k);
        std::memcpy(record, in + static_cast<size_t>(k) * r, r);
        std::memset(record + r, ' ', FmsTextWidth - r);
    }
}

// Records a transfer takes: 32 blocks, or the whole of a smaller listing
// (a small listing does not take half a megabyte for its buffer).
int32_t TransferRecords(int32_t count) {
    return std::clamp<int32_t>(count, 1, BlockRecords * BlocksPerTransfer);
}

// Writes the ordinary-memory lines to the open file in blocks of 200.
bool WriteOrdinaryLines(int handle) {
    const int r = RecordWidth();
    const int32_t count = Lines.Count();
    const int32_t perTransfer = TransferRecords(count);
    std::vector<char> buffer(static_cast<size_t>(perTransfer) * r);
    for (int32_t start = 1; start <= count; start += perTransfer) {
        int32_t n = std::min<int32_t>(perTransfer, count - start + 1);
        for (int32_t b = 0; b < n; b += BlockRecords)
            FillBlock(buffer.data() + static_cast<size_t>(b) * r, start + b,
                      std::min<int32_t>(BlockRecords, n - b), r);
        WriteText(handle, std::string_view(buffer.data(), static_cast<size_t>(n) * r));
        if (ErrorOccurred()) return false;
    }
    return true;
}

// Reads `count` records of the open file into the lines, 200 at a time.
// A short read leaves the records it did not reach blank.
void ReadOrdinaryLines(int handle, int32_t count) {
    const int r = RecordWidth();
    const int32_t perTransfer = TransferRecords(count);
    std::vector<char> buffer(static_cast<size_t>(perTransfer) * r);
    for (int32_t start = 1; start <= count; start += perTransfer) {
        int32_t n = std::min<int32_t>(perTransfer, count - start + 1);
        size_t bytes = static_cast<size_t>(n) * r;
        std::memset(buffer.data(), ' ', bytes);
        ReadBlock(handle, buffer.data(), bytes);
        for (int32_t b = 0; b < n; b += BlockRecords)
            TakeBlock(buffer.data() + static_cast<size_t>(b) * r, start + b,
                      std::min<int32_t>(BlockRecords, n - b), r);
    }
}

// True when the last byte that is not a LF is a blank and the last one that
// is neither a LF nor a blank is a CR: CountLines counted the blanks, the
// padding of the last record, as a line of their own.
bool TailIsPadding(const std::string& name, int64_t size) {
    int handle = OpenFile(name);
    if (handle <= 0) return false;
    constexpr int64_t Chunk = 4096;
    std::string piece;
    bool nonLfSeen = false, blankSeen = false, padding = false, decided = false;
    for (int64_t end = size; end > 0 && !decided;) {
        const int64_t start = std::max<int64_t>(0, end - Chunk);
        piece.assign(static_cast<size_t>(end - start), '\0');
        SeekFile(handle, start);
        ReadBlock(handle, piece.data(), piece.size());
        if (ErrorOccurred()) break;
        for (size_t i = piece.size(); i > 0 && !decided; --i) {
            const char c = piece[i - 1];
            if (c == '\n') continue;
            if (!nonLfSeen) blankSeen = c == ' ';
            nonLfSeen = true;
            if (c == ' ') continue;
            decided = true;
            padding = c == '\r';
        }
        end = start;
    }
    CloseFile(handle);
    return padding && blankSeen;
}

// The number of lines a file holds: its CR count (a last line without CR
// counted), or more when its bytes reach beyond that many records (lines
// longer than a record, or ended by LF alone), so that no byte of the file
// is left out of the store and lost when it is written back.
// Blanks after the last line end are the padding of the last record (a
// line shorter than its record, written back blank-filled), not a line of
// their own.
int64_t ListingLines(const std::string& name) {
    // Pieces of any size count the same; a small file takes a small buffer.
    const int64_t size = FileSize(name);
    if (size < 0) return -1;
    const int buffer = static_cast<int>(std::clamp<int64_t>(size, 4096, CountBufferBytes));
    int64_t lines = CountRecordEnds(name, buffer);
    if (lines < 0) return -1;
    if (lines > 0 && TailIsPadding(name, size)) --lines;
    int r = RecordWidth();
    if (size > 0) lines = std::max<int64_t>(lines, (size + r - 1) / r);
    return lines;
}

void ShowMemoryNeed(int64_t need) {
    std::string text = " ";
    text += std::to_string(need);
    text += Msg(106);
    PutText(text, 25, 36, Attr.Normal);
}

void LoadOrdinary() {
    LoadLostLines = false;
    int64_t count = ListingLines(CurFile);
    int64_t need = MemoryNeed(std::max<int64_t>(count, 0));
    ShowMemoryNeed(need);
    int64_t available = FreeMemoryBytes() + (LoadedEstimate > 0 ? LoadedEstimate : 0);
    if (available < need || count > INT32_MAX) {
        TellAndWait(Msg(162));
        SetFlag(LoadFailed, true);
        return;
    }
    SetFlag(LoadFailed, false);
    LoadedEstimate = need;

    int handle = OpenConfigured(CurFile);
    if (handle <= 0 || count < 0) {
        if (handle > 0) CloseFile(handle);
        Lines.Clear();
        return;
    }
    ShowBox(Msg(107), 10);
    if (!Lines.Reset(static_cast<int32_t>(count))) {
        CloseFile(handle);
        CloseBox();
        TellAndWait(Msg(162));
        SetFlag(LoadFailed, true);
        LoadLostLines = true;
        return;
    }
    SortFields.clear();
    ReadOrdinaryLines(handle, static_cast<int32_t>(count));
    LoadedIdentity = IdentityOfHandle(handle);
    CloseFile(handle);
    SetFlag(FmsLoaded, true);
    CloseBox();
}

// Loads through the expanded-memory store, inside the "Loading" box;
// tells why when it cannot. True when loaded.
bool LoadExpanded() {
    ShowBox(Msg(107), 10);
    int result = EmsLoad();
    CloseBox();
    if (result > 0) TellAndWait(CurFile + Msg(163));
    if (result < 0) TellAndWait(Msg(162));
    SetFlag(LoadFailed, result < 0);
    if (result == 0) {
        LoadedIdentity = IdentityOf(CurFile);
        SortFields.clear();
        SetFlag(FmsLoaded, true);
    }
    return result == 0;
}

// A header in line 1 holding "(name)" names the next listing of a chain,
// which becomes CurFile. The lines in memory are still those of the file
// just written, so a name of another listing that exists is not taken: the
// next write (Exit Save, Write File again) would replace that listing with
// these lines.
void TakeNameFromHeader() {
    if (FmsStore.Count() < 1) return;
    std::string first = FmsStore.LineAt(1);
    if (first.empty() || first[0] != '\\') return;
    size_t open = first.find('(');
    if (open == std::string::npos) return;
    size_t close = first.find(')', open + 1);
    if (close == std::string::npos) return;
    std::string name = first.substr(open + 1, close - open - 1);
    size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
    if (a == std::string::npos) return;
    name = name.substr(a, b - a + 1);
    // Only a proper file name is taken: header text such as "(see below)"
    // must not become the file the next write goes to.
    if (!ValidFileName(name)) return;
    if (SameName(name, CurFile) || !FileExists(name)) {
        if (!SameName(name, CurFile)) LoadedIdentity = IdentityOf(name);
        CurFile = name;
    }
}

// Writes the lines through the open work file. Returns 0 or the file
// services' error number.
int WriteLines(int handle) {
    bool ok = EmsMode() ? EmsWrite(handle) : WriteOrdinaryLines(handle);
    return ok ? 0 : (LastError() ? LastError() : DeviceIoError);
}

// Asks before writing over a listing that changed on disk since it was
// loaded or last written; only Y writes, and only a key typed after the
// question was shown.
bool ConfirmOverwrite() {
    CloseBox();
    ShowBox(CurFile + ChangedOnDiskText, 10);
    int key = WaitKey();
    CloseBox();
    ShowBox(Msg(116), 14);
    return key == 'Y' || key == 'y';
}

} // namespace

// ---- FmsListing ----

int32_t FmsListing::Count() const {
    return EmsMode() ? EmsLineCount() : Lines.Count();
}

std::string FmsListing::LineAt(int32_t index) const {
    if (EmsMode()) return EmsLineAt(index);
    if (index < 1 || index > Lines.Count()) return std::string(FmsTextWidth, ' ');
    return std::string(Lines.At(index - 1), FmsTextWidth);
}

// A change to the lines makes a listing written by Write File unwritten
// again, so that EXit asks before the change is lost.
void FmsListing::SetLine(int32_t index, std::string_view text) {
    if (index < 1 || index > Count()) return;
    std::string padded = PadLine(text);
    if (LineAt(index) != padded) {
        SetFlag(FmsWritten, false);
        Changed = true;
    }
    if (EmsMode())
        EmsWriteText(index, padded);
    else
        GapLines::Fill(Lines.At(index - 1), padded);
}

bool FmsListing::InsertLine(int32_t position, std::string_view text) {
    return InsertLines(position, {std::string(text)});
}

bool FmsListing::AppendLine(std::string_view text) {
    return InsertLine(Count() + 1, text);
}

bool FmsListing::InsertLines(int32_t position, const std::vector<std::string>& lines) {
    if (lines.empty()) return true;
    position = std::clamp<int32_t>(position, 1, Count() + 1);
    if (static_cast<int64_t>(Count()) + static_cast<int64_t>(lines.size()) > INT32_MAX)
        return false;
    bool ok = EmsMode() ? EmsInsertLines(position, lines) : Lines.Insert(position - 1, lines);
    if (!ok && !EmsMode())
        TellAndWait(ErrorText(7) + ".  Nothing Inserted"); // the pages tell their own
    if (ok) {
        SetFlag(FmsWritten, false);
        Changed = true;
    }
    if (ok && !SortFields.empty())
        SortFields.insert(SortFields.begin() + (position - 1), lines.size(), FmsSortWork{});
    return ok;
}

bool FmsListing::InsertEntry(int32_t position) {
    bool ok = InsertLines(position, EntryInsertLines());
    if (!ok) return false;
    ShuntEntryBuffer();
    ClearEntryBuffer();
    return true;
}

bool FmsListing::AppendEntry() {
    ShowBox(Msg(22), 10);
    std::vector<std::string> lines;
    for (int s = EntrySlotCount - 1; s >= 0; --s)
        if (!TrimRight(EntryBuffer.slot[s]).empty()) lines.push_back(SlotLine(EntryBuffer.slot[s]));
    bool ok = InsertLines(Count() + 1, lines);
    if (ok) ShuntEntryBuffer();
    Pause(18);
    CloseBox();
    if (ok) ClearEntryBuffer();
    return ok;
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
    if (!TrimRight(EntryBuffer.slot[0]).empty()) lines.push_back(SlotLine(EntryBuffer.slot[0]));
    return lines;
}

// The shunt file gets the whole entry or, when a write fails, is cut back
// to what it held before, and the failure is told.
bool ShuntEntryBuffer() {
    if (!Flag(ShuntOn) || ShuntFile.empty()) return true;
    if (!FileExists(ShuntFile) && !ErrorOccurred()) CreateFile(ShuntFile);
    int handle = ErrorOccurred() ? 0 : OpenListingFile(ShuntFile);
    if (handle <= 0) {
        TellAndWait(ErrorLine(LastError() ? LastError() : DeviceIoError) + ".  " + ShuntFile + NotWrittenText);
        return false;
    }
    std::string text;
    for (int s = EntrySlotCount - 1; s >= 0; --s)
        if (SlotCounts(EntryBuffer.slot[s])) text += TrimRight(SlotLine(EntryBuffer.slot[s]));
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
    if (error != 0) TellAndWait(ErrorLine(error) + ".  " + ShuntFile + NotWrittenText);
    return error == 0;
}

// ---- Load, write, unload ----

int64_t MemoryNeed(int64_t count) {
    return count * BytesPerLineEstimate + FixedMemoryEstimate;
}
int64_t LoadedMemoryEstimate() {
    return LoadedEstimate;
}

void LoadListing() {
    SetFlag(FmsLoaded, false);
    if (EmsMode())
        LoadExpanded();
    else
        LoadOrdinary();
    if (Flag(FmsLoaded) && !Flag(LoadFailed)) Changed = false;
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

bool WriteListing() {
    ShowBox(Msg(116), 14);
    FileReplace replace;
    int error = 0;
    if (!replace.Lock(CurFile)) {
        error = replace.Error();
    } else if (!(replace.Found() == LoadedIdentity) && !ConfirmOverwrite()) {
        CloseBox();
        TellAndWait(CurFile + NotWrittenText);
        return false;
    } else if (int handle = replace.CreateWork(WorkFileName(CurFile)); handle <= 0) {
        error = replace.Error();
    } else if ((error = WriteLines(handle)) == 0 &&
               !replace.Commit(ManagerConfig.AutoBackup ? BackupName(CurFile, ManagerConfig.BackupExt) : "")) {
        error = replace.Error();
    }
    CloseBox();
    if (replace.Replaced()) {
        // The lines are on the disk even when the backup or the directory
        // sync failed after the rename; that is told, not taken as unwritten.
        Changed = false;
        LoadedIdentity = replace.Written();
    }
    if (error != 0) {
        TellAndWait(ErrorLine(error) + ".  " + CurFile +
                    (!replace.Replaced()     ? NotWrittenText
                     : !replace.BackupMade() ? BackupNotMadeText
                                             : NotYetSafeText));
        return replace.Replaced();
    }
    if (!EmsMode()) TakeNameFromHeader();
    return true;
}

void UnloadListing() {
    if (EmsMode())
        EmsClear();
    else
        Lines.Clear();
    SortFields.clear();
    SortFields.shrink_to_fit();
    SetFlag(FmsLoaded, false);
    Changed = false;
}

void NewListing() {
    std::string remembered = CurFile;
    bool wasLoaded = Flag(FmsLoaded);
    ShowBox(Msg(110), 10);
    std::string name = CurFile;
    int key = 0;
    SetFlag(CreateModePrompt, false);
    FileNamePrompt(name, 25, 10, 36, key);
    if (key == 27) {
        CloseBox();
        Pause(18);
        return;
    }
    CurFile = name;
    CloseBox();

    bool loaded;
    if (EmsMode()) {
        SavedBlock rows = SaveRect(4, 1, 21, ScreenCols);
        EmsRelease();
        if (EmsSetup() <= 0) {
            TellAndWait(Msg(283));
            RestoreRect(4, 1, 21, ScreenCols, rows);
            SetFlag(FmsLoaded, false);
            return;
        }
        SetFlag(FmsLoaded, false);
        loaded = LoadExpanded();
        if (loaded) Changed = false;
        Pause(18);
        RestoreRect(4, 1, 21, ScreenCols, rows);
    } else {
        LoadListing();
        if (Flag(LoadFailed) && LoadLostLines) {
            // The buffer could not be had after the old lines were let go:
            // nothing is loaded, so nothing empty can be written over a file.
            CurFile = remembered;
            loaded = false;
        } else if (Flag(LoadFailed)) {
            // The previous listing is named only when one stays loaded.
            TellAndWait(wasLoaded ? CurFile + " Not Loaded " + remembered + " Remains in Memory"
                                  : CurFile + " Not Loaded");
            CurFile = remembered;
            loaded = wasLoaded; // the previous listing stays as it was
        } else {
            loaded = Flag(FmsLoaded);
            if (loaded) TellAndWait(CurFile + " Loaded");
        }
    }
    SetFlag(FmsWritten, false);
    SetFlag(FmsLoaded, loaded);
}

