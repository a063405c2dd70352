// File services over the DOS view of the host (platform/dos_fs.h): the
// program-wide last error, directory records, lines, records, stamps,
// name checks and error texts.

#include "console/file_services.h"

#include "platform/text_basics.h"

#include "console/app_state.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "platform/dos_fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace {

int g_lastError = 0;

// Starts an operation: the last error is cleared.
void Begin() { g_lastError = 0; }

// Records err (0 keeps the cleared state); true when it is a failure.
bool Failed(int err) {
    if (err) g_lastError = err;
    return err != 0;
}

struct ErrorTextEntry {
    int number;
    const char* text;
};

constexpr ErrorTextEntry kErrorTexts[] = {
    {7, "Out of memory"},
    {14, "Out of string space"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file number"},
    {53, "File not found"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk is full"},
    {62, "Input past end"},
    {64, "Bad filename"},
    {67, "Directory is full"},
    {68, "Device unavailable"},
    {70, "Write protect violation"},
    {71, "Drive not ready"},
    {72, "Disk media error"},
    {73, "Network not installed"},
    {74, "Rename across disks"},
    {75, "Access denied"},
    {76, "Path not found"},
    {77, "Invalid drive spec"},
    {78, "Too many handles"},
    {79, "Bad FAT image"},
    {80, "Invalid time data"},
    {81, "Invalid date data"},
    {82, "Invalid parameter"},
    {83, "Buffer too small"},
    {84, "Current directory renamed"},
    {85, "Locking conflict"},
    {86, "Sharing conflict"},
    {87, "Read-only conflict"},
    {100, "Insufficient number of elements"},
};

// ---- The " Can Not be Opened" box ----

// Shows name + " Can Not be Opened" in a one-line box at row 10 (wrapped
// when the name is too long for one line), waits for a key and closes it.
void ShowCannotOpen(const std::string& name) {
    const std::string text = name + Msg(kCanNotOpened);
    NoticeAndWait(text, 10);
}

// ---- Directory records ----

void PutField(DirRecord& rec, int at, int width, std::string_view text) {
    for (int i = 0; i < width; ++i)
        rec[static_cast<std::size_t>(at + i)] =
            static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : ' ';
}

DirRecord MakeDirRecord(const DosDirEntry& e) {
    DirRecord rec;
    rec.fill(' ');
    std::size_t dot = e.name.find('.');
    PutField(rec, 0, 8, std::string_view(e.name).substr(0, dot));
    PutField(rec, 8, 3,
             dot == std::string::npos ? std::string_view() : std::string_view(e.name).substr(dot + 1));
    // The record holds 32 bits: a larger file shows as 0xFFFFFFFF.
    const uint32_t size = e.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(e.size);
    for (int i = 0; i < 4; ++i) rec[static_cast<std::size_t>(11 + i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    char date[16];
    std::snprintf(date, sizeof date, "%2d-%02d-%02d", e.written.month % 100, e.written.day % 100,
                  e.written.year % 100);
    PutField(rec, 15, 8, date);
    const int hour = e.written.hour % 12 == 0 ? 12 : e.written.hour % 12;
    char time[16];
    std::snprintf(time, sizeof time, "%2d:%02d%c", hour, e.written.minute % 100,
                  e.written.hour < 12 ? 'a' : 'p');
    PutField(rec, 23, 6, time);
    rec[29] = static_cast<char>(e.attributes);
    return rec;
}

// The files (not directories) matching fileSpec; records the error of a failed
// search.
bool FindFiles(const std::string& fileSpec, std::vector<DosDirEntry>& found) {
    return !Failed(DosFindFiles(fileSpec, DosAttrAnyFile, found));
}

std::string PaddedName(const std::string& name) {
    std::string s = name.substr(0, 12);
    s.resize(12, ' ');
    return s;
}

// ---- Stamps ----

// Splits text at any of seps into numbers of 1-4 digits; false when a
// field is empty or not a number.
bool SplitNumbers(std::string_view text, std::string_view seps, std::vector<int>& values,
                  std::vector<int>* widths = nullptr) {
    values.clear();
    std::size_t at = 0;
    while (true) {
        std::size_t end = text.find_first_of(seps, at);
        std::string_view field =
            TrimBlanks(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (field.empty() || field.size() > 4) return false;
        int v = 0;
        for (char c : field) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        values.push_back(v);
        if (widths) widths->push_back(static_cast<int>(field.size()));
        if (end == std::string_view::npos) return true;
        at = end + 1;
    }
}

int ParseTime(std::string_view text, DosDateTime& stamp) {
    if (text == "*") {
        DosDateTime now = DosNow();
        stamp.hour = now.hour;
        stamp.minute = now.minute;
        stamp.second = now.second & ~1;
        return DosOk;
    }
    std::vector<int> v;
    if (!SplitNumbers(text, ":.", v) || v.size() > 3) return DosErrInvalidTime;
    v.resize(3, 0);
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return DosErrInvalidTime;
    stamp.hour = v[0];
    stamp.minute = v[1];
    stamp.second = v[2] & ~1;
    return DosOk;
}

int MonthLength(int month, int year) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && year % 4 == 0 ? 29 : days[month - 1];
}

int ParseDate(std::string_view text, DosDateTime& stamp) {
    if (text == "*") {
        DosDateTime now = DosNow();
        stamp.year = now.year;
        stamp.month = now.month;
        stamp.day = now.day;
        return DosOk;
    }
    std::vector<int> v, widths;
    if (!SplitNumbers(text, "/-.", v, &widths) || v.size() != 3) return DosErrInvalidDate;
    int year = v[2];
    if (widths[2] == 2)
        year += year >= 80 ? 1900 : 2000; // two-digit years of 1980-2079
    else if (widths[2] != 4 || year < 1980 || year > 2099)
        return DosErrInvalidDate;
    if (v[0] < 1 || v[0] > 12 || v[1] < 1 || v[1] > MonthLength(v[0], year))
        return DosErrInvalidDate;
    stamp.year = year;
    stamp.month = v[0];
    stamp.day = v[1];
    return DosOk;
}

// ---- Lines ----

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = 26;

// ReadLine reads ahead: a piece of the file, at least ReadAheadBytes long,
// is kept per handle and lines are served from it, so that a line costs no
// system call. A handle's piece is dropped when it seeks, writes or closes;
// ReadLine moves the handle's position exactly as a read of the line would.
constexpr std::size_t ReadAheadBytes = 64 * 1024;

struct ReadAhead {
    long long start = 0; // file position of bytes[0]
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, room = 0;
    bool atEnd = false;            // the bytes reach the end of the file
    uint64_t device = 0, file = 0; // the file they came from
    long long textAt = -1;         // a position known to hold a byte that is not a LF
};

std::unordered_map<int, ReadAhead> g_readAhead;
// The piece last used, so that a run of lines from one file finds it at once.
int g_lastReadHandle = 0;
ReadAhead* g_lastRead = nullptr;

ReadAhead& PieceOf(int handle) {
    if (handle != g_lastReadHandle || !g_lastRead) {
        g_lastRead = &g_readAhead[handle];
        g_lastReadHandle = handle;
    }
    return *g_lastRead;
}

void DropReadAhead(int handle) {
    if (handle == g_lastReadHandle) g_lastRead = nullptr;
    g_readAhead.erase(handle);
}

// Before a write through `handle`: the pieces of every handle on the same
// file go, so that no reader serves bytes the write replaces.
void DropReadAheadOfFile(int handle) {
    DropReadAhead(handle);
    if (g_readAhead.empty()) return;
    uint64_t device = 0, file = 0;
    if (DosFileIdentity(handle, device, file) != DosOk) return;
    for (auto it = g_readAhead.begin(); it != g_readAhead.end();) {
        if (it->second.device == device && it->second.file == file) {
            if (it->first == g_lastReadHandle) g_lastRead = nullptr;
            it = g_readAhead.erase(it);
        } else {
            ++it;
        }
    }
}

// The `count` bytes of the file from `position` (fewer at its end), from
// the handle's piece or from a new piece read there.
bool ReadAt(int handle, long long position, std::string_view& out, std::size_t count) {
    ReadAhead& ra = PieceOf(handle);
    const long long end = ra.start + static_cast<long long>(ra.size);
    const bool inside = position >= ra.start && position <= end;
    if (!inside || (end - position < static_cast<long long>(count) && !ra.atEnd)) {
        const std::size_t want = std::max(count, ReadAheadBytes);
        if (ra.room < want) {
            ra.bytes = std::make_unique_for_overwrite<char[]>(want);
            ra.room = want;
        }
        std::size_t got = 0;
        if (Failed(DosSeek(handle, position)) || Failed(DosRead(handle, ra.bytes.get(), want, got))) {
            DropReadAhead(handle);
            return false;
        }
        ra.size = got;
        ra.start = position;
        ra.atEnd = got < want;
        DosFileIdentity(handle, ra.device, ra.file);
    }
    out = std::string_view(ra.bytes.get(), ra.size).substr(static_cast<std::size_t>(position - ra.start), count);
    return true;
}

// The first line end (CR or LF) among the first `count` bytes at p, or null.
const char* LineEnd(const char* p, std::size_t count) {
    const auto* lf = static_cast<const char*>(std::memchr(p, LF, count));
    const auto* cr = static_cast<const char*>(std::memchr(p, CR, lf ? static_cast<std::size_t>(lf - p) : count));
    return cr ? cr : lf;
}

// The position after the line end at `end` (file position `at`): a CR LF
// is one line end; a lone CR or LF ends the line by itself.
long long AfterLineEnd(long long at, char end, char following) {
    return at + (end == CR && following == LF ? 2 : 1);
}

// True when nothing but line feeds, and a Ctrl-Z ending the data, is left
// in the file from `position`: they end the file rather than make lines of
// their own, as CountLines counts them.
bool OnlyLineFeedsLeft(int handle, long long position) {
    ReadAhead& ra = PieceOf(handle);
    if (position < ra.textAt) return false;
    char buffer[4096];
    for (long long at = position;;) {
        std::size_t got = 0;
        if (DosSeek(handle, at) != DosOk || DosRead(handle, buffer, sizeof buffer, got) != DosOk) return false;
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == LF) continue;
            if (buffer[i] == CtrlZ && i + 1 == got && got < sizeof buffer) return true;
            PieceOf(handle).textAt = at + static_cast<long long>(i);
            return false;
        }
        if (got < sizeof buffer) return true;
        at += static_cast<long long>(got);
    }
}

// The common case of ReadLine, from the piece last used: the line's end
// and the byte after it are there. False when the general way must serve.
bool LineInPiece(int handle, long long start, std::size_t width, std::string& line) {
    if (handle != g_lastReadHandle || !g_lastRead) return false;
    const ReadAhead& ra = *g_lastRead;
    if (start < ra.start || static_cast<std::size_t>(start - ra.start) + width + 2 > ra.size) return false;
    const char* p = ra.bytes.get() + (start - ra.start);
    const char* end = LineEnd(p, width + 1);
    if (!end || (end == p && *end == LF)) return false; // an empty line may be the file's last LFs
    line.assign(p, static_cast<std::size_t>(end - p));
    Failed(DosSeek(handle, AfterLineEnd(start + (end - p), *end, end[1])));
    return true;
}

} // namespace

// ---- Existence tests and searches ----

bool FileExists(const std::string& name) {
    Begin();
    std::vector<DosDirEntry> found;
    return FindFiles(name, found) && !found.empty();
}

long long CountMatches(const std::string& fileSpec) {
    Begin();
    std::vector<std::string> names;
    Failed(DosFindNames(fileSpec, DosAttrAnyFile, names));
    return static_cast<long long>(names.size());
}

std::vector<std::string> ListFiles(const std::string& fileSpec) {
    Begin();
    std::vector<std::string> names;
    Failed(DosFindNames(fileSpec, DosAttrAnyFile, names));
    for (std::string& name : names) name = PaddedName(name);
    return names;
}

long long ListFiles(const std::string& fileSpec, char* block, long long fields) {
    std::vector<std::string> names = ListFiles(fileSpec);
    if (!block || fields <= 0) return 0;
    const long long n = std::min<long long>(fields, static_cast<long long>(names.size()));
    for (long long i = 0; i < n; ++i) std::memcpy(block + i * 12, names[static_cast<std::size_t>(i)].data(), 12);
    return n;
}

std::vector<DirRecord> ReadDirectory(const std::string& fileSpec, uint32_t& totalSize) {
    Begin();
    totalSize = 0;
    std::vector<DosDirEntry> found;
    std::vector<DirRecord> records;
    if (!FindFiles(fileSpec, found)) return records;
    records.reserve(found.size());
    for (const DosDirEntry& e : found) {
        records.push_back(MakeDirRecord(e));
        totalSize += static_cast<uint32_t>(e.size); // 32-bit, wrapping
    }
    return records;
}

uint32_t DirRecordSize(const DirRecord& record) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(record[static_cast<std::size_t>(11 + i)]);
    return v;
}

std::string DirRecordName(const DirRecord& record) {
    std::string name;
    for (int i = 0; i < 8; ++i)
        if (record[static_cast<std::size_t>(i)] != ' ') name.push_back(record[static_cast<std::size_t>(i)]);
    std::string ext;
    for (int i = 8; i < 11; ++i)
        if (record[static_cast<std::size_t>(i)] != ' ') ext.push_back(record[static_cast<std::size_t>(i)]);
    return ext.empty() ? name : name + "." + ext;
}

// ---- Opening and closing ----

namespace {

int OpenIn(const std::string& name, DosOpenMode mode) {
    Begin();
    int handle = -1;
    Failed(DosOpen(name, mode, handle));
    return handle;
}

} // namespace

int OpenFile(const std::string& name) {
    return OpenIn(name, DosOpenMode::ReadWrite);
}

int OpenShared(const std::string& name) {
    return OpenIn(name, DosOpenMode::DenyWrite);
}

int OpenForReading(const std::string& name) {
    return OpenIn(name, DosOpenMode::Read);
}

int OpenConfigured(const std::string& name) {
    int handle = ManagerConfig.FileSharing ? OpenShared(name) : OpenFile(name);
    if (handle > 0) return handle;
    const int err = g_lastError;
    ShowCannotOpen(name);
    g_lastError = err;
    return 0;
}

void CloseFile(int handle) {
    Begin();
    DropReadAhead(handle);
    Failed(DosClose(handle));
}

// ---- Whole files ----

void CreateFile(const std::string& name) {
    Begin();
    int handle = -1;
    if (Failed(DosCreate(name, handle))) return;
    DropReadAheadOfFile(handle); // emptied under any reader of it
    Failed(DosClose(handle));
}

void DeleteFile(const std::string& name) {
    Begin();
    Failed(DosDelete(name));
}

void RenameFile(const std::string& oldName, const std::string& newName) {
    Begin();
    Failed(DosRename(oldName, newName));
}

void ReplaceFile(const std::string& oldName, const std::string& newName) {
    Begin();
    Failed(DosReplace(oldName, newName));
}

long long FileSize(const std::string& name) {
    Begin();
    std::vector<DosDirEntry> found;
    if (!FindFiles(name, found)) return -1;
    if (found.empty()) {
        Failed(DosErrFileNotFound);
        return -1;
    }
    return static_cast<long long>(found.front().size);
}

namespace {

FileIdentity FromDosId(const DosFileId& d) {
    FileIdentity id;
    id.exists = d.exists;
    id.device = d.device;
    id.inode = d.inode;
    id.size = d.size;
    id.changedNs = d.changedNs;
    return id;
}

} // namespace

FileIdentity IdentityOf(const std::string& name) {
    Begin();
    DosFileId id;
    Failed(DosIdentity(name, id));
    return FromDosId(id);
}

FileIdentity IdentityOfHandle(int handle) {
    Begin();
    DosFileId id;
    Failed(DosHandleIdentity(handle, id));
    return FromDosId(id);
}

int CreateWorkFile(const std::string& name) {
    Begin();
    int handle = -1;
    Failed(DosCreateWork(name, handle));
    return handle;
}

void ReplaceWithWork(const std::string& workName, const std::string& name, const FileIdentity& work) {
    Begin();
    Failed(DosReplaceChecked(workName, name, work.device, work.inode));
}

void TruncateFile(int handle, long long length) {
    Begin();
    Failed(DosTruncate(handle, length));
}

void LockOpenFile(int handle) {
    Begin();
    Failed(DosLockHandle(handle));
}

void LinkFile(const std::string& oldName, const std::string& newName) {
    Begin();
    Failed(DosLink(oldName, newName));
}

void SyncDirectory(const std::string& name) {
    Begin();
    Failed(DosSyncDirectory(name));
}

long long CountLines(const std::string& name, int bufferSize) {
    Begin();
    if (bufferSize < 256) {
        Failed(DosErrBufferTooSmall);
        return -1;
    }
    int handle = -1;
    if (Failed(DosOpen(name, DosOpenMode::Read, handle))) return -1;
    // Pieces of any size give the same count; a huge buffer is not allocated.
    std::string buffer(static_cast<std::size_t>(std::min(bufferSize, 1 << 20)), '\0');
    long long crs = 0;
    long long loneLfs = 0; // LFs not right after a CR: each ends a line by itself
    long long tailLfs = 0; // of them, those after the last byte that is not a LF
    int lastNotLf = -1;    // the last byte that is not a LF, -1 before any
    char before = 0;       // the byte before the piece
    while (true) {
        std::size_t got = 0;
        if (Failed(DosRead(handle, buffer.data(), buffer.size(), got))) {
            DosClose(handle);
            return -1;
        }
        const char* data = buffer.data();
        crs += CountByte(data, got, CR);
        for (const char* lf = data; (lf = static_cast<const char*>(std::memchr(lf, LF, got - static_cast<std::size_t>(lf - data))));) {
            if ((lf == data ? before : lf[-1]) != CR) ++loneLfs;
            ++lf;
        }
        std::size_t i = got;
        while (i > 0 && data[i - 1] == LF) --i;
        const auto trailing = static_cast<long long>(got - i);
        if (i > 0) {
            lastNotLf = static_cast<unsigned char>(data[i - 1]);
            tailLfs = trailing - (lastNotLf == CR && trailing > 0 ? 1 : 0);
        } else if (got > 0) {
            tailLfs += trailing - (before == CR ? 1 : 0);
        }
        if (got > 0) before = data[got - 1];
        if (got < buffer.size()) break;
    }
    Failed(DosClose(handle));
    // LFs that only end the file (after the last line end) are no line.
    return crs + loneLfs - tailLfs + (lastNotLf >= 0 && lastNotLf != CR ? 1 : 0);
}

void ReadWholeFile(const std::string& name, void* area, std::size_t recordLength,
                   long long recordCount) {
    Begin();
    if (!area || recordCount < 0 ||
        (recordLength > 0 &&
         static_cast<unsigned long long>(recordCount) > std::numeric_limits<std::size_t>::max() / recordLength)) {
        Failed(DosErrInvalidParameter);
        return;
    }
    const std::size_t want = recordLength * static_cast<std::size_t>(recordCount);
    int handle = -1;
    if (Failed(DosOpen(name, DosOpenMode::Read, handle))) return;
    std::size_t got = 0;
    int err = DosRead(handle, area, want, got);
    DosClose(handle);
    if (!Failed(err) && got < want) Failed(DosErrInputPastEnd);
}

namespace {

// Parses the texts and sets the stamp through the open handle; the error, or 0.
int StampThrough(int handle, std::string_view timeText, std::string_view dateText) {
    timeText = TrimBlanks(timeText);
    dateText = TrimBlanks(dateText);
    DosDateTime wanted;
    if (!timeText.empty())
        if (int err = ParseTime(timeText, wanted)) return err;
    if (!dateText.empty())
        if (int err = ParseDate(dateText, wanted)) return err;
    DosDateTime stamp;
    if (int err = DosGetStamp(handle, stamp)) return err;
    if (!timeText.empty()) {
        stamp.hour = wanted.hour;
        stamp.minute = wanted.minute;
        stamp.second = wanted.second;
    }
    if (!dateText.empty()) {
        stamp.year = wanted.year;
        stamp.month = wanted.month;
        stamp.day = wanted.day;
    }
    return DosSetStamp(handle, stamp);
}

} // namespace

void SetFileStamp(const std::string& name, std::string_view timeText, std::string_view dateText) {
    Begin();
    if (name.empty() || name.size() > 64) {
        Failed(DosErrBadFileName);
        return;
    }
    DosDateTime parsed;
    if (!TrimBlanks(timeText).empty() && Failed(ParseTime(TrimBlanks(timeText), parsed))) return;
    if (!TrimBlanks(dateText).empty() && Failed(ParseDate(TrimBlanks(dateText), parsed))) return;
    int handle = -1;
    if (Failed(DosOpen(name, DosOpenMode::Write, handle))) return;
    int err = StampThrough(handle, timeText, dateText);
    int closeErr = DosClose(handle);
    Failed(err ? err : closeErr);
}

void SetHandleStamp(int handle, std::string_view timeText, std::string_view dateText) {
    Begin();
    Failed(StampThrough(handle, timeText, dateText));
}

// ---- Reading and writing through a handle ----

void ReadLine(int handle, int bufferWidth, std::string& line) {
    Begin();
    line.clear();
    if (bufferWidth < 1) {
        Failed(handle > 0 ? DosErrInvalidParameter : DosErrBadFileNumber);
        return;
    }
    long long start = 0;
    if (Failed(DosTell(handle, start))) return;
    const auto width = static_cast<std::size_t>(bufferWidth);
    if (LineInPiece(handle, start, width, line)) return;
    // One byte beyond the buffer tells a line of exactly its width from a
    // longer one. A huge buffer reads no more than the file still holds.
    std::size_t want = width + 1;
    long long length = 0;
    if (want > 65536 && DosLength(handle, length) == DosOk)
        want = static_cast<std::size_t>(std::clamp<long long>(length - start, 0, static_cast<long long>(want)));
    std::string_view data;
    if (!ReadAt(handle, start, data, want)) return;
    if (data.empty()) {
        Failed(DosErrInputPastEnd);
        return;
    }
    const std::size_t end = data.find_first_of("\r\n");
    if (end == 0 && data[0] == LF && OnlyLineFeedsLeft(handle, start)) {
        long long length = 0;
        if (!Failed(DosLength(handle, length))) Failed(DosSeek(handle, length));
        Failed(DosErrInputPastEnd);
        return;
    }
    if (end != std::string::npos && end <= width) {
        const char ending = data[end];
        line.assign(data.substr(0, end));
        const long long at = start + static_cast<long long>(end);
        std::string_view after;
        if (end + 1 < data.size()) after = data.substr(end + 1, 1);
        else if (ending == CR && !ReadAt(handle, at + 1, after, 1)) return;
        Failed(DosSeek(handle, AfterLineEnd(at, ending, after.empty() ? 0 : after[0])));
        return;
    }
    if (data.size() <= width) { // the last line, without CR
        Failed(DosSeek(handle, start + static_cast<long long>(data.size())));
        if (data.back() == CtrlZ) data.remove_suffix(1);
        // Line feeds after the last CR LF end the file rather than make a
        // line of their own, as CountLines counts them.
        if (data.find_first_not_of(LF) == std::string_view::npos) {
            Failed(DosErrInputPastEnd);
            return;
        }
        line.assign(data);
        return;
    }
    Failed(DosSeek(handle, start + static_cast<long long>(width)));
    Failed(DosErrBufferTooSmall);
    line.assign(data.substr(0, width));
}

std::string ReadLine(int handle, int bufferWidth) {
    std::string line;
    ReadLine(handle, bufferWidth, line);
    return line;
}

void WriteText(int handle, std::string_view text) {
    Begin();
    DropReadAheadOfFile(handle);
    std::size_t written = 0;
    if (!Failed(DosWrite(handle, text.data(), text.size(), written)) && written < text.size())
        Failed(DosErrDiskFull);
}

namespace {

// The pieces as the DOS layer takes them, and their bytes in all.
template <class Piece>
std::vector<DosPiece> AsDosPieces(const Piece* pieces, std::size_t count, std::size_t& total) {
    std::vector<DosPiece> parts(count);
    total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        parts[i] = DosPiece{pieces[i].data(), pieces[i].size()};
        total += pieces[i].size();
    }
    return parts;
}

} // namespace

void WritePieces(int handle, const std::string_view* pieces, std::size_t count) {
    Begin();
    DropReadAheadOfFile(handle);
    std::size_t total = 0;
    const std::vector<DosPiece> parts = AsDosPieces(pieces, count, total);
    std::size_t written = 0;
    if (!Failed(DosWriteGather(handle, parts.data(), count, written)) && written < total)
        Failed(DosErrDiskFull);
}

void WriteBehind(int handle) {
    Begin();
    Failed(DosWriteBehind(handle));
}

void FlushFile(int handle) {
    Begin();
    Failed(DosFlush(handle));
}

void SyncFileSystem(int handle) {
    Begin();
    Failed(DosSyncFileSystem(handle));
}

void ReadBlock(int handle, void* buffer, std::size_t size) {
    Begin();
    std::size_t got = 0;
    if (!buffer && size > 0) {
        Failed(DosErrInvalidParameter);
        return;
    }
    if (!Failed(DosRead(handle, buffer, size, got)) && got < size) Failed(DosErrInputPastEnd);
}

void ReadPieces(int handle, const std::span<char>* pieces, std::size_t count) {
    Begin();
    std::size_t total = 0;
    const std::vector<DosPiece> parts = AsDosPieces(pieces, count, total);
    std::size_t got = 0;
    if (!Failed(DosReadScatter(handle, parts.data(), count, got)) && got < total)
        Failed(DosErrInputPastEnd);
}

std::size_t ReadBytes(int handle, void* buffer, std::size_t size) {
    Begin();
    std::size_t got = 0;
    if (!buffer && size > 0) {
        Failed(DosErrInvalidParameter);
        return 0;
    }
    return Failed(DosRead(handle, buffer, size, got)) ? 0 : got;
}

namespace {

// Seeks to record n of records `length` bytes long; false after an error.
bool SeekRecord(int handle, std::size_t length, long long recordNumber) {
    if (handle <= 0) return !Failed(DosErrBadFileNumber);
    if (length == 0) return !Failed(DosErrBufferTooSmall);
    if (recordNumber < 1 ||
        static_cast<unsigned long long>(recordNumber - 1) >
            static_cast<unsigned long long>(std::numeric_limits<long long>::max()) / length)
        return !Failed(DosErrInvalidParameter);
    return !Failed(DosSeek(handle, (recordNumber - 1) * static_cast<long long>(length)));
}

} // namespace

void ReadRecord(int handle, void* buffer, std::size_t length, long long recordNumber) {
    Begin();
    if (!SeekRecord(handle, length, recordNumber)) return;
    std::size_t got = 0;
    if (!Failed(DosRead(handle, buffer, length, got)) && got < length) Failed(DosErrInputPastEnd);
}

void WriteRecord(int handle, const void* buffer, std::size_t length, long long recordNumber) {
    Begin();
    DropReadAheadOfFile(handle);
    if (!SeekRecord(handle, length, recordNumber)) return;
    std::size_t written = 0;
    if (!Failed(DosWrite(handle, buffer, length, written)) && written < length)
        Failed(DosErrDiskFull);
}

void SeekFile(int handle, long long position) {
    Begin();
    DropReadAhead(handle);
    Failed(DosSeek(handle, position));
}

long long FilePosition(int handle) {
    Begin();
    long long pos = -1;
    Failed(DosTell(handle, pos));
    return pos;
}

long long FileLength(int handle) {
    Begin();
    long long len = -1;
    Failed(DosLength(handle, len));
    return len;
}

// ---- Drives and directories ----

int CurrentDrive() {
    Begin();
    return DosCurrentDrive();
}

std::string CurrentDir(char driveLetter) {
    Begin();
    std::string dir;
    Failed(DosCurrentDir(driveLetter, dir));
    return dir;
}

void ChangeDir(const std::string& path) {
    Begin();
    Failed(DosChangeDir(path));
}

// ---- Names and errors ----

bool ValidFileName(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    static constexpr std::string_view refused = "\"/[]*?|<>+=;,";
    bool dotInPart = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char before = i > 0 ? text[i - 1] : '\0';
        if (static_cast<unsigned char>(c) < 33 || refused.find(c) != std::string_view::npos)
            return false;
        if (c == ':') {
            const bool letter = (before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z');
            if (i != 1 || !letter) return false;
        }
        if (c == '\\') {
            if (before == '\\') return false;
            dotInPart = false;
        }
        if (c == '.') {
            if (i == 0 || before == '\\' || before == ':' || dotInPart) return false;
            dotInPart = true;
        }
    }
    return text.back() != ':' && text.back() != '\\';
}

bool ErrorOccurred() { return g_lastError != 0; }

int LastError() { return g_lastError; }

std::string ErrorText(int number) {
    if (number >= 128) number = 127;
    for (const ErrorTextEntry& e : kErrorTexts)
        if (e.number == number) return e.text;
    return "Undefined error";
}
