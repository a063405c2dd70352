// File services over the DOS view of the host (platform/dos_fs.h): the
// program-wide last error, opens, whole files, records and positions
// through a handle, drives, name checks and error texts. Searches are in
// file_search.cpp, lines in file_lines.cpp, stamps in file_stamps.cpp.

#include "console/file_services.h"
#include "console/file_services_internal.h"

#include "console/app_state.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "platform/dos_fs.h"

#include <algorithm>
#include <limits>
#include <vector>

using namespace file_services_internal;

namespace {

// Operations here share this one error number: Begin clears it, a call to the DOS layer does the
// work, and Failed stores a nonzero result. A caller must therefore look at ErrorOccurred or
// LastError before its next operation wipes the answer. Transfers that come up short without an
// error are turned into one, "Input past end" for reads and "Disk is full" for writes, except in
// ReadBytes. Writes, seeks and closes first drop data read ahead, so that stale bytes are not
// served later.
int g_lastError = 0;

struct ErrorTextEntry {
    int number;
    const char* text;
};

// ErrorText finds entries by exact number, so the gaps in the numbering are harmless and come out
// as "Undefined error".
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

// Shows name + " Can Not be Opened" in a one-line box at row 10 (wrapped
// when the name is too long for one line), waits for a key and closes it.
void ShowCannotOpen(const std::string& name) {
    const std::string text = name + Msg(kCanNotOpened);
    NoticeAndWait(text, 10);
}

int OpenIn(const std::string& name, DosOpenMode mode) {
    Begin();
    // Starts below zero because callers take only a handle above 0 as open.
    int handle = -1;
    Failed(DosOpen(name, mode, handle));
    return handle;
}

// The pieces as the DOS layer takes them, and their bytes in all.
template <class Piece>
std::vector<DosPiece> AsDosPieces(const Piece* pieces, std::size_t count, std::size_t& total) {
    // The parts point into the caller's memory and copy no data, so the pieces must stay alive
    // until the transfer is done.
    std::vector<DosPiece> parts(count);
    total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        parts[i] = DosPiece{pieces[i].data(), pieces[i].size()};
        total += pieces[i].size();
    }
    return parts;
}

// Seeks to record n of records `length` bytes long; false after an error.
bool SeekRecord(int handle, std::size_t length, long long recordNumber) {
    // Failed with a nonzero code returns true, so `!Failed(...)` records the error and returns
    // false in one step.
    if (handle <= 0) return !Failed(DosErrBadFileNumber);
    if (length == 0) return !Failed(DosErrBufferTooSmall);
    // Records count from 1. Dividing the largest position by the length, instead of multiplying
    // first, keeps the product below from overflowing; record 3 of length 128 then seeks to 256.
    if (recordNumber < 1 ||
        static_cast<unsigned long long>(recordNumber - 1) >
            static_cast<unsigned long long>(std::numeric_limits<long long>::max()) / length)
        return !Failed(DosErrInvalidParameter);
    return !Failed(DosSeek(handle, (recordNumber - 1) * static_cast<long long>(length)));
}

} // namespace

namespace file_services_internal {

// Device and inode together tell which file this is; FileReplace compares the two to see whether a
// name still holds the file it locked.
FileIdentity FromDosId(const DosFileId& d) {
    FileIdentity id;
    id.exists = d.exists;
    id.device = d.device;
    id.inode = d.inode;
    id.size = d.size;
    id.changedNs = d.changedNs;
    return id;
}

// Starts an operation: the last error is cleared.
void Begin() { g_lastError = 0; }

// Records err (0 keeps the cleared state); true when it is a failure.
bool Failed(int err) {
    // A later failure replaces an earlier one within the same operation, but a later success does
    // not clear it.
    if (err) g_lastError = err;
    return err != 0;
}

} // namespace file_services_internal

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
    // Kept across the notice, so that the caller sees why the open failed whatever the notice does
    // to the last error.
    const int err = g_lastError;
    ShowCannotOpen(name);
    g_lastError = err;
    return 0;
}

void CloseFile(int handle) {
    Begin();
    // Dropped before the close, so that no read-ahead data outlives its handle.
    DropReadAhead(handle);
    Failed(DosClose(handle));
}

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

// FileReplace::Lock checks the error first and `exists` second: a missing name is expected to come
// back as not existing, without an error.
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
    // Only device and inode are passed down, so an identity with zero size and time, as
    // FileReplace builds for a commit that is not durable, serves as well.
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

// Takes the name of a file, as FileReplace does with its target, to make the renames in that
// file's directory durable.
void SyncDirectory(const std::string& name) {
    Begin();
    Failed(DosSyncDirectory(name));
}

// Reads recordLength * recordCount bytes from the start of the file. A longer file is no error and
// its rest is ignored; a shorter one sets "Input past end" with the area only partly filled.
void ReadWholeFile(const std::string& name, void* area, std::size_t recordLength,
                   long long recordCount) {
    Begin();
    // The product must fit in size_t, or the read would be sized by a wrapped number. A zero
    // record length skips the division and asks for no bytes.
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
    // The close result is not recorded, so the error reported is the one from the read.
    DosClose(handle);
    if (!Failed(err) && got < want) Failed(DosErrInputPastEnd);
}

void WriteText(int handle, std::string_view text) {
    Begin();
    // Read-ahead is dropped for the file and not just this handle, since another handle on the
    // same file may hold the old bytes.
    DropReadAheadOfFile(handle);
    std::size_t written = 0;
    if (!Failed(DosWrite(handle, text.data(), text.size(), written)) && written < text.size())
        Failed(DosErrDiskFull);
}

void WritePieces(int handle, const std::string_view* pieces, std::size_t count) {
    Begin();
    DropReadAheadOfFile(handle);
    std::size_t total = 0;
    const std::vector<DosPiece> parts = AsDosPieces(pieces, count, total);
    std::size_t written = 0;
    // The pieces go out in one gathered write, so only the sum of their sizes can show that it
    // fell short.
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
    // A null buffer is accepted only together with a size of 0.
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

// For callers that don't know how much is left: a short read is no error and the count is
// returned. 0 comes back at the end of the file and on failure alike, so only the last error tells
// them apart.
std::size_t ReadBytes(int handle, void* buffer, std::size_t size) {
    Begin();
    std::size_t got = 0;
    if (!buffer && size > 0) {
        Failed(DosErrInvalidParameter);
        return 0;
    }
    return Failed(DosRead(handle, buffer, size, got)) ? 0 : got;
}

void ReadRecord(int handle, void* buffer, std::size_t length, long long recordNumber) {
    Begin();
    // SeekRecord has already recorded the error when it returns false. On success the handle's
    // position has moved, and it is not put back after the read.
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
    // Only this handle's read-ahead is dropped: its position changes, while the file's contents
    // and other handles do not.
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
    // Starts at -1 so that a failure is not mistaken for an empty file; the copy loop in
    // FileReplace, which runs while bytes are left, then does nothing.
    long long len = -1;
    Failed(DosLength(handle, len));
    return len;
}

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

// Checks the form of a name only, not whether it exists. "C:\DATA\A.TXT" passes; "A.B.C", "..", "A
// B" and wildcards are refused.
bool ValidFileName(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    static constexpr std::string_view refused = "\"/[]*?|<>+=;,";
    bool dotInPart = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char before = i > 0 ? text[i - 1] : '\0';
        // The cast keeps bytes of 128 and up from counting as negative, which would refuse them as
        // control characters.
        if (static_cast<unsigned char>(c) < 33 || refused.find(c) != std::string_view::npos)
            return false;
        if (c == ':') {
            const bool letter = (before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z');
            // A colon may stand only second, after a drive letter.
            if (i != 1 || !letter) return false;
        }
        if (c == '\\') {
            if (before == '\\') return false;
            // Each part between backslashes may have one dot of its own, so "A.B\C.D" passes.
            dotInPart = false;
        }
        if (c == '.') {
            if (i == 0 || before == '\\' || before == ':' || dotInPart) return false;
            dotInPart = true;
        }
    }
    // A name must end in a file part, which refuses "C:" and "DATA\". The empty text was turned
    // away at the top, so back() has a character to read.
    return text.back() != ':' && text.back() != '\\';
}

bool ErrorOccurred() { return g_lastError != 0; }

int LastError() { return g_lastError; }

std::string ErrorText(int number) {
    // Numbers from 128 up become 127, which has no entry in the table, so they read "Undefined
    // error".
    if (number >= 128) number = 127;
    for (const ErrorTextEntry& e : kErrorTexts)
        if (e.number == number) return e.text;
    return "Undefined error";
}

std::string ErrorNotice(int number) {
    return "Error " + std::to_string(number) + " occurred - " + ErrorText(number);
}
