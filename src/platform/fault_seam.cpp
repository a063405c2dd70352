/*
 * Puts a fault check and an optional call log in front of POSIX file calls. Most wrappers in
 * hostcall follow one path: they record the call in g_log, ask Next for a verdict, then return a
 * failure with errno set or make the real call. Because recording comes first, a call made to fail
 * still appears in the log. The Fault functions outside hostcall set up or read the shared state:
 * g_plan for host call faults and counts, g_other for the faults that callers ask about
 * themselves. Arming a plan replaces the old one and its counts, so FaultAlso has to come after
 * FaultArm, not before.
 */
#include "platform/fault_seam.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// Filled by position in FaultAlso, FaultArmOn and FaultSignal, so a field added or moved here must
// be matched in all three.
struct Fault {
    FaultOp op = FaultOp::Open;
    long long nth = 0; // FaultEveryCall: each call
    int hostErrno = 0;
    bool shortCount = false;
    bool struck = false;
    int signal = 0; // sent instead of failing
    std::string onPath; // only calls concerning a path ending in it count
    long long seen = 0; // of those calls
};

struct Plan {
    std::vector<Fault> faults;
    // Indexed by the FaultOp value and counted even with no fault armed, which lets a test measure
    // a run first.
    long long calls[FaultOpCount] = {};
};
Plan g_plan;

// The faults that are not host calls failing.
struct Other {
    long long writeBudget = -1; // bytes that may still be written; -1 no limit
    int writeError = 0;
    bool allocation = false;
    // -1 means none armed; FaultEmsStrikes puts it back once the status has been handed out.
    int emsFunction = -1;
    int emsStatus = 0;
};
Other g_other;

struct Log {
    bool on = false;
    std::vector<FaultCall> calls;
    std::map<int, std::string> paths; // descriptor -> the path it was opened with
};
Log g_log;

// The directories being read, by their paths: a read of one concerns it.
std::map<DIR*, std::string> g_dirs;
std::map<int, std::string> g_dirFds; // the same for descriptors of OpenDirFd

// Matches whole path parts only: "A.ZIP" fits "DL/A.ZIP", where a slash comes before the match,
// but not "DL/XA.ZIP", where an X does.
bool EndsWithPath(const std::string& path, const std::string& end) {
    if (path.size() < end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0) return false;
    return path.size() == end.size() || path[path.size() - end.size() - 1] == '/';
}

void Record(FaultOp op, const char* path, const char* to = "") {
    if (g_log.on) g_log.calls.push_back(FaultCall{op, path ? path : "", to ? to : ""});
}

// A descriptor opened while the log was off has no known path and is recorded with an empty one.
void RecordFd(FaultOp op, int fd) {
    if (!g_log.on) return;
    auto it = g_log.paths.find(fd);
    Record(op, it == g_log.paths.end() ? "" : it->second.c_str());
}

// Lets Fstatat skip building a path nobody will compare. A path fault that has already struck
// still counts as armed.
bool PathFaultArmed() {
    for (const Fault& f : g_plan.faults)
        if (!f.onPath.empty()) return true;
    return false;
}

enum class Verdict { Pass, Fail, Short };

// Counts the call and tells whether it is the one to fail. `path` is what
// the call concerns, when a fault may ask for it.
Verdict Next(FaultOp op, const char* path = nullptr) {
    long long n = ++g_plan.calls[static_cast<int>(op)];
    // Faults are tried in the order they were armed, and the first that strikes settles the call;
    // those after it are not looked at, so their own path counts do not move for that call.
    for (Fault& f : g_plan.faults) {
        if (f.op != op) continue;
        long long at = n;
        if (!f.onPath.empty()) {
            // A call that passes no path, such as Fsync, neither strikes a path fault nor adds to
            // its count.
            if (!path || !EndsWithPath(path, f.onPath)) continue;
            // From here the fault's own count decides. With nth 2 on "DIR1", calls on DIR1, DIR2
            // and DIR1 give 1, no change and 2, so the third call strikes although n is 3.
            at = ++f.seen;
        }
        // A numbered fault strikes once; one armed with FaultEveryCall passes this test on each
        // call that reaches it.
        if (f.nth != FaultEveryCall && (f.struck || at != f.nth)) continue;
        f.struck = true;
        if (f.signal) {
            ::kill(::getpid(), f.signal);
            // A process that outlives the signal, for example one stopped and then continued, goes
            // on to make the real call.
            return Verdict::Pass;
        }
        // Only reads and writes can be short; for another kind the flag is ignored and the call
        // fails outright.
        if (f.shortCount && (op == FaultOp::Read || op == FaultOp::Write)) return Verdict::Short;
        // A failing call must leave a usable errno, so 0 is replaced by EIO.
        errno = f.hostErrno ? f.hostErrno : EIO;
        return Verdict::Fail;
    }
    return Verdict::Pass;
}

} // namespace

void FaultArm(FaultOp op, long long nth, int hostErrno, bool shortCount) {
    // Clears earlier faults and the call counts, but leaves a write budget, allocation fault or
    // expanded-memory status in g_other as it was.
    g_plan = Plan{};
    FaultAlso(op, nth, hostErrno, shortCount);
}

void FaultAlso(FaultOp op, long long nth, int hostErrno, bool shortCount) {
    g_plan.faults.push_back(Fault{op, nth, hostErrno, shortCount, false, 0, {}, 0});
}

void FaultArmOn(FaultOp op, const std::string& path, long long nth, int hostErrno) {
    g_plan = Plan{};
    g_plan.faults.push_back(Fault{op, nth, hostErrno, false, false, 0, path, 0});
}

void FaultSignal(FaultOp op, long long nth, int signal) {
    g_plan = Plan{};
    g_plan.faults.push_back(Fault{op, nth, 0, false, false, signal, {}, 0});
}

void FaultDisarm() {
    g_plan = Plan{};
    g_other = Other{};
}

void FaultWriteBudget(long long bytes, int error) {
    g_other.writeBudget = bytes;
    g_other.writeError = error;
}

void FaultNextAllocation() { g_other.allocation = true; }

void FaultEmsStatus(int function, int status) {
    g_other.emsFunction = function;
    g_other.emsStatus = status;
}

// A write is charged whole or refused whole. With a budget of 150, a write of 100 leaves 50; the
// next 100 does not fit, so the budget drops to 0 and the error is returned. From then on any
// write of at least one byte is refused until the budget is set again or disarmed.
int FaultWriteRefused(std::size_t count) {
    if (g_other.writeBudget < 0) return 0;
    if (static_cast<long long>(count) > g_other.writeBudget) {
        g_other.writeBudget = 0;
        return g_other.writeError;
    }
    g_other.writeBudget -= static_cast<long long>(count);
    return 0;
}

bool FaultAllocationFails() {
    const bool strikes = g_other.allocation;
    g_other.allocation = false;
    return strikes;
}

// Leaves `status` untouched when it returns false.
bool FaultEmsStrikes(int function, int& status) {
    if (g_other.emsFunction != function) return false;
    g_other.emsFunction = -1;
    status = g_other.emsStatus;
    return true;
}

void FaultLogStart() {
    // The descriptor paths are kept, so files opened under an earlier log and still open keep
    // their names in the new one.
    g_log.calls.clear();
    g_log.on = true;
}

void FaultLogStop() { g_log.on = false; }

// Refers to the live log: a call recorded later can move its elements, and FaultLogStart empties
// it, so stop the log or copy it before holding on to entries.
const std::vector<FaultCall>& FaultLog() { return g_log.calls; }

long long FaultCalls(FaultOp op) { return g_plan.calls[static_cast<int>(op)]; }

// Faults armed with FaultEveryCall are left out; of the others, one that struck is enough.
bool FaultStruck() {
    for (const Fault& f : g_plan.faults)
        if (f.struck && f.nth != FaultEveryCall) return true;
    return false;
}

namespace hostcall {

int Open(const char* path, int flags, mode_t mode) {
    Record(FaultOp::Open, path);
    if (Next(FaultOp::Open) == Verdict::Fail) return -1;
    int fd = ::open(path, flags, mode);
    if (fd >= 0 && g_log.on) g_log.paths[fd] = path; // kept while open, for the log
    return fd;
}

namespace {

// A read or write through the seam: `whole` makes the call asked for,
// `half` the short one that moves half of it (for pieces, half the first).
template <class Whole, class Half>
ssize_t Transfer(FaultOp op, int fd, Whole whole, Half half) {
    RecordFd(op, fd);
    // Next has already set errno for a failure. A short verdict still makes a real call, so half
    // the bytes truly move and the caller can carry on from there.
    switch (Next(op)) {
    case Verdict::Fail: return -1;
    case Verdict::Short: return half();
    default: return whole();
    }
}

} // namespace

ssize_t Pread(int fd, void* buf, std::size_t count, off_t offset) {
    // Halving rounds down: 512 bytes asked become 256, and a request for 1 becomes 0.
    return Transfer(
        FaultOp::Read, fd, [&] { return ::pread(fd, buf, count, offset); },
        [&] { return ::pread(fd, buf, count / 2, offset); });
}

ssize_t Pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
    return Transfer(
        FaultOp::Write, fd, [&] { return ::pwrite(fd, buf, count, offset); },
        [&] { return ::pwrite(fd, buf, count / 2, offset); });
}

ssize_t Pwritev(int fd, const struct iovec* pieces, int count, off_t offset) {
    // The short form drops to a plain pwrite of the first piece: pieces of 512 and 100 bytes write
    // 256. With no pieces it returns 0 without touching them.
    return Transfer(
        FaultOp::Write, fd, [&] { return ::pwritev(fd, pieces, count, offset); },
        [&] { return count > 0 ? ::pwrite(fd, pieces[0].iov_base, pieces[0].iov_len / 2, offset) : 0; });
}

ssize_t Preadv(int fd, const struct iovec* pieces, int count, off_t offset) {
    return Transfer(
        FaultOp::Read, fd, [&] { return ::preadv(fd, pieces, count, offset); },
        [&] { return count > 0 ? ::pread(fd, pieces[0].iov_base, pieces[0].iov_len / 2, offset) : 0; });
}

int Fsync(int fd) {
    RecordFd(FaultOp::Fsync, fd);
    return Next(FaultOp::Fsync) == Verdict::Fail ? -1 : ::fsync(fd);
}

int Link(const char* from, const char* to) {
    Record(FaultOp::Link, from, to);
    if (Next(FaultOp::Link) == Verdict::Fail) return -1;
    return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int Rename(const char* from, const char* to) {
    Record(FaultOp::Rename, from, to);
    return Next(FaultOp::Rename) == Verdict::Fail ? -1 : ::rename(from, to);
}

int RenameNoReplace(const char* from, const char* to) {
    Record(FaultOp::Rename, from, to);
    if (Next(FaultOp::Rename) == Verdict::Fail) return -1;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int Unlink(const char* path) {
    Record(FaultOp::Unlink, path);
    return Next(FaultOp::Unlink) == Verdict::Fail ? -1 : ::unlink(path);
}

int Ftruncate(int fd, off_t length) {
    RecordFd(FaultOp::Truncate, fd);
    return Next(FaultOp::Truncate) == Verdict::Fail ? -1 : ::ftruncate(fd, length);
}

// A failing close still lets the descriptor go, as the host does.
int Close(int fd) {
    RecordFd(FaultOp::Close, fd);
    // Done after RecordFd, which still needs the path, and whatever the verdict, since the host
    // may give the same number to the next file opened.
    if (!g_log.paths.empty()) g_log.paths.erase(fd);
    if (Next(FaultOp::Close) == Verdict::Fail) {
        // The real close may change errno, so the injected value is put back after it.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return ::close(fd);
}

int Syncfs(int fd) {
    RecordFd(FaultOp::Syncfs, fd);
    return Next(FaultOp::Syncfs) == Verdict::Fail ? -1 : ::syncfs(fd);
}

int Stat(const char* path, struct stat* st) {
    Record(FaultOp::Stat, path);
    return Next(FaultOp::Stat, path) == Verdict::Fail ? -1 : ::stat(path, st);
}

int Lstat(const char* path, struct stat* st) {
    Record(FaultOp::Lstat, path);
    return Next(FaultOp::Lstat, path) == Verdict::Fail ? -1 : ::lstat(path, st);
}

int Fstat(int fd, struct stat* st) {
    RecordFd(FaultOp::Fstat, fd);
    return Next(FaultOp::Fstat) == Verdict::Fail ? -1 : ::fstat(fd, st);
}

int Fstatat(int dirFd, const char* name, struct stat* st, int flags) {
    const FaultOp op = (flags & AT_SYMLINK_NOFOLLOW) ? FaultOp::Lstat : FaultOp::Stat;
    // The whole path is made only when the log or a fault asks for it: a
    // search looks at every entry of a directory this way.
    std::string path;
    if (g_log.on || PathFaultArmed()) {
        // With dirFd opened on "/home/u/DL" and the name "A.ZIP" this gives "/home/u/DL/A.ZIP"; a
        // descriptor not opened by OpenDirFd gives the name alone.
        auto dir = g_dirFds.find(dirFd);
        path = dir == g_dirFds.end() ? std::string(name) : dir->second + "/" + name;
    }
    Record(op, path.c_str());
    return Next(op, path.c_str()) == Verdict::Fail ? -1 : ::fstatat(dirFd, name, st, flags);
}

int OpenDirFd(const char* path) {
    Record(FaultOp::OpenDir, path);
    if (Next(FaultOp::OpenDir, path) == Verdict::Fail) return -1;
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Kept even with the log off, because a path fault may be armed while the descriptor is open.
    if (fd >= 0) g_dirFds[fd] = path;
    return fd;
}

int CloseDirFd(int fd) {
    g_dirFds.erase(fd);
    return ::close(fd);
}

DIR* OpenDir(const char* path) {
    Record(FaultOp::OpenDir, path);
    if (Next(FaultOp::OpenDir, path) == Verdict::Fail) return nullptr;
    DIR* d = ::opendir(path);
    if (d) g_dirs[d] = path;
    return d;
}

// On success the stream owns the descriptor, so it must be ended with CloseDir and not also with
// CloseDirFd.
DIR* FdOpenDir(int fd, const char* path) {
    DIR* d = ::fdopendir(fd);
    if (d) g_dirs[d] = path;
    return d;
}

dirent* ReadDir(DIR* dir) {
    auto known = g_dirs.find(dir);
    const char* path = known == g_dirs.end() ? "" : known->second.c_str();
    Record(FaultOp::ReadDir, path);
    if (Next(FaultOp::ReadDir, path) == Verdict::Fail) return nullptr;
    // readdir returns null both at the end and on an error and leaves errno alone at the end, so
    // only clearing it first lets the caller tell them apart.
    errno = 0;
    return ::readdir(dir);
}

int Openat(int dirFd, const char* name, int flags, mode_t mode) {
    Record(FaultOp::Open, name);
    if (Next(FaultOp::Open, name) == Verdict::Fail) return -1;
    return ::openat(dirFd, name, flags, mode);
}

int Mkdirat(int dirFd, const char* name, mode_t mode) {
    Record(FaultOp::Open, name);
    if (Next(FaultOp::Open, name) == Verdict::Fail) return -1;
    return ::mkdirat(dirFd, name, mode);
}

int Unlinkat(int dirFd, const char* name, int flags) {
    Record(FaultOp::Unlink, name);
    if (Next(FaultOp::Unlink, name) == Verdict::Fail) return -1;
    return ::unlinkat(dirFd, name, flags);
}

int Renameat(int dirFd, const char* from, const char* to, unsigned flags) {
    Record(FaultOp::Rename, from, to);
    // A path fault is compared with the old name only; the new one appears just in the log.
    if (Next(FaultOp::Rename, from) == Verdict::Fail) return -1;
    return ::renameat2(dirFd, from, dirFd, to, flags);
}

int RenameatExchange(int dirFd, const char* a, const char* b) {
    return Renameat(dirFd, a, b, RENAME_EXCHANGE);
}

int Flock(int fd, int operation) {
    return ::flock(fd, operation);
}

int CloseDir(DIR* dir) {
    g_dirs.erase(dir);
    // dirfd needs a stream that is still open, so both entries go before closedir. For a stream
    // from OpenDir there is normally no descriptor entry, and the erase does nothing.
    g_dirFds.erase(::dirfd(dir));
    return ::closedir(dir);
}

} // namespace hostcall
