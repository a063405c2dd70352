// File services: every file and directory operation of the program, with
// one error model. An operation never stops the program and never asks the
// user anything; it clears the last error when it starts and records an
// error number when it fails. The caller tests ErrorOccurred or LastError
// and may turn the number into a text with ErrorText.
//
// Names are DOS paths (see platform/dos_fs.h for how they map onto the
// host). Files are byte streams; text lines end in CR LF. Handles are small
// positive numbers; -1 after a failed open, and 0 is never a valid file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Existence tests and directory searches (files only, never
// directories; read-only, hidden and system files count) ----

// True when at least one file matches name (wildcards allowed). Nothing
// matching records no error; other failures (a missing path) are recorded.
bool FileExists(const std::string& name);

// Number of files matching fileSpec; 0 when none.
long long CountMatches(const std::string& fileSpec);

// The names of the matching files, each blank-padded (or cut) to 12.
std::vector<std::string> ListFiles(const std::string& fileSpec);

// The same names into a block of 12-byte fields, at most `fields` of them;
// returns the number written.
long long ListFiles(const std::string& fileSpec, char* block, long long fields);

// The 30-byte directory record:
//   0-7   name without extension, blank-padded
//   8-10  extension without the dot, blank-padded
//   11-14 size, unsigned 32-bit, least significant byte first
//   15-22 date MM-DD-YY, a blank instead of the month's leading zero
//   23-28 time HH:MM on the 12-hour clock (0 shows as 12), a blank instead
//         of the hour's leading zero, then "a" before noon, "p" from noon
//   29    attribute byte
constexpr int DirRecordLength = 30;
using DirRecord = std::array<char, DirRecordLength>;
static_assert(sizeof(DirRecord) == DirRecordLength);

// One record per matching file, in the order of the directory search (by
// name); totalSize becomes the sum of their sizes (32-bit, wrapping). No
// match is not an error. `room`, when given, is asked with the number of
// matching names before anything is sized for them; false gives error 7
// and no records.
std::vector<DirRecord> ReadDirectory(const std::string& fileSpec, uint32_t& totalSize,
                                     const std::function<bool(std::size_t)>& room = {});

// Field readers for a directory record.
uint32_t DirRecordSize(const DirRecord& record);
std::string DirRecordName(const DirRecord& record); // "NAME.EXT", blanks removed

// ---- Opening and closing ----

int OpenFile(const std::string& name);   // reading and writing, ordinary sharing
int OpenShared(const std::string& name); // reading and writing, denying others write access
int OpenForReading(const std::string& name); // reading only: the viewers, which never write
// OpenShared when ManagerConfig.FileSharing is on, else OpenFile. On
// failure shows name + " Can Not be Opened" in a message box at row 10,
// waits for a key, closes the box and returns 0 with the error kept.
int OpenConfigured(const std::string& name);
void CloseFile(int handle);

// ---- Whole files ----

void CreateFile(const std::string& name); // creates or empties it, then closes it
void DeleteFile(const std::string& name);
void RenameFile(const std::string& oldName, const std::string& newName); // same drive; 58 when newName exists
// Puts oldName in the place of newName in one step (newName may exist):
// how a rewritten file replaces the old one without a moment of neither.
void ReplaceFile(const std::string& oldName, const std::string& newName);
long long FileSize(const std::string& name); // first matching file; -1 on failure

// What a name stands for on the disk: equal values from two looks mean
// nothing wrote, replaced or removed the file between them. A missing
// file is no error (exists false).
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0, inode = 0;
    long long size = 0;
    long long changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& name);
FileIdentity IdentityOfHandle(int handle);
// Creates a work file new under its deny-write lock; the handle, or -1.
// What stands at the name and no running program holds (a file left
// behind, a symbolic or hard link) is removed first, never followed or
// emptied; one another program holds gives 86 and is left untouched. A
// work file is removed while its handle is still open, so that the lock
// guards the name until it is gone.
int CreateWorkFile(const std::string& name);
// Puts the work file in name's place in one step, only while workName
// still is the regular file `work` (86 otherwise, nothing renamed): no
// link is ever put in a listing's or a result file's place.
void ReplaceWithWork(const std::string& workName, const std::string& name, const FileIdentity& work);
// Cuts an open file back to `length` bytes (an append undone).
void TruncateFile(int handle, long long length);
// Takes the deny-write lock on an open file; 86 while another holds one.
void LockOpenFile(int handle);
// A second name for an existing file; 58 when newName exists.
void LinkFile(const std::string& oldName, const std::string& newName);
// Makes the directory entries of name's directory durable.
void SyncDirectory(const std::string& name);

// Counts the lines of the file, read in pieces of bufferSize bytes (at
// least 256, else error 83): its CRs and its LFs that follow no CR (a line
// end each), less the LFs after the last other byte (they end the file),
// plus 1 when the last byte that is not a LF is not a CR. An empty file
// counts 0; -1 on failure. ReadLine gives no more lines than this.
long long CountLines(const std::string& name, int bufferSize);

// Reads recordLength * recordCount bytes from the start of the file into
// area; fewer give error 62 (what was there is read).
void ReadWholeFile(const std::string& name, void* area, std::size_t recordLength,
                   long long recordCount);

// Sets the file's last-written stamp. Time: "*" now, or H[:M[:S]] with ":"
// or "." between (error 80 when out of range). Date: "*" today, or M-D-Y
// with "/", "-" or "." between; a two-digit year 80-99 is 1980-1999 and
// 00-79 is 2000-2079, a four-digit year 1980-2099 (error 81 otherwise). An
// empty text keeps that half of the present stamp. A name that is empty or
// longer than 64 characters gives 64.
void SetFileStamp(const std::string& name, std::string_view timeText, std::string_view dateText);
// The same through a handle open for writing (a file opened without
// following links); the name's length is not tested.
void SetHandleStamp(int handle, std::string_view timeText, std::string_view dateText);

// ---- Reading and writing through a handle ----

// The next line without its line end, at most bufferWidth bytes. A line
// ends at CR LF, at a LF alone or at a CR alone. A longer line returns its
// first part with error 83 (read again for the rest). A last line without
// an end is returned whole; a Ctrl-Z ending the data is dropped, and line
// feeds after the last line end are no line. At end of file: empty and
// error 62. Lines are served from a piece of the
// file read ahead for the handle; a seek, a write to the file (through any
// handle) or the close drops it. Another program's changes to the bytes
// already read ahead are seen after the next seek.
std::string ReadLine(int handle, int bufferWidth);
// The same into `line`, whose room is kept from call to call: for reading
// a large file line by line without an allocation per line.
void ReadLine(int handle, int bufferWidth, std::string& line);
void WriteText(int handle, std::string_view text); // 61 when fewer bytes were written
// The pieces written one after the other, gathered into few host calls.
void WritePieces(int handle, const std::string_view* pieces, std::size_t count);
// The data written from now on starts on its way to the disk as it goes,
// so that the flush of a large file made durable once written waits less.
void WriteBehind(int handle);
void FlushFile(int handle); // the written data made durable on the disk
void SyncFileSystem(int handle); // every file's written data on the handle's disk made durable
void ReadBlock(int handle, void* buffer, std::size_t size); // exactly size bytes, else 62
// Fills the pieces one after the other in few host calls: all of them, else 62.
void ReadPieces(int handle, const std::span<char>* pieces, std::size_t count);
// Up to size bytes from the handle's position; returns how many were read
// (fewer only at the end of the file, which is not an error; 0 on failure).
std::size_t ReadBytes(int handle, void* buffer, std::size_t size);
// Record n (from 1) of records `length` bytes long, at (n - 1) * length.
// Short read 62, short write 61, length 0 gives 83.
void ReadRecord(int handle, void* buffer, std::size_t length, long long recordNumber);
void WriteRecord(int handle, const void* buffer, std::size_t length, long long recordNumber);
void SeekFile(int handle, long long position); // from 0
long long FilePosition(int handle);            // -1 on failure
long long FileLength(int handle);              // -1 on failure; the position stays

// ---- Drives and directories ----

int CurrentDrive();                      // code of its capital letter (A = 65)
std::string CurrentDir(char driveLetter); // starts with "\"; 0 for the current drive
void ChangeDir(const std::string& path); // the current drive stays

// ---- Names and errors ----

// True when text is an acceptable file name: 1-64 characters; no blank,
// control character or any of " / [ ] * ? | < > + = ; , ; ":" only as the
// second character after a letter; no "\\"; "." not first, not after "\"
// or ":", at most once per part; not ending in ":" or "\".
bool ValidFileName(std::string_view text);

bool ErrorOccurred();
int LastError();
// The text of an error number ("Undefined error" for numbers without one;
// numbers of 128 and above count as 127).
std::string ErrorText(int number);
// "Error 61 occurred - Disk is full": the notice for a failed file
// operation, from its error number. Every such notice is made here.
std::string ErrorNotice(int number);
