#include "platform/fault_seam.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <vector>

namespace {

struct Fault {
    FaultOp op = FaultOp::Open;
    long long nth = 0; // FaultEveryCall: each call
    int hostErrno = 0;
    bool shortCount = false;
    bool struck = false;
    int signal = 0; // sent instead of failing
};

struct Plan {
    std::vector<Fault> faults;
    long long calls[FaultOpCount] = {};
};
Plan g_plan;

enum class Verdict { Pass, Fail, Short };

// Counts the call and tells whether it is the one to fail.
Verdict Next(FaultOp op) {
    long long n = ++g_plan.calls[static_cast<int>(op)];
    for (Fault& f : g_plan.faults) {
        if (f.op != op || (f.nth != FaultEveryCall && (f.struck || n != f.nth))) continue;
        f.struck = true;
        if (f.signal) {
            ::kill(::getpid(), f.signal);
            return Verdict::Pass;
        }
        if (f.shortCount && (op == FaultOp::Read || op == FaultOp::Write)) return Verdict::Short;
        errno = f.hostErrno ? f.hostErrno : EIO;
        return Verdict::Fail;
    }
    return Verdict::Pass;
}

} // namespace

void FaultArm(FaultOp op, long long nth, int hostErrno, bool shortCount) {
    g_plan = Plan{};
    FaultAlso(op, nth, hostErrno, shortCount);
}

void FaultAlso(FaultOp op, long long nth, int hostErrno, bool shortCount) {
    g_plan.faults.push_back(Fault{op, nth, hostErrno, shortCount, false, 0});
}

void FaultSignal(FaultOp op, long long nth, int signal) {
    g_plan = Plan{};
    g_plan.faults.push_back(Fault{op, nth, 0, false, false, signal});
}

void FaultDisarm() { g_plan = Plan{}; }

long long FaultCalls(FaultOp op) { return g_plan.calls[static_cast<int>(op)]; }

bool FaultStruck() {
    for (const Fault& f : g_plan.faults)
        if (f.struck && f.nth != FaultEveryCall) return true;
    return false;
}

namespace hostcall {

int Open(const char* path, int flags, mode_t mode) {
    if (Next(FaultOp::Open) == Verdict::Fail) return -1;
    return ::open(path, flags, mode);
}

ssize_t Pread(int fd, void* buf, std::size_t count, off_t offset) {
    switch (Next(FaultOp::Read)) {
    case Verdict::Fail: return -1;
    case Verdict::Short: return ::pread(fd, buf, count / 2, offset);
    default: return ::pread(fd, buf, count, offset);
    }
}

ssize_t Pwrite(int fd, const void* buf, std::size_t count, off_t offset) {
    switch (Next(FaultOp::Write)) {
    case Verdict::Fail: return -1;
    case Verdict::Short: return ::pwrite(fd, buf, count / 2, offset);
    default: return ::pwrite(fd, buf, count, offset);
    }
}

int Fsync(int fd) { return Next(FaultOp::Fsync) == Verdict::Fail ? -1 : ::fsync(fd); }

int Link(const char* from, const char* to) {
    return Next(FaultOp::Link) == Verdict::Fail ? -1 : ::link(from, to);
}

int Rename(const char* from, const char* to) {
    return Next(FaultOp::Rename) == Verdict::Fail ? -1 : ::rename(from, to);
}

int RenameNoReplace(const char* from, const char* to) {
    if (Next(FaultOp::Rename) == Verdict::Fail) return -1;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int Unlink(const char* path) { return Next(FaultOp::Unlink) == Verdict::Fail ? -1 : ::unlink(path); }

int Ftruncate(int fd, off_t length) {
    return Next(FaultOp::Truncate) == Verdict::Fail ? -1 : ::ftruncate(fd, length);
}

// A failing close still lets the descriptor go, as the host does.
int Close(int fd) {
    if (Next(FaultOp::Close) == Verdict::Fail) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return ::close(fd);
}

int Syncfs(int fd) { return Next(FaultOp::Syncfs) == Verdict::Fail ? -1 : ::syncfs(fd); }

} // namespace hostcall
