// DOS paths, names, attributes, sharing and error numbers over the host's
// POSIX file system. See dos_fs.h for the rules.

#include "platform/dos_fs.h"

#include "platform/text_basics.h"

#include "platform/fault_seam.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>

extern char** environ;

namespace {

// ---- Names ----

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Characters DOS allows in a name part.
bool DosNameChar(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127) return false;
    static constexpr std::string_view refused = "\"*+,/:;<=>?[\\]|.";
    return refused.find(ch) == std::string_view::npos;
}

// The upper-case 8.3 form of a host name; false when it does not fit.
bool DosShortName(std::string_view host, std::string& out) {
    std::size_t dot = host.find('.');
    std::string_view base = host.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    if (!std::all_of(base.begin(), base.end(), DosNameChar)) return false;
    if (!std::all_of(ext.begin(), ext.end(), DosNameChar)) return false;
    out = Upper(host);
    return true;
}

// A name or pattern as the 11 characters of the DOS directory form: name
// blank-padded to 8, extension to 3, "*" filling the rest of its field
// with "?".
std::string ElevenCharForm(std::string_view s) {
    std::string out(11, ' ');
    std::size_t dot = s.find('.');
    auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                std::fill(out.begin() + static_cast<long>(at + i),
                          out.begin() + static_cast<long>(at + width), '?');
                return;
            }
            out[at + i] = Upper(part[i]);
        }
    };
    fill(s.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) fill(s.substr(dot + 1), 8, 3);
    return out;
}

// ---- Drives ----

std::string CanonicalDir(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf)) return buf;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool IsDirectoryPath(const std::string& path) {
    struct stat st;
    return hostcall::Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host directory named by a drive's variable. Every name resolves
// through its drive's root: the root's host path is worked out once per
// value of the variable, not once per name.
std::string RootOfValue(const char* v) {
    static std::unordered_map<std::string, std::string> known;
    if (auto it = known.find(v); it != known.end()) return it->second;
    std::string root = CanonicalDir(v);
    if (IsDirectoryPath(root)) known.emplace(v, root);
    return root;
}

// The host directory of a drive; empty when the drive is not mapped.
std::string DriveRoot(char letter) {
    letter = Upper(letter);
    if (letter < 'A' || letter > 'Z') return {};
    std::string var = std::string("TARN_DRIVE_") + letter;
    const char* v = std::getenv(var.c_str());
    if (v && *v) return RootOfValue(v);
    return letter == 'C' ? std::string("/") : std::string();
}

bool Inside(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

std::string HostCwd() {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return "/";
}

// The remembered current directories of drives other than the current one
// (host paths; empty means the drive's root).
std::string g_driveDirs[26];

// The drive whose root holds the host path (the longest such root), 0 for
// none. The drive variables are read in one pass over the environment, the
// first of a name counting as getenv takes it.
char DriveOfHostPath(const std::string& path) {
    constexpr std::string_view Prefix = "TARN_DRIVE_";
    char best = 0;
    std::size_t bestLen = 0;
    auto consider = [&](char d, const std::string& root) {
        if (root.empty() || !Inside(path, root)) return;
        if (best == 0 || root.size() > bestLen || (root.size() == bestLen && d < best)) {
            best = d;
            bestLen = root.size();
        }
    };
    bool seen[26] = {};
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry = *e;
        if (entry.size() < Prefix.size() + 2 || entry.compare(0, Prefix.size(), Prefix) != 0) continue;
        const char d = entry[Prefix.size()];
        if (d < 'A' || d > 'Z' || entry[Prefix.size() + 1] != '=' || seen[d - 'A']) continue;
        seen[d - 'A'] = true;
        const char* value = *e + Prefix.size() + 2;
        if (*value) consider(d, RootOfValue(value));
        else seen[d - 'A'] = d != 'C'; // an empty variable leaves C: its default
    }
    if (!seen['C' - 'A']) consider('C', "/");
    return best;
}

// The current host directory of a drive, the current drive's being `cwd`.
std::string DriveCurrentHostDir(char drive, const std::string& root, char current,
                                const std::string& cwd) {
    if (drive == current) return cwd;
    const std::string& d = g_driveDirs[drive - 'A'];
    if (!d.empty() && Inside(d, root)) return d;
    return root;
}

// The current drive for the host's current directory.
char CurrentDriveOf(const std::string& cwd) {
    const char d = DriveOfHostPath(cwd);
    return d ? d : 'C';
}

// ---- Case-insensitive lookup, with a small index per directory so that
// looking up many names in one directory stays linear. An index is kept
// while the directory's identity and modification time stay the same. The
// host stamps directories with a coarse clock, so a change within the same
// tick as the last one may not show; an index built while the directory's
// last change was that recent is therefore read again before a miss is
// believed. Changes this program makes itself are applied to the index of
// their directory as they are made, and the directory's new stamp taken for
// the index's own, so that its next look-up need not read it again. ----

struct DirIndex {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool settled = false; // built well after the last change it saw
    bool ownStamp = false; // mtime is that of a change this program made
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

std::map<std::string, DirIndex> g_indexes;

bool SameStamp(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a change made after now would give the directory a stamp other
// than `mtime`: once the clock is past the stamp by more than the stamps'
// grain. The grain is a clock tick on local file systems that stamp in
// nanoseconds, and two seconds elsewhere (FAT, and network file systems
// whose server keeps its own clock).
bool Settled(const std::string& dir, const timespec& mtime) {
    constexpr long long FineGrainNs = 20'000'000, CoarseGrainNs = 2'000'000'000;
    static constexpr unsigned long FineStamped[] = {
        0xEF53,     // ext2/3/4
        0x01021994, // tmpfs
        0x58465342, // XFS
        0x9123683E, // Btrfs
        0x794C7630, // overlayfs
        0xF2F52010, // F2FS
    };
    struct statfs fs;
    long long grain = CoarseGrainNs;
    if (::statfs(dir.c_str(), &fs) == 0)
        for (unsigned long type : FineStamped)
            if (static_cast<unsigned long>(fs.f_type) == type) grain = FineGrainNs;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long sinceNs = (static_cast<long long>(now.tv_sec) - mtime.tv_sec) * 1'000'000'000LL +
                              (now.tv_nsec - mtime.tv_nsec);
    return sinceNs > grain;
}

int LastHostError();

// The next entry of a directory being read; null at its end, or with err
// set when the read fails.
dirent* ReadEntry(DIR* d, int& err) {
    dirent* e = hostcall::ReadDir(d);
    if (!e && errno != 0) err = LastHostError();
    return e;
}

// The index of dir; with fresh the directory is read again in any case.
// Null with err 0 when dir is no directory; null with the error when it
// cannot be read (no index is then kept of what was read of it).
const DirIndex* IndexOf(const std::string& dir, bool fresh, int& err) {
    err = DosOk;
    struct stat st;
    if (hostcall::Stat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) err = LastHostError();
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) return nullptr;
    auto it = g_indexes.find(dir);
    if (!fresh && it != g_indexes.end() && it->second.dev == st.st_dev &&
        it->second.ino == st.st_ino && SameStamp(it->second.mtime, st.st_mtim))
        return &it->second;
    DIR* d = hostcall::OpenDir(dir.c_str());
    if (!d) {
        err = LastHostError();
        return nullptr;
    }
    if (g_indexes.size() >= 32) g_indexes.clear();
    DirIndex& idx = g_indexes[dir];
    idx = DirIndex{};
    idx.dev = st.st_dev;
    idx.ino = st.st_ino;
    idx.mtime = st.st_mtim;
    idx.settled = Settled(dir, st.st_mtim);
    while (dirent* e = ReadEntry(d, err)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        auto [slot, added] = idx.byUpper.emplace(Upper(name), DirIndex::Name{name, e->d_type});
        if (added) continue;
        ++slot->second.variants;
        if (name < slot->second.host) { // the same host name every time
            slot->second.host = name;
            slot->second.type = e->d_type;
        }
    }
    hostcall::CloseDir(d);
    if (err) {
        g_indexes.erase(dir);
        return nullptr;
    }
    return &idx;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool HasLetter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Whether a miss in idx may be believed without reading the directory
// again: the index saw every change up to its stamp, or the stamp is that of
// this program's own change and still within the stamps' grain (a change by
// another program in that same tick cannot show in the stamp; once the
// grain has passed the directory is read again).
bool MissBelieved(const std::string& dir, const DirIndex& idx) {
    if (idx.settled) return true;
    return idx.ownStamp && !Settled(dir, idx.mtime);
}

// The host name of part inside dir: exact match first, then without regard
// to case. Empty when there is none; the error when dir cannot be read.
int FindPart(const std::string& dir, const std::string& part, std::string& found) {
    found.clear();
    struct stat st;
    if (hostcall::Lstat(Join(dir, part).c_str(), &st) == 0) {
        found = part;
        return DosOk;
    }
    if (!HasLetter(part)) return DosOk; // no other case can match it
    const std::string upper = Upper(part);
    int err = DosOk;
    const DirIndex* idx = IndexOf(dir, false, err);
    if (!idx) return err;
    auto it = idx->byUpper.find(upper);
    const bool gone = it != idx->byUpper.end() && hostcall::Lstat(Join(dir, it->second.host).c_str(), &st) != 0;
    if (gone || (it == idx->byUpper.end() && !MissBelieved(dir, *idx))) {
        idx = IndexOf(dir, true, err);
        if (!idx) return err;
        it = idx->byUpper.find(upper);
    }
    if (it != idx->byUpper.end()) found = it->second.host;
    return DosOk;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return hostcall::Stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Keeping indexes up to date with this program's own changes ----

// The directory and name of a host path.
void SplitHost(const std::string& host, std::string& dir, std::string& name) {
    const std::size_t slash = host.rfind('/');
    dir = slash == 0 ? std::string("/") : host.substr(0, slash);
    name = host.substr(slash + 1);
}

// One directory about to be changed by this program: its index, when the
// index is current just before the change (else the index is dropped, to be
// read again when next needed).
struct DirChange {
    std::string dir;
    DirIndex* idx = nullptr;
};

DirChange BeginChange(const std::string& host) {
    DirChange c;
    std::string name;
    SplitHost(host, c.dir, name);
    auto it = g_indexes.find(c.dir);
    if (it == g_indexes.end()) return c;
    struct stat st;
    DirIndex& idx = it->second;
    if (hostcall::Stat(c.dir.c_str(), &st) == 0 && idx.dev == st.st_dev && idx.ino == st.st_ino &&
        SameStamp(idx.mtime, st.st_mtim))
        c.idx = &idx;
    else
        g_indexes.erase(it);
    return c;
}

void DropIndex(DirChange& c) {
    if (c.idx) g_indexes.erase(c.dir);
    c.idx = nullptr;
}

// The name left the directory. Of names differing only in case the index
// keeps one, so the removal of one of several drops the index.
void NoteRemoved(DirChange& c, const std::string& host, unsigned char* type = nullptr) {
    if (!c.idx) return;
    std::string dir, name;
    SplitHost(host, dir, name);
    auto it = c.idx->byUpper.find(Upper(name));
    if (it == c.idx->byUpper.end() || it->second.host != name || it->second.variants != 1)
        return DropIndex(c);
    if (type) *type = it->second.type;
    c.idx->byUpper.erase(it);
}

// The name stands in the directory now, a new entry or one already there.
void NoteAdded(DirChange& c, const std::string& host, unsigned char type) {
    if (!c.idx) return;
    std::string dir, name;
    SplitHost(host, dir, name);
    auto [it, added] = c.idx->byUpper.emplace(Upper(name), DirIndex::Name{name, type});
    if (added) return;
    if (it->second.host != name) return DropIndex(c); // another case beside it
    it->second.type = type;
}

// After the change: the directory's new stamp becomes the index's, one made
// by this program.
void EndChange(DirChange& c) {
    if (!c.idx) return;
    struct stat st;
    if (hostcall::Stat(c.dir.c_str(), &st) != 0) return DropIndex(c);
    c.idx->mtime = st.st_mtim;
    c.idx->settled = false;
    c.idx->ownStamp = true;
    c.idx->shortNames.clear();
    c.idx->shortNamesMade = false;
}

// The indexes around one move of an entry from one host path to another
// (a rename, in one directory or between two).
struct MoveChange {
    DirChange from, to;
    bool sameDir = false;
};

MoveChange BeginMove(const std::string& fromHost, const std::string& toHost) {
    MoveChange m;
    m.from = BeginChange(fromHost);
    std::string toDir, name;
    SplitHost(toHost, toDir, name);
    m.sameDir = toDir == m.from.dir;
    if (!m.sameDir) m.to = BeginChange(toHost);
    return m;
}

// After a move that succeeded.
void EndMove(MoveChange& m, const std::string& fromHost, const std::string& toHost) {
    unsigned char type = DT_UNKNOWN;
    NoteRemoved(m.from, fromHost, &type);
    DirChange& to = m.sameDir ? m.from : m.to;
    NoteAdded(to, toHost, type);
    EndChange(m.from);
    if (!m.sameDir) EndChange(m.to);
}

struct Resolved {
    char drive = 0;
    std::string root;
    std::string host;     // the host path
    std::string lastPart; // the last part as written
    bool exists = false;
};

std::vector<std::string> SplitParts(std::string_view rest) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : rest) {
        if (IsSeparator(c)) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Turns a DOS name into a host path, part by part. A missing last part is
// an error (53) unless forCreate; a missing directory on the way is 76.
int Resolve(const std::string& name, bool forCreate, Resolved& r) {
    if (name.empty() || name.find('\0') != std::string::npos) return DosErrBadFileName;
    std::string_view rest = name;
    const std::string cwd = HostCwd();
    const char current = CurrentDriveOf(cwd);
    r.drive = current;
    if (rest.size() >= 2 && rest[1] == ':') {
        char d = Upper(rest[0]);
        if (d < 'A' || d > 'Z') return DosErrBadFileName;
        r.drive = d;
        rest.remove_prefix(2);
    }
    if (rest.find(':') != std::string_view::npos) return DosErrBadFileName;
    r.root = DriveRoot(r.drive);
    if (r.root.empty()) return DosErrInvalidDrive;
    std::string cur = (!rest.empty() && IsSeparator(rest[0]))
                          ? r.root
                          : DriveCurrentHostDir(r.drive, r.root, current, cwd);
    std::vector<std::string> parts = SplitParts(rest);
    r.exists = true;
    r.lastPart.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        if (part.size() > NAME_MAX) return DosErrBadFileName;
        if (part == ".") continue;
        if (part == "..") {
            if (cur != r.root && Inside(cur, r.root)) {
                std::size_t slash = cur.rfind('/');
                cur = slash == 0 ? std::string("/") : cur.substr(0, slash);
            }
            continue;
        }
        if (!last && HasWildcard(part)) return DosErrPathNotFound;
        // A part found in cur shows cur to be a directory; only a miss asks.
        std::string found;
        if (int err = FindPart(cur, part, found)) return err;
        if (found.empty()) {
            if (!last || !IsDirectory(cur)) return DosErrPathNotFound;
            r.exists = false;
            r.lastPart = part;
            r.host = Join(cur, part);
            return forCreate ? DosOk : DosErrFileNotFound;
        }
        if (last) r.lastPart = part;
        cur = Join(cur, found);
    }
    r.host = cur;
    return DosOk;
}

// ---- Handles ----

// An open file: the host descriptor and the handle's own byte position.
// Reads and writes go to that position (pread, pwrite), so a seek or a
// position query costs no call to the host.
struct OpenEntry {
    int fd = -1;
    long long pos = 0;
    bool writeBehind = false;  // see DosWriteBehind
    long long behindFrom = 0;  // written since then and not yet sent on its way
};

// Data sent to the disk at a time by a write-behind handle.
constexpr long long WriteBehindBytes = 8LL << 20;

// Starts the writeback of what a write-behind handle wrote since the last
// start, once that is WriteBehindBytes or more.
void WriteBehind(OpenEntry& e) {
    if (e.pos < e.behindFrom) e.behindFrom = e.pos; // written again further back
    if (e.pos - e.behindFrom < WriteBehindBytes) return;
    ::sync_file_range(e.fd, static_cast<off_t>(e.behindFrom), static_cast<off_t>(e.pos - e.behindFrom),
                      SYNC_FILE_RANGE_WRITE);
    e.behindFrom = e.pos;
}

std::vector<OpenEntry> g_open; // handle n is g_open[n - 1]; fd -1 for a free slot

int NewHandle(int fd) {
    for (std::size_t i = 0; i < g_open.size(); ++i)
        if (g_open[i].fd < 0) {
            g_open[i] = OpenEntry{fd, 0};
            return static_cast<int>(i + 1);
        }
    g_open.push_back(OpenEntry{fd, 0});
    return static_cast<int>(g_open.size());
}

OpenEntry* EntryOf(int handle) {
    if (handle <= 0 || static_cast<std::size_t>(handle) > g_open.size()) return nullptr;
    OpenEntry* e = &g_open[static_cast<std::size_t>(handle) - 1];
    return e->fd < 0 ? nullptr : e;
}

int FdOf(int handle) {
    OpenEntry* e = EntryOf(handle);
    return e ? e->fd : -1;
}

// ---- Sharing locks ----

flock WholeFile(short type) {
    flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end, however far the file grows
    return fl;
}

bool LocksUnsupported(int e) { return e == EINVAL || e == ENOLCK || e == EOPNOTSUPP; }

// True when another open file description holds a sharing lock on the file.
bool DeniedWrite(int fd) {
    flock fl = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// Takes the deny-write lock: first as an exclusive lock, which fails while
// anyone else holds the file the same way, then turned into the shared lock
// in one step.
int TakeDenyWrite(int fd) {
    flock ex = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &ex) != 0) {
        if (LocksUnsupported(errno)) return DosOk;
        return DosErrSharingConflict;
    }
    flock sh = WholeFile(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &sh) != 0 && !LocksUnsupported(errno))
        return DosErrSharingConflict;
    return DosOk;
}

bool ReadOnlyMode(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// ---- Errors ----

struct ErrnoEntry {
    int hostErrno;
    int number;
};

constexpr ErrnoEntry kErrnoTable[] = {
    {ENOENT, DosErrFileNotFound},
    {ENOTDIR, DosErrPathNotFound},
    {ELOOP, DosErrPathNotFound},
    {ENAMETOOLONG, DosErrBadFileName},
    {EMFILE, DosErrTooManyHandles},
    {ENFILE, DosErrTooManyHandles},
    {EACCES, DosErrAccessDenied},
    {EPERM, DosErrAccessDenied},
    {EISDIR, DosErrAccessDenied},
    {EEXIST, DosErrFileExists},
    {ENOTEMPTY, DosErrAccessDenied},
    {EBADF, DosErrBadFileNumber},
    {EXDEV, DosErrRenameAcrossDisks},
    {ENOSPC, DosErrDiskFull},
    {EDQUOT, DosErrDiskFull},
    {EFBIG, DosErrDiskFull},
    {EROFS, DosErrWriteProtect},
    {EIO, DosErrDeviceIo},
    {ENXIO, DosErrDeviceUnavailable},
    {ENODEV, DosErrDeviceUnavailable},
    {ENOMEDIUM, DosErrNotReady},
    {EMEDIUMTYPE, DosErrMediaError},
    {EAGAIN, DosErrSharingConflict},
    {ETXTBSY, DosErrSharingConflict},
    {EDEADLK, DosErrLockingConflict},
    {ENOLCK, DosErrLockingConflict},
    {ENOMEM, DosErrOutOfMemory},
    {ENONET, 73},
    {ENETDOWN, 73},
    {EHOSTDOWN, DosErrNotReady},
    {ESTALE, DosErrNotReady},
};

int LastHostError() { return DosErrorFromErrno(errno); }

int OpenFlags(DosOpenMode mode) {
    int base = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode) {
    case DosOpenMode::Read: return base | O_RDONLY;
    case DosOpenMode::Write: return base | O_WRONLY;
    default: return base | O_RDWR;
    }
}

// Refuses anything but a regular file (a FIFO or device would block or
// misbehave) and puts the descriptor back into blocking mode.
int CheckRegular(int fd) {
    struct stat st;
    if (hostcall::Fstat(fd, &st) != 0) return LastHostError();
    if (!S_ISREG(st.st_mode)) return DosErrAccessDenied;
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return DosOk;
}

void CloseQuietly(int fd) {
    int saved = errno;
    hostcall::Close(fd);
    errno = saved;
}

DosDateTime FromTime(time_t t) {
    tm local{};
    ::localtime_r(&t, &local);
    return DosDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool FindFilter(const struct stat& st, uint8_t attributes, uint8_t& attr) {
    if (S_ISDIR(st.st_mode)) {
        attr = DosAttrDirectory;
        return (attributes & DosAttrDirectory) != 0;
    }
    if (!S_ISREG(st.st_mode)) return false;
    attr = DosAttrArchive | (ReadOnlyMode(st) ? DosAttrReadOnly : 0);
    return true;
}

DosDirEntry EntryFor(const std::string& dosName, const struct stat& st, uint8_t attr) {
    DosDirEntry e;
    e.name = dosName;
    e.size = static_cast<uint64_t>(st.st_size);
    e.written = FromTime(st.st_mtim.tv_sec);
    e.attributes = attr;
    return e;
}

// Whether a failed look at a directory's entry means only that it is gone
// (or a link that leads nowhere), so that the entry is passed over.
bool EntryGone(int hostErrno) { return hostErrno == ENOENT || hostErrno == ENOTDIR || hostErrno == ELOOP; }

// The directory part of a file fileSpec (with its drive) and the pattern after it.
void SplitSpec(const std::string& fileSpec, std::string& dirPart, std::string& pattern) {
    std::size_t cut = fileSpec.find_last_of("\\/");
    if (cut == std::string::npos)
        cut = (fileSpec.size() >= 2 && fileSpec[1] == ':') ? 1 : std::string::npos;
    dirPart = cut == std::string::npos ? std::string() : fileSpec.substr(0, cut + 1);
    pattern = cut == std::string::npos ? fileSpec : fileSpec.substr(cut + 1);
}

int ResolveDirectory(const std::string& dirPart, std::string& host) {
    Resolved r;
    // A bare drive or an empty part names the drive's current directory.
    std::string path = dirPart.empty() ? std::string(".") : dirPart;
    if (path.size() == 2 && path[1] == ':') path += '.';
    int err = Resolve(path, false, r);
    if (err == DosErrFileNotFound) return DosErrPathNotFound;
    if (err) return err;
    if (!IsDirectory(r.host)) return DosErrPathNotFound;
    host = r.host;
    return DosOk;
}

} // namespace

int DosErrorFromErrno(int hostErrno) {
    for (const ErrnoEntry& e : kErrnoTable)
        if (e.hostErrno == hostErrno) return e.number;
    return DosErrUndefined;
}

bool DosWildcardMatch(const std::string& pattern, const std::string& name) {
    std::string p = ElevenCharForm(pattern);
    std::string n = ElevenCharForm(name);
    for (int i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

int DosFindFiles(const std::string& fileSpec, uint8_t attributes, std::vector<DosDirEntry>& found) {
    found.clear();
    if (fileSpec.empty() || fileSpec.find('\0') != std::string::npos) return DosErrBadFileName;
    std::string dirPart, pattern, dir;
    SplitSpec(fileSpec, dirPart, pattern);
    if (int err = ResolveDirectory(dirPart, dir)) return err;
    if (pattern.empty() || pattern == "." || pattern == "..") return DosOk;
    if (!HasWildcard(pattern)) {
        // A name given in full is found whatever its length.
        std::string host;
        if (int err = FindPart(dir, pattern, host)) return err;
        struct stat st;
        uint8_t attr = 0;
        if (host.empty()) return DosOk;
        if (hostcall::Stat(Join(dir, host).c_str(), &st) != 0) return EntryGone(errno) ? DosOk : LastHostError();
        if (FindFilter(st, attributes, attr)) found.push_back(EntryFor(Upper(host), st, attr));
        return DosOk;
    }
    int err = DosOk;
    const DirIndex* idx = IndexOf(dir, true, err); // a listing reads the directory itself
    if (!idx) return err ? err : DosErrPathNotFound;
    // Each entry is asked for relative to the directory, not by its whole
    // path: a directory of thousands of files then costs no path walk each.
    const int dirFd = hostcall::OpenDirFd(dir.c_str());
    for (const auto& [upper, name] : idx->byUpper) {
        const std::string& host = name.host;
        std::string shortName;
        if (!DosShortName(host, shortName) || !DosWildcardMatch(pattern, shortName)) continue;
        // Of names differing only in case the index keeps the byte-smallest,
        // which is the one written in capitals when there is one.
        struct stat st;
        const int got = dirFd >= 0 ? hostcall::Fstatat(dirFd, host.c_str(), &st, 0)
                                   : hostcall::Stat(Join(dir, host).c_str(), &st);
        if (got != 0 && !EntryGone(errno)) {
            err = LastHostError();
            break;
        }
        uint8_t attr = 0;
        if (got == 0 && FindFilter(st, attributes, attr)) found.push_back(EntryFor(shortName, st, attr));
    }
    if (dirFd >= 0) hostcall::CloseDirFd(dirFd);
    if (err) {
        found.clear();
        return err;
    }
    std::sort(found.begin(), found.end(),
              [](const DosDirEntry& a, const DosDirEntry& b) { return a.name < b.name; });
    return DosOk;
}

namespace {

// Whether a directory entry is a file DosFindFiles takes: the entry's type
// where the directory tells it, else the file itself is asked.
bool FoundKind(const std::string& dir, const std::string& host, unsigned char type, uint8_t attributes) {
    if (type == DT_REG) return true;
    if (type == DT_DIR) return (attributes & DosAttrDirectory) != 0;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat st;
    uint8_t attr = 0;
    return hostcall::Stat(Join(dir, host).c_str(), &st) == 0 && FindFilter(st, attributes, attr);
}

const std::vector<DirIndex::ShortName>& ShortNamesOf(const DirIndex& idx) {
    if (idx.shortNamesMade) return idx.shortNames;
    std::string dos;
    for (const auto& [upper, name] : idx.byUpper)
        if (DosShortName(name.host, dos)) idx.shortNames.push_back({dos, ElevenCharForm(dos), &name});
    std::sort(idx.shortNames.begin(), idx.shortNames.end(),
              [](const DirIndex::ShortName& a, const DirIndex::ShortName& b) { return a.dos < b.dos; });
    idx.shortNamesMade = true;
    return idx.shortNames;
}

// One name a search found while reading a directory: its DOS name (at most
// 12 characters, the rest zero), which of its characters are lower case in
// the host name, and the directory's entry type.
struct ScannedName {
    char dos[12];
    uint16_t lower;
    unsigned char type;
};

std::string HostNameOf(const ScannedName& n) {
    std::string host(n.dos, strnlen(n.dos, sizeof n.dos));
    for (std::size_t i = 0; i < host.size(); ++i)
        if (n.lower & (1u << i)) host[i] = static_cast<char>(host[i] - 'A' + 'a');
    return host;
}

// In DOS-name order; of names differing only in case, the byte-smallest
// host name first, the one an index keeps.
bool ScannedBefore(const ScannedName& a, const ScannedName& b) {
    const int c = std::memcmp(a.dos, b.dos, sizeof a.dos);
    if (c != 0) return c < 0;
    return a.lower != b.lower && HostNameOf(a) < HostNameOf(b);
}

// The names in dir that fit 8.3 and match the 11-character pattern form,
// read in one pass without building the directory's index. The error when
// the directory cannot be read.
int ScanMatches(const std::string& dir, const std::string& form, std::vector<ScannedName>& out) {
    DIR* d = hostcall::OpenDir(dir.c_str());
    if (!d) return LastHostError();
    std::string dos;
    int err = DosOk;
    while (dirent* e = ReadEntry(d, err)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (!DosShortName(name, dos)) continue;
        const std::string eleven = ElevenCharForm(dos);
        bool match = true;
        for (int i = 0; i < 11 && match; ++i) match = form[i] == '?' || form[i] == eleven[i];
        if (!match) continue;
        ScannedName n{};
        std::memcpy(n.dos, dos.data(), dos.size());
        for (std::size_t i = 0; name[i]; ++i)
            if (name[i] >= 'a' && name[i] <= 'z') n.lower = static_cast<uint16_t>(n.lower | (1u << i));
        n.type = e->d_type;
        out.push_back(n);
    }
    hostcall::CloseDir(d);
    if (err) out.clear();
    return err;
}

// The current, settled index of dir, if one is held.
const DirIndex* HeldIndex(const std::string& dir) {
    auto it = g_indexes.find(dir);
    if (it == g_indexes.end() || !it->second.settled) return nullptr;
    struct stat st;
    if (hostcall::Stat(dir.c_str(), &st) != 0 || it->second.dev != st.st_dev || it->second.ino != st.st_ino ||
        !SameStamp(it->second.mtime, st.st_mtim))
        return nullptr;
    return &it->second;
}

} // namespace

int DosFindNames(const std::string& fileSpec, uint8_t attributes, std::vector<std::string>& names) {
    names.clear();
    std::string dirPart, pattern, dir;
    SplitSpec(fileSpec, dirPart, pattern);
    if (fileSpec.empty() || !HasWildcard(pattern)) { // a name given in full
        std::vector<DosDirEntry> found;
        const int err = DosFindFiles(fileSpec, attributes, found);
        for (const DosDirEntry& e : found) names.push_back(e.name);
        return err;
    }
    if (fileSpec.find('\0') != std::string::npos) return DosErrBadFileName;
    if (int err = ResolveDirectory(dirPart, dir)) return err;
    const std::string form = ElevenCharForm(pattern);
    // A held index serves while the directory is unchanged since it was
    // read; else the directory is read once, as the host gives it.
    if (const DirIndex* idx = HeldIndex(dir)) {
        for (const DirIndex::ShortName& n : ShortNamesOf(*idx)) {
            bool match = true;
            for (int i = 0; i < 11 && match; ++i) match = form[i] == '?' || form[i] == n.eleven[i];
            if (match && FoundKind(dir, n.name->host, n.name->type, attributes)) names.push_back(n.dos);
        }
        return DosOk;
    }
    std::vector<ScannedName> scanned;
    if (int err = ScanMatches(dir, form, scanned)) return err;
    std::sort(scanned.begin(), scanned.end(), ScannedBefore);
    names.reserve(scanned.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) {
        const ScannedName& n = scanned[i];
        if (i > 0 && std::memcmp(n.dos, scanned[i - 1].dos, sizeof n.dos) == 0) continue; // another case
        const bool plain = n.type == DT_REG || n.type == DT_DIR;
        if (FoundKind(dir, plain ? std::string() : HostNameOf(n), n.type, attributes))
            names.emplace_back(n.dos, strnlen(n.dos, sizeof n.dos));
    }
    return DosOk;
}

int DosHostPath(const std::string& name, bool forCreate, std::string& hostPath) {
    Resolved r;
    int err = Resolve(name, forCreate, r);
    hostPath = r.host;
    return err;
}

namespace {

// The checks and locks every open ends with: a regular file, back in
// blocking mode, under the sharing the mode asks for; the descriptor is
// closed when any of them fails.
int FinishOpen(int fd, DosOpenMode mode, int& handle) {
    int err = CheckRegular(fd);
    if (!err && mode == DosOpenMode::DenyWrite) err = TakeDenyWrite(fd);
    else if (!err && mode != DosOpenMode::Read && DeniedWrite(fd)) err = DosErrSharingConflict;
    if (err) {
        CloseQuietly(fd);
        return err;
    }
    handle = NewHandle(fd);
    return DosOk;
}

} // namespace

int DosOpen(const std::string& name, DosOpenMode mode, int& handle) {
    handle = -1;
    Resolved r;
    if (int err = Resolve(name, false, r)) return err;
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    const bool writing = mode != DosOpenMode::Read;
    struct stat st;
    if (hostcall::Stat(r.host.c_str(), &st) != 0) return LastHostError();
    if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
    if (writing && ReadOnlyMode(st)) return DosErrAccessDenied;
    int fd = hostcall::Open(r.host.c_str(), OpenFlags(mode));
    if (fd < 0) return LastHostError();
    return FinishOpen(fd, mode, handle);
}

namespace {

DosFileKind KindOfMode(mode_t m) {
    if (S_ISREG(m)) return DosFileKind::Regular;
    if (S_ISDIR(m)) return DosFileKind::Directory;
    if (S_ISLNK(m)) return DosFileKind::Link;
    return DosFileKind::Other;
}

} // namespace

int DosKindOf(const std::string& name, DosFileKind& kind) {
    kind = DosFileKind::Missing;
    Resolved r;
    if (int err = Resolve(name, false, r)) return err == DosErrFileNotFound ? DosOk : err;
    struct stat st;
    if (hostcall::Lstat(r.host.c_str(), &st) != 0) return errno == ENOENT ? DosOk : LastHostError();
    kind = KindOfMode(st.st_mode);
    return DosOk;
}

int DosOpenUntrusted(const std::string& name, DosOpenMode mode, int& handle, DosFileKind& kind) {
    handle = -1;
    kind = DosFileKind::Missing;
    Resolved r;
    if (int err = Resolve(name, false, r)) return err;
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    const bool writing = mode != DosOpenMode::Read;
    int fd = hostcall::Open(r.host.c_str(), OpenFlags(mode) | O_NOFOLLOW);
    if (fd < 0) {
        int e = errno;
        struct stat st;
        if (hostcall::Lstat(r.host.c_str(), &st) == 0) {
            kind = KindOfMode(st.st_mode);
            if (kind != DosFileKind::Regular) return DosErrAccessDenied;
        }
        if (e == ELOOP) {
            kind = DosFileKind::Link;
            return DosErrAccessDenied;
        }
        return DosErrorFromErrno(e);
    }
    struct stat st;
    if (hostcall::Fstat(fd, &st) != 0) {
        int err = LastHostError();
        CloseQuietly(fd);
        return err;
    }
    kind = KindOfMode(st.st_mode);
    if (kind != DosFileKind::Regular || (writing && ReadOnlyMode(st))) {
        CloseQuietly(fd);
        return DosErrAccessDenied;
    }
    return FinishOpen(fd, mode, handle);
}


int DosListEntries(const std::string& dir, std::vector<DosRawEntry>& entries) {
    entries.clear();
    if (dir.find('\0') != std::string::npos) return DosErrBadFileName;
    std::string host;
    if (int err = ResolveDirectory(dir, host)) return err;
    const int fd = hostcall::OpenDirFd(host.c_str());
    if (fd < 0) return LastHostError();
    DIR* d = hostcall::FdOpenDir(fd, host.c_str());
    if (!d) {
        int err = LastHostError();
        hostcall::CloseDirFd(fd);
        return err;
    }
    int err = DosOk;
    while (dirent* e = ReadEntry(d, err)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        DosRawEntry entry;
        entry.host = name;
        struct stat st;
        // An entry gone since the directory was read stays Missing.
        if (hostcall::Fstatat(::dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.kind = KindOfMode(st.st_mode);
        } else if (!EntryGone(errno)) {
            err = LastHostError();
            break;
        }
        if (!DosShortName(entry.host, entry.dos)) entry.dos.clear();
        entries.push_back(std::move(entry));
    }
    hostcall::CloseDir(d);
    if (err) {
        entries.clear();
        return err;
    }
    auto before = [](const DosRawEntry& a, const DosRawEntry& b) {
        if (a.dos.empty() != b.dos.empty()) return b.dos.empty();
        if (a.dos != b.dos) return a.dos < b.dos;
        return a.host < b.host;
    };
    std::sort(entries.begin(), entries.end(), before);
    // Of a run of equal DOS names the first owns it; the others lose it.
    bool cleared = false;
    for (std::size_t i = entries.size(); i-- > 1;)
        if (!entries[i].dos.empty() && entries[i].dos == entries[i - 1].dos) {
            entries[i].dos.clear();
            cleared = true;
        }
    if (cleared) std::sort(entries.begin(), entries.end(), before);
    return DosOk;
}

namespace {

// Creates or empties a file; one another holds under the deny-write lock
// gives 86, untouched. A file this call made is not left behind when it
// fails.
int CreateOrEmpty(const std::string& name, int& handle) {
    handle = -1;
    Resolved r;
    if (int err = Resolve(name, true, r)) return err;
    if (r.lastPart.empty()) return DosErrAccessDenied; // a directory, or a drive's root
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    struct stat st;
    if (r.exists && hostcall::Stat(r.host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
        if (ReadOnlyMode(st)) return DosErrReadOnlyConflict;
    }
    DirChange change = BeginChange(r.host);
    int fd = hostcall::Open(r.host.c_str(), OpenFlags(DosOpenMode::ReadWrite) | O_CREAT, 0666);
    if (fd < 0) {
        int e = errno;
        if (e == ENOSPC && !r.exists) return DosErrDirectoryFull;
        if (e == EACCES && r.exists) return DosErrReadOnlyConflict;
        return DosErrorFromErrno(e);
    }
    int err = CheckRegular(fd);
    if (!err && DeniedWrite(fd)) err = DosErrSharingConflict;
    if (!err && hostcall::Ftruncate(fd, 0) != 0) err = LastHostError();
    if (err) {
        CloseQuietly(fd);
        if (!r.exists && err != DosErrSharingConflict) hostcall::Unlink(r.host.c_str());
        return err;
    }
    if (!r.exists) {
        NoteAdded(change, r.host, DT_REG);
        EndChange(change);
    }
    handle = NewHandle(fd);
    return DosOk;
}

} // namespace

int DosCreate(const std::string& name, int& handle) { return CreateOrEmpty(name, handle); }

int DosClose(int handle) {
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    const int fd = e->fd;
    e->fd = -1;
    return hostcall::Close(fd) == 0 || errno == EINTR ? DosOk : LastHostError();
}

std::vector<int> DosOpenHandles() {
    std::vector<int> open;
    for (std::size_t i = 0; i < g_open.size(); ++i)
        if (g_open[i].fd >= 0) open.push_back(static_cast<int>(i + 1));
    return open;
}

int DosRead(int handle, void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    auto* p = static_cast<char*>(buffer);
    while (got < count) {
        ssize_t n = hostcall::Pread(e->fd, p + got, count - got, static_cast<off_t>(e->pos));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastHostError();
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        e->pos += n;
    }
    return DosOk;
}

int DosWrite(int handle, const void* buffer, std::size_t count, std::size_t& written) {
    written = 0;
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    if (int refused = FaultWriteRefused(count)) return refused;
    const auto* p = static_cast<const char*>(buffer);
    while (written < count) {
        ssize_t n = hostcall::Pwrite(e->fd, p + written, count - written, static_cast<off_t>(e->pos));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastHostError();
        if (n == 0) break;
        written += static_cast<std::size_t>(n);
        e->pos += n;
    }
    if (e->writeBehind) WriteBehind(*e);
    return DosOk;
}

namespace {

// Moves the pieces' bytes to (or from) the file at the handle's position,
// 1024 pieces a host call at most; a call that moves fewer bytes than
// asked goes on from where it stopped, and one that moves none ends it
// (the caller compares `moved` with the total).
int MovePieces(OpenEntry& e, const DosPiece* pieces, std::size_t count, bool write, std::size_t& moved) {
    moved = 0;
    constexpr std::size_t MaxPieces = 1024;
    iovec vector[MaxPieces];
    std::size_t at = 0, skip = 0; // the next piece, and its bytes already moved
    while (at < count) {
        int n = 0;
        for (std::size_t i = at; i < count && n < static_cast<int>(MaxPieces); ++i, ++n) {
            const std::size_t from = i == at ? skip : 0;
            vector[n].iov_base = const_cast<char*>(static_cast<const char*>(pieces[i].data) + from);
            vector[n].iov_len = pieces[i].size - from;
        }
        ssize_t done = write ? hostcall::Pwritev(e.fd, vector, n, static_cast<off_t>(e.pos))
                             : hostcall::Preadv(e.fd, vector, n, static_cast<off_t>(e.pos));
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return LastHostError();
        moved += static_cast<std::size_t>(done);
        e.pos += done;
        std::size_t left = static_cast<std::size_t>(done);
        while (at < count && left >= pieces[at].size - skip) {
            left -= pieces[at].size - skip;
            ++at;
            skip = 0;
        }
        if (at < count) skip += left;
        if (done == 0) break;
    }
    return DosOk;
}

} // namespace

int DosWriteGather(int handle, const DosPiece* pieces, std::size_t count, std::size_t& written) {
    written = 0;
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += pieces[i].size;
    if (int refused = FaultWriteRefused(total)) return refused;
    if (int err = MovePieces(*e, pieces, count, true, written)) return err;
    if (e->writeBehind) WriteBehind(*e);
    return DosOk;
}

int DosReadScatter(int handle, const DosPiece* pieces, std::size_t count, std::size_t& got) {
    got = 0;
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    return MovePieces(*e, pieces, count, false, got);
}

int DosWriteBehind(int handle) {
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    e->writeBehind = true;
    e->behindFrom = e->pos;
    return DosOk;
}

int DosFlush(int handle) {
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    return hostcall::Fsync(fd) == 0 ? DosOk : LastHostError();
}

int DosSyncFileSystem(int handle) {
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    return hostcall::Syncfs(fd) == 0 ? DosOk : LastHostError();
}

int DosSeek(int handle, long long position) {
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    if (position < 0) return DosErrDeviceIo; // a seek error
    e->pos = position;
    return DosOk;
}

int DosTell(int handle, long long& position) {
    position = -1;
    OpenEntry* e = EntryOf(handle);
    if (!e) return DosErrBadFileNumber;
    position = e->pos;
    return DosOk;
}

int DosLength(int handle, long long& length) {
    length = -1;
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    struct stat st;
    if (hostcall::Fstat(fd, &st) != 0) return LastHostError();
    length = st.st_size;
    return DosOk;
}

int DosFileIdentity(int handle, uint64_t& device, uint64_t& file) {
    device = file = 0;
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    struct stat st;
    if (hostcall::Fstat(fd, &st) != 0) return LastHostError();
    device = st.st_dev;
    file = st.st_ino;
    return DosOk;
}

int DosGetStamp(int handle, DosDateTime& written) {
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    struct stat st;
    if (hostcall::Fstat(fd, &st) != 0) return LastHostError();
    written = FromTime(st.st_mtim.tv_sec);
    return DosOk;
}

int DosSetStamp(int handle, const DosDateTime& w) {
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    tm local{};
    local.tm_year = w.year - 1900;
    local.tm_mon = w.month - 1;
    local.tm_mday = w.day;
    local.tm_hour = w.hour;
    local.tm_min = w.minute;
    local.tm_sec = w.second;
    local.tm_isdst = -1;
    time_t t = ::mktime(&local);
    if (t == static_cast<time_t>(-1)) return DosErrInvalidDate;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = t;
    times[1].tv_nsec = 0;
    return ::futimens(fd, times) == 0 ? DosOk : LastHostError();
}

int DosDelete(const std::string& name) {
    Resolved r;
    if (int err = Resolve(name, false, r)) return err;
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    struct stat st;
    if (hostcall::Lstat(r.host.c_str(), &st) != 0) return LastHostError();
    if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
    if (S_ISREG(st.st_mode) && ReadOnlyMode(st)) return DosErrAccessDenied;
    DirChange change = BeginChange(r.host);
    if (hostcall::Unlink(r.host.c_str()) != 0) return LastHostError();
    NoteRemoved(change, r.host);
    EndChange(change);
    return DosOk;
}

namespace {

// Resolves both names of a rename; the new one may not exist yet.
int ResolvePair(const std::string& oldName, const std::string& newName, Resolved& from,
                Resolved& to) {
    if (int err = Resolve(oldName, false, from)) return err;
    if (int err = Resolve(newName, true, to)) return err;
    if (from.drive != to.drive) return DosErrRenameAcrossDisks;
    if (HasWildcard(from.lastPart) || HasWildcard(to.lastPart)) return DosErrBadFileName;
    if (from.lastPart.empty() || to.lastPart.empty()) return DosErrAccessDenied;
    return DosOk;
}

std::string ParentOf(const std::string& host) {
    std::size_t slash = host.rfind('/');
    return slash == 0 ? std::string("/") : host.substr(0, slash);
}

} // namespace

int DosRename(const std::string& oldName, const std::string& newName) {
    Resolved from, to;
    if (int err = ResolvePair(oldName, newName, from, to)) return err;
    std::string target = to.host;
    if (to.exists) {
        // Only the file itself may stand under the new name: a change of case.
        if (to.host != from.host) return DosErrFileExists;
        target = Join(ParentOf(to.host), to.lastPart);
        if (target == from.host) return DosOk;
    }
    MoveChange move = BeginMove(from.host, target);
    if (hostcall::RenameNoReplace(from.host.c_str(), target.c_str()) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return LastHostError();
        // File systems without the no-replace rename: test, then rename.
        struct stat st;
        if (hostcall::Lstat(target.c_str(), &st) == 0) return DosErrFileExists;
        if (hostcall::Rename(from.host.c_str(), target.c_str()) != 0) return LastHostError();
    }
    EndMove(move, from.host, target);
    return DosOk;
}

namespace {

// Renames `from` over `to` in one step, refusing a directory or a
// read-only file in `to`'s place, and keeps the directory indexes in step.
int RenameOver(const Resolved& from, const Resolved& to) {
    struct stat st;
    if (to.exists && hostcall::Stat(to.host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
        if (ReadOnlyMode(st)) return DosErrReadOnlyConflict;
    }
    MoveChange move = BeginMove(from.host, to.host);
    if (hostcall::Rename(from.host.c_str(), to.host.c_str()) != 0) return LastHostError();
    EndMove(move, from.host, to.host);
    return DosOk;
}

} // namespace

int DosReplace(const std::string& oldName, const std::string& newName) {
    Resolved from, to;
    if (int err = ResolvePair(oldName, newName, from, to)) return err;
    return RenameOver(from, to);
}

char DosCurrentDrive() {
    return CurrentDriveOf(HostCwd());
}

int DosCurrentDir(char drive, std::string& dir) {
    dir.clear();
    const std::string cwd = HostCwd();
    const char current = CurrentDriveOf(cwd);
    drive = drive == 0 ? current : Upper(drive);
    std::string root = DriveRoot(drive);
    if (root.empty()) return DosErrInvalidDrive;
    std::string host = DriveCurrentHostDir(drive, root, current, cwd);
    dir.assign(1, '\\');
    if (!Inside(host, root)) return DosOk;
    // As DOS shows it, in capitals; parts resolve without regard to case.
    const std::size_t skip = root == "/" ? 1 : std::min(host.size(), root.size() + 1);
    for (std::size_t i = skip; i < host.size(); ++i) dir.push_back(host[i] == '/' ? '\\' : Upper(host[i]));
    return DosOk;
}

int DosChangeDir(const std::string& path) {
    Resolved r;
    int err = Resolve(path, false, r);
    if (err == DosErrFileNotFound) return DosErrPathNotFound;
    if (err) return err;
    if (!IsDirectory(r.host)) return DosErrPathNotFound;
    if (r.drive == DosCurrentDrive()) return ::chdir(r.host.c_str()) == 0 ? DosOk : LastHostError();
    g_driveDirs[r.drive - 'A'] = CanonicalDir(r.host);
    return DosOk;
}

DosDateTime DosNow() { return FromTime(::time(nullptr)); }

// ---- Replacing files safely ----

namespace {

DosFileId IdOfStat(const struct stat& st) {
    DosFileId id;
    id.exists = true;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<long long>(st.st_size);
    id.changedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

} // namespace

int DosIdentity(const std::string& name, DosFileId& id) {
    id = DosFileId{};
    Resolved r;
    int err = Resolve(name, true, r);
    if (err) return err;
    struct stat st;
    if (hostcall::Stat(r.host.c_str(), &st) != 0) return errno == ENOENT ? DosOk : LastHostError();
    if (!S_ISREG(st.st_mode)) return DosErrAccessDenied;
    id = IdOfStat(st);
    return DosOk;
}

int DosHandleIdentity(int handle, DosFileId& id) {
    id = DosFileId{};
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    struct stat st;
    if (hostcall::Fstat(fd, &st) != 0) return LastHostError();
    id = IdOfStat(st);
    return DosOk;
}

int DosTruncate(int handle, long long length) {
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    if (length < 0) return DosErrInvalidParameter;
    return hostcall::Ftruncate(fd, static_cast<off_t>(length)) == 0 ? DosOk : LastHostError();
}

int DosLockHandle(int handle) {
    int fd = FdOf(handle);
    if (fd < 0) return DosErrBadFileNumber;
    return TakeDenyWrite(fd);
}


namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes what stands at host unless a running program holds it: the entry
// itself, never what a link points to. 86 while the regular file there is
// under a sharing lock. A work file in use was made new and has that one
// name, so a file of several names is a link, whoever holds the file.
int RemoveLeftover(const std::string& host) {
    struct stat st;
    if (hostcall::Lstat(host.c_str(), &st) != 0) return errno == ENOENT ? DosOk : LastHostError();
    if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
    if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
        int fd = hostcall::Open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) return LastHostError();
        if (fd >= 0) {
            struct stat held;
            const bool busy = hostcall::Fstat(fd, &held) == 0 && SameFile(held, st) && DeniedWrite(fd);
            CloseQuietly(fd);
            if (busy) return DosErrSharingConflict;
        }
    }
    if (hostcall::Unlink(host.c_str()) != 0 && errno != ENOENT) return LastHostError();
    return DosOk;
}

// The work files made, by host path and file: a run of the program removes
// those it made and left behind when it ends.
struct MadeWork {
    std::string host;
    struct stat file;
};
std::vector<MadeWork> g_madeWork;

} // namespace

std::size_t DosWorkFilesMade() { return g_madeWork.size(); }

void DosRemoveWorkFilesFrom(std::size_t mark) {
    for (std::size_t i = mark; i < g_madeWork.size(); ++i) {
        struct stat now;
        if (hostcall::Lstat(g_madeWork[i].host.c_str(), &now) == 0 && SameFile(now, g_madeWork[i].file))
            hostcall::Unlink(g_madeWork[i].host.c_str());
    }
    if (mark < g_madeWork.size()) g_madeWork.resize(mark);
}

int DosCreateWork(const std::string& name, int& handle) {
    handle = -1;
    Resolved r;
    if (int err = Resolve(name, true, r)) return err;
    if (r.lastPart.empty()) return DosErrAccessDenied; // a directory, or a drive's root
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    DirChange change = BeginChange(r.host);
    constexpr int Attempts = 3;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (int err = RemoveLeftover(r.host)) return err;
        int fd = hostcall::Open(r.host.c_str(),
                                OpenFlags(DosOpenMode::ReadWrite) | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue; // made again meanwhile: looked at once more
            return errno == ENOSPC ? DosErrDirectoryFull : LastHostError();
        }
        int err = CheckRegular(fd);
        if (!err) err = TakeDenyWrite(fd);
        if (err) {
            CloseQuietly(fd);
            if (err != DosErrSharingConflict) hostcall::Unlink(r.host.c_str());
            return err;
        }
        // Another copy may have taken the new file for a leftover before the
        // lock was on it: the name must still hold this file.
        struct stat mine, named;
        if (hostcall::Fstat(fd, &mine) == 0 && hostcall::Lstat(r.host.c_str(), &named) == 0 && SameFile(mine, named)) {
            NoteAdded(change, r.host, DT_REG);
            EndChange(change);
            g_madeWork.push_back(MadeWork{r.host, mine});
            handle = NewHandle(fd);
            return DosOk;
        }
        CloseQuietly(fd);
    }
    return DosErrSharingConflict;
}

int DosReplaceChecked(const std::string& oldName, const std::string& newName, uint64_t device,
                      uint64_t inode) {
    Resolved from, to;
    if (int err = ResolvePair(oldName, newName, from, to)) return err;
    struct stat st;
    if (hostcall::Lstat(from.host.c_str(), &st) != 0) return LastHostError();
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_dev) != device ||
        static_cast<uint64_t>(st.st_ino) != inode)
        return DosErrSharingConflict;
    return RenameOver(from, to);
}

int DosLink(const std::string& oldName, const std::string& newName) {
    Resolved from, to;
    if (int err = ResolvePair(oldName, newName, from, to)) return err;
    if (to.exists) return DosErrFileExists;
    DirChange change = BeginChange(to.host);
    if (hostcall::Link(from.host.c_str(), to.host.c_str()) != 0) return LastHostError();
    NoteAdded(change, to.host, DT_UNKNOWN);
    EndChange(change);
    return DosOk;
}

int DosSyncDirectory(const std::string& name) {
    Resolved r;
    if (int err = Resolve(name, true, r)) return err;
    const std::string dir = r.lastPart.empty() ? r.host : ParentOf(r.host);
    int fd = hostcall::Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastHostError();
    int err = hostcall::Fsync(fd) == 0 || errno == EINVAL ? DosOk : LastHostError();
    if (hostcall::Close(fd) != 0 && !err) err = LastHostError();
    return err;
}

void DosForgetDirectories() {
    g_indexes.clear();
}
