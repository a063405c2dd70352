// What the files of the DOS file view share among themselves (dos_paths,
// dos_dir_index, dos_find, dos_handles, dos_replace, dos_errors); nothing
// outside them includes it. The public interface is dos_fs.h.
#pragma once

#include "platform/dos_fs.h"

#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace dos_internal {

// ---- Names and paths (dos_paths.cpp) ----

bool IsSeparator(char c);
bool HasWildcard(std::string_view s);
// The upper-case 8.3 form of a host name; false when it does not fit.
bool DosShortName(std::string_view host, std::string& out);
// A name or pattern as the 11 characters of the DOS directory form: name
// blank-padded to 8, extension to 3, "*" filling the rest of its field
// with "?".
std::string ElevenCharForm(std::string_view s);
// Whether an 11-character name matches an 11-character pattern ("?" any
// character there).
bool FormMatches(std::string_view pattern, std::string_view name);
std::string Join(const std::string& dir, const std::string& name);
// The directory that holds a host path ("/" for a name at the root).
std::string ParentOf(const std::string& host);
bool IsDirectory(const std::string& path);

struct Resolved {
    char drive = 0;
    std::string root;
    std::string host;     // the host path
    std::string lastPart; // the last part as written
    bool exists = false;
    // The look at the last part (not following a link) made while it was
    // found, when it was found as written: what a caller would look at
    // next, an instant before.
    bool looked = false;
    struct stat lastStat {};
};
// Turns a DOS name into a host path, part by part. A missing last part is
// an error (53) unless forCreate; a missing directory on the way is 76.
// With lookLast false, a last part in the held directory is found in its
// index alone (for a file made with O_EXCL, which meets whatever stands at
// the name as written anyway).
int Resolve(const std::string& name, bool forCreate, Resolved& r, bool lookLast = true);
// Resolve for a file to be made at `name`: 75 for a directory or a
// drive's root, 64 for a wildcard name.
int ResolveNewFile(const std::string& name, Resolved& r, bool lookLast = true);
// The host directory a directory part names ("" and a bare drive: its
// current directory); 76 when it is none.
int ResolveDirectory(const std::string& dirPart, std::string& host);

// ---- Errors (dos_errors.cpp) ----

// The error number for the errno of the host call that just failed.
int LastHostError();

// ---- The directory index (dos_dir_index.cpp) ----

struct DirIndex {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool settled = false; // built well after the last change it saw
    bool ownStamp = false; // mtime is that of a change this program made
    bool held = false;     // the directory held (DosHoldDirectory): trusted as kept
    struct Name {
        std::string host;
        unsigned char type;     // the directory's entry type (DT_REG, DT_DIR, ...)
        unsigned variants = 1;  // host names with this upper-case form
    };
    std::unordered_map<std::string, Name> byUpper; // upper name -> host name
    // The names that fit 8.3, as DOS shows them, in order: made on the
    // first wildcard search served from this index.
    struct ShortName {
        std::string dos;    // "README.TXT"
        std::string eleven; // "README  TXT"
        const Name* name;
    };
    mutable std::vector<ShortName> shortNames;
    mutable bool shortNamesMade = false;
};

// "." or "..": the entries a directory read passes over.
bool DotEntry(const char* name);
// The next entry of a directory being read; null at its end, or with err
// set when the read fails.
dirent* ReadEntry(DIR* d, int& err);
// The index of dir; with fresh the directory is read again in any case.
// Null with err 0 when dir is no directory; null with the error when it
// cannot be read (no index is then kept of what was read of it).
const DirIndex* IndexOf(const std::string& dir, bool fresh, int& err);
// The host name of part inside dir: exact match first, then without regard
// to case. Empty when there is none; the error when dir cannot be read.
// With `exact`, the look at the name as given is kept there when it found it.
int FindPart(const std::string& dir, const std::string& part, std::string& found,
             struct stat* exact = nullptr, bool lookExact = true);
// Whether dir is the directory held (DosHoldDirectory).
bool IsHeldDirectory(const std::string& dir);
// The host's current directory as it was when the directory was held (no
// run that holds one changes it); empty when none is held.
const std::string& HeldCwd();
// The names of an index that fit 8.3, in DOS-name order.
const std::vector<DirIndex::ShortName>& ShortNamesOf(const DirIndex& idx);
// The current, settled index of dir, if one is held.
const DirIndex* HeldIndex(const std::string& dir);

// One directory about to be changed by this program: its index, when the
// index is current just before the change (else the index is dropped, to be
// read again when next needed).
struct DirChange {
    std::string dir;
    DirIndex* idx = nullptr;
};
DirChange BeginChange(const std::string& host);
// The name left the directory. Of names differing only in case the index
// keeps one, so the removal of one of several drops the index.
void NoteRemoved(DirChange& c, const std::string& host, unsigned char* type = nullptr);
// The name stands in the directory now, a new entry or one already there.
void NoteAdded(DirChange& c, const std::string& host, unsigned char type);
// After the change: the directory's new stamp becomes the index's, one made
// by this program.
void EndChange(DirChange& c);

// The indexes around one move of an entry from one host path to another
// (a rename, in one directory or between two).
struct MoveChange {
    DirChange from, to;
    bool sameDir = false;
};
MoveChange BeginMove(const std::string& fromHost, const std::string& toHost);
// After a move that succeeded.
void EndMove(MoveChange& m, const std::string& fromHost, const std::string& toHost);

// ---- Open files (dos_handles.cpp) ----

// A new handle for an open host descriptor.
int NewHandle(int fd);
// The descriptor of a handle; -1 when the handle is not open.
int FdOf(int handle);
// True when another open file description holds a sharing lock on the file.
bool DeniedWrite(int fd);
// Takes the deny-write lock; 86 while another holds the file.
int TakeDenyWrite(int fd);
bool ReadOnlyMode(const struct stat& st);
int OpenFlags(DosOpenMode mode);
// Refuses anything but a regular file and puts the descriptor back into
// blocking mode.
int CheckRegular(int fd);
// Closes a descriptor, errno kept.
void CloseQuietly(int fd);
DosDateTime FromTime(time_t t);
DosFileKind KindOfMode(mode_t m);
DosFileId IdOfStat(const struct stat& st);

} // namespace dos_internal
