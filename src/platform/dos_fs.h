// The DOS view of the host's files.
//
// Paths are DOS paths: an optional drive letter and colon, "\" between the
// parts ("/" is taken as a separator too), names compared without regard to
// case. Drive X: is the host directory named by TARN_DRIVE_X; without one,
// C: is the host root "/" and other drives are invalid. A path without a
// drive is relative to the drive's current directory; "." and ".." work as
// in DOS and never climb above the drive's root.
//
// Each existing part of a path is found without regard to case (an exact
// match first); a new file takes its name as written. Wildcard searches
// present names as DOS sees them: upper case, at most 8.3; host names that
// do not fit 8.3 are left out of them. A name given in full is found
// whatever its length.
//
// Sharing: a deny-write open holds an open-file-description read lock on
// the whole file, so another open for writing (from this or any process)
// fails with 86 while it is held, and a deny-write open fails with 86 while
// another one holds the file.
//
// Every operation returns 0 or one of the program's error numbers (the
// DosErr constants); none throws or stops the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The program's error numbers.
enum DosErr : int {
    DosOk = 0,
    DosErrOutOfMemory = 7,
    DosErrDeviceFault = 25,
    DosErrBadFileNumber = 52,
    DosErrFileNotFound = 53,
    DosErrDeviceIo = 57,
    DosErrFileExists = 58,
    DosErrDiskFull = 61,
    DosErrInputPastEnd = 62,
    DosErrBadFileName = 64,
    DosErrDirectoryFull = 67,
    DosErrDeviceUnavailable = 68,
    DosErrWriteProtect = 70,
    DosErrNotReady = 71,
    DosErrMediaError = 72,
    DosErrNetworkNotInstalled = 73,
    DosErrRenameAcrossDisks = 74,
    DosErrAccessDenied = 75,
    DosErrPathNotFound = 76,
    DosErrInvalidDrive = 77,
    DosErrTooManyHandles = 78,
    DosErrInvalidTime = 80,
    DosErrInvalidDate = 81,
    DosErrInvalidParameter = 82,
    DosErrBufferTooSmall = 83,
    DosErrLockingConflict = 85,
    DosErrSharingConflict = 86,
    DosErrReadOnlyConflict = 87,
    DosErrUndefined = 127,
};

// Attribute bits.
constexpr uint8_t DosAttrReadOnly = 0x01;
constexpr uint8_t DosAttrHidden = 0x02;
constexpr uint8_t DosAttrSystem = 0x04;
constexpr uint8_t DosAttrVolume = 0x08;
constexpr uint8_t DosAttrDirectory = 0x10;
constexpr uint8_t DosAttrArchive = 0x20;
// Every kind of file, directories and volume labels excepted.
constexpr uint8_t DosAttrAnyFile = DosAttrReadOnly | DosAttrHidden | DosAttrSystem | DosAttrArchive;

// A local date and time as DOS keeps it.
struct DosDateTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct DosDirEntry {
    std::string name;       // upper case 8.3 in wildcard searches ("README.TXT")
    uint64_t size = 0;      // bytes
    DosDateTime written;    // last written, local time
    uint8_t attributes = 0; // DosAttr bits
};

enum class DosOpenMode {
    Read,      // reading only
    ReadWrite, // reading and writing, ordinary sharing
    DenyWrite, // reading and writing, other writers refused while open
    Write,     // writing only, ordinary sharing
};

// The files matching fileSpec (wildcards "*" and "?" in the last part, DOS
// rules: "*.*" every name, "?" one character or none at the end of the name
// or extension). Normal and archive files always match; hidden, system
// and directory entries only when their bit is in attributes. The names
// come in order of their DOS name. No match is not an error; a missing
// directory gives 76. With `room`, a wildcard search first counts the
// matching names (a read of the directory that keeps nothing) and asks
// it, before anything is sized or looked at for them, whether there is
// room for that many entries; false ends the search with 7 (out of
// memory) and nothing found.
using DosRoomCheck = std::function<bool(std::size_t count)>;
int DosFindFiles(const std::string& fileSpec, uint8_t attributes, std::vector<DosDirEntry>& found,
                 const DosRoomCheck& room = {});
// The same search, each entry handed to `each` in order as it is looked
// at and none kept: a reader that keeps a form of its own holds no list
// of entries beside it. After an error the entries handed so far are not
// the directory's.
int DosFindEach(const std::string& fileSpec, uint8_t attributes, const DosRoomCheck& room,
                const std::function<void(const DosDirEntry&)>& each);

// The names alone of what DosFindFiles finds, in the same order: for
// counting and listing large directories without reading each file's size
// and stamp. The directory is read once; its names are not kept.
int DosFindNames(const std::string& fileSpec, uint8_t attributes, std::vector<std::string>& names);

// True when name matches a DOS wildcard pattern (both as 8.3 names).
bool DosWildcardMatch(const std::string& pattern, const std::string& name);

// The host path for a DOS name. With forCreate a missing last part is
// taken as written (its directory must exist).
int DosHostPath(const std::string& name, bool forCreate, std::string& hostPath);

// Handles are small positive numbers; 0 and negative numbers are never
// valid (52).
int DosOpen(const std::string& name, DosOpenMode mode, int& handle);
int DosCreate(const std::string& name, int& handle); // creates or empties, reading and writing

// What stands at a name, without following a symbolic link.
enum class DosFileKind { Missing, Regular, Directory, Link, Other /* FIFO, device, socket */ };
// The kind of what `name` names; a missing name is no error (Missing).
int DosKindOf(const std::string& name, DosFileKind& kind);
// Opens a file in a directory that someone else can write (uploads,
// downloads): never through a symbolic link at its last part, never
// blocking (a FIFO or device opens and is refused at once), and refused
// unless the open descriptor is a regular file, so a name swapped after a
// directory scan can neither steer nor hang the caller. On 75 `kind`
// says what stood there instead (Link, Directory or Other); otherwise it
// is Regular, or Missing with the error of the name not found.
int DosOpenUntrusted(const std::string& name, DosOpenMode mode, int& handle, DosFileKind& kind);
// Every entry of a directory as it stands, none of them followed: what a
// scan of a directory that others can write must see (links, FIFOs,
// devices, directories and names without a DOS form included). `dos` is
// the entry's upper-case 8.3 name, empty when its host name has none; of
// host names differing only in case, the byte-smallest owns the DOS name
// (the one a DOS path opens) and the others get none. In DOS-name order,
// the names without one after them in host-name order. A missing
// directory gives 76.
struct DosRawEntry {
    std::string host;
    std::string dos;
    DosFileKind kind = DosFileKind::Missing;
};
int DosListEntries(const std::string& dir, std::vector<DosRawEntry>& entries);
int DosClose(int handle);
// The handles open now, in increasing order (a run of the program closes
// those it opened and left open when it ends).
std::vector<int> DosOpenHandles();
int DosRead(int handle, void* buffer, std::size_t count, std::size_t& got);
int DosWrite(int handle, const void* buffer, std::size_t count, std::size_t& written);
// Writes the pieces one after the other at the handle's position, in as
// few host calls as the host allows; `written` counts the bytes of all.
struct DosPiece {
    const void* data;
    std::size_t size;
};
int DosWriteGather(int handle, const DosPiece* pieces, std::size_t count, std::size_t& written);
// Reads into the pieces one after the other; `got` counts the bytes of
// all, fewer at the end of the file.
int DosReadScatter(int handle, const DosPiece* pieces, std::size_t count, std::size_t& got);
// From now on, the handle's data starts on its way to the disk every few
// MiB as it is written, for a file that is made durable (DosFlush or
// DosSyncFileSystem) once written: that flush then waits for the last
// few MiB, not the whole file. Only a hint; nothing fails by it.
int DosWriteBehind(int handle);
// Makes the file's written data durable on its disk.
int DosFlush(int handle);
// Makes the written data of every file on the handle's file system
// durable at once (one syncfs).
int DosSyncFileSystem(int handle);
int DosSeek(int handle, long long position); // from the start of the file
int DosTell(int handle, long long& position);
int DosLength(int handle, long long& length); // the position stays
// Where the handle's byte position is kept, for a reader that moves it
// once for every line it serves: null when the handle is not open. Valid
// until the next open or close of any handle.
long long* DosPositionOf(int handle);
// Which file the handle has open (device and file number): two handles on
// the same file give the same identity.
int DosFileIdentity(int handle, uint64_t& device, uint64_t& file);
int DosGetStamp(int handle, DosDateTime& written);
int DosSetStamp(int handle, const DosDateTime& written);

int DosDelete(const std::string& name);
// Fails with 58 when newName exists, 74 across drives.
int DosRename(const std::string& oldName, const std::string& newName);
// Puts oldName in the place of newName in one step (newName may exist).
int DosReplace(const std::string& oldName, const std::string& newName);

// ---- Replacing files safely ----

// What a name stands for on the disk: the file's identity and its last
// change. Two looks at a name give equal values only when nothing wrote,
// replaced or removed the file between them.
struct DosFileId {
    bool exists = false;
    uint64_t device = 0, inode = 0;
    long long size = 0;
    long long changedNs = 0; // last modification, nanoseconds
    bool operator==(const DosFileId&) const = default;
};
// A missing file is no error: exists is false.
int DosIdentity(const std::string& name, DosFileId& id);
int DosHandleIdentity(int handle, DosFileId& id);
// Cuts (or extends with zeros) an open file to `length` bytes.
int DosTruncate(int handle, long long length);
// Takes the deny-write lock on an open file, as a DenyWrite open does; 86
// while another open file description holds a sharing lock on it.
int DosLockHandle(int handle);
// Creates a work file new, never through a link, and takes its deny-write
// lock. Whatever stands at the name and no running program holds (a file
// left by an earlier run, a symbolic or hard link, any entry unlink
// removes) is removed first, never followed or emptied; a file another
// program holds gives 86 and is left as it is.
int DosCreateWork(const std::string& name, int& handle);
// The same, with the identity of the file made (from the look that made
// sure of it).
int DosCreateWork(const std::string& name, int& handle, DosFileId& made);
// The count of work files made so far, and the removal of those made since
// such a count that still stand at their names (a run of the program that
// ends removes what it left behind). A name that holds another file now
// (the work file renamed into place, another program's) is left alone.
std::size_t DosWorkFilesMade();
void DosRemoveWorkFilesFrom(std::size_t mark);
// DosReplace for a work file: renames only when oldName still is the
// regular file with this device and inode (86 otherwise, nothing renamed),
// so that no link is ever put in newName's place.
int DosReplaceChecked(const std::string& oldName, const std::string& newName, uint64_t device,
                      uint64_t inode);
// The replace of many files in the held directory (DosHoldDirectory) with
// fewer looks at the disk, for a run that writes a file per code:
//
// DosLockHeldFile opens an existing file of the held directory for reading
// and writing under the deny-write lock with two looks: at the open file
// (a regular file; 87 when it is read-only) and, once it is locked, at its
// name, which must still hold it. `id` is what the name holds then. False
// when it does not serve the name (one outside the held directory, not a
// plain file in its index, a link, or a name that changed under it): the
// caller then takes the general way (DosOpen).
bool DosLockHeldFile(const std::string& name, int& handle, DosFileId& id, int& err);
// Whether each name still stands for the regular file with its device and
// inode: one read of the held directory for all the names in it (a name
// whose entry does not tell is looked at), a look at each other one. 86
// when one does not.
struct DosNameHolds {
    std::string name;
    uint64_t device = 0, inode = 0;
};
int DosCheckNamesHold(const std::vector<DosNameHolds>& names);
// DosReplaceChecked for a work file whose name DosCheckNamesHold has just
// found to hold it, over a target locked by DosLockHeldFile or missing from
// the held directory (`targetKnown`): in the held directory neither name
// is looked at again. Elsewhere, or without targetKnown, the names are
// looked at as DosReplaceChecked does.
int DosReplaceKnown(const std::string& oldName, const std::string& newName, uint64_t device,
                    uint64_t inode, bool targetKnown);
// A second name for an existing file (same drive; for a symbolic link, the
// file it points to); 58 when newName exists.
int DosLink(const std::string& oldName, const std::string& newName);
// Makes the names of the directory that holds `name` durable on its disk
// (after a rename or a new file in it).
int DosSyncDirectory(const std::string& name);

// The current drive's letter ('A'-'Z'): the mapped drive whose root holds
// the host's current directory.
char DosCurrentDrive();
// The current directory of a drive in capitals, starting with "\" ("\" at
// its root). Drive 0 is the current drive.
int DosCurrentDir(char drive, std::string& dir);
// Makes path the current directory of its drive; the current drive stays.
int DosChangeDir(const std::string& path);

// The present local date and time.
DosDateTime DosNow();

// The error number for a host errno value.
int DosErrorFromErrno(int hostErrno);

// Holds one directory for a run of changes this program makes in it (the
// files of one batch): its names are read once and this program's changes
// are kept in that reading. A name it has not is taken as missing, and one
// it has is found in any case, without the directory being looked at
// again each time; a name it has is still looked at on the disk. Names
// others add to a held directory are seen once it is let go. One
// directory is held at a time; holding another lets go of the first.
int DosHoldDirectory(const std::string& name);
void DosReleaseDirectory();

// Lets go of the names kept of every directory searched so far (for
// finding names without regard to case, and for DosFindFiles); each is
// read again when next needed. A tool that reads many large directories
// one after the other calls it to hold one directory's names at a time.
void DosForgetDirectories();
