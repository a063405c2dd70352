// Open files of the DOS view: handles, their positions and transfers,
// sharing locks, lengths and stamps.

#include "platform/dos_fs.h"
#include "platform/dos_fs_internal.h"

#include "platform/fault_seam.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

using namespace dos_internal;

namespace {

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

OpenEntry* EntryOf(int handle) {
    if (handle <= 0 || static_cast<std::size_t>(handle) > g_open.size()) return nullptr;
    OpenEntry* e = &g_open[static_cast<std::size_t>(handle) - 1];
    return e->fd < 0 ? nullptr : e;
}

flock WholeFile(short type) {
    flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end, however far the file grows
    return fl;
}

bool LocksUnsupported(int e) { return e == EINVAL || e == ENOLCK || e == EOPNOTSUPP; }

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

// Creates or empties a file; one another holds under the deny-write lock
// gives 86, untouched. A file this call made is not left behind when it
// fails.
int CreateOrEmpty(const std::string& name, int& handle) {
    handle = -1;
    Resolved r;
    if (int err = ResolveNewFile(name, r)) return err;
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

namespace dos_internal {

int NewHandle(int fd) {
    for (std::size_t i = 0; i < g_open.size(); ++i)
        if (g_open[i].fd < 0) {
            g_open[i] = OpenEntry{fd, 0};
            return static_cast<int>(i + 1);
        }
    g_open.push_back(OpenEntry{fd, 0});
    return static_cast<int>(g_open.size());
}

int FdOf(int handle) {
    OpenEntry* e = EntryOf(handle);
    return e ? e->fd : -1;
}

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
    // Of the flags F_SETFL sets, the opens here use O_NONBLOCK alone: the
    // descriptor's flags need not be read first.
    ::fcntl(fd, F_SETFL, 0);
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

DosFileKind KindOfMode(mode_t m) {
    if (S_ISREG(m)) return DosFileKind::Regular;
    if (S_ISDIR(m)) return DosFileKind::Directory;
    if (S_ISLNK(m)) return DosFileKind::Link;
    return DosFileKind::Other;
}

DosFileId IdOfStat(const struct stat& st) {
    DosFileId id;
    id.exists = true;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<long long>(st.st_size);
    id.changedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return id;
}

} // namespace dos_internal

int DosOpen(const std::string& name, DosOpenMode mode, int& handle) {
    handle = -1;
    Resolved r;
    if (int err = Resolve(name, false, r)) return err;
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    const bool writing = mode != DosOpenMode::Read;
    struct stat st = r.lastStat; // the look that found it, when it is no link
    if ((!r.looked || S_ISLNK(st.st_mode)) && hostcall::Stat(r.host.c_str(), &st) != 0)
        return LastHostError();
    if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
    if (writing && ReadOnlyMode(st)) return DosErrAccessDenied;
    int fd = hostcall::Open(r.host.c_str(), OpenFlags(mode));
    if (fd < 0) return LastHostError();
    return FinishOpen(fd, mode, handle);
}

int DosKindOf(const std::string& name, DosFileKind& kind) {
    kind = DosFileKind::Missing;
    Resolved r;
    if (int err = Resolve(name, false, r)) return err == DosErrFileNotFound ? DosOk : err;
    struct stat st = r.lastStat;
    if (!r.looked && hostcall::Lstat(r.host.c_str(), &st) != 0)
        return errno == ENOENT ? DosOk : LastHostError();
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

long long* DosPositionOf(int handle) {
    OpenEntry* e = EntryOf(handle);
    return e ? &e->pos : nullptr;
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

DosDateTime DosNow() { return FromTime(::time(nullptr)); }
