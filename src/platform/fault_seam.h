// The host calls under the DOS file view, with a fault injector for tests.
//
// The DOS file view makes its open, read, write, fsync, link, rename,
// unlink, truncate, close and syncfs calls, its looks at files (stat,
// lstat, fstat) and its directory reads (the open of a directory and each
// read of its entries) through these. Normally each is the POSIX call
// itself. A test arms a fault: the Nth call of one kind (counted from the
// arming) fails with a chosen errno, or, for reads and writes, moves only
// half the bytes asked (a short count). Calls are counted per kind, so a
// test can first count what a path makes and then fail each call in turn.
//
// Three more kinds of fault are injected here, each asked for by the one
// place that can meet it: a write budget (a disk that fills), the failure
// of the listing's line buffer allocation, and an expanded-memory status.
// A call log records the kinds and paths of the host calls in order.
#pragma once

#include <cstddef>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <vector>

enum class FaultOp {
    Open, Read, Write, Fsync, Link, Rename, Unlink, Truncate, Close, Syncfs,
    Stat, Lstat, Fstat, // looks at a file: by name, by name not following a link, by descriptor
    OpenDir, ReadDir,   // the open of a directory for reading its entries, and each read of one
};
constexpr int FaultOpCount = 15;

// Fails the nth call (from 1) of `op` from now on; hostErrno 0 with
// shortCount makes it a short read or write instead. Counting restarts.
void FaultArm(FaultOp op, long long nth, int hostErrno, bool shortCount = false);
// One more fault beside those armed (counting goes on): a link that always
// fails with the copy of the backup then walked, for instance.
void FaultAlso(FaultOp op, long long nth, int hostErrno, bool shortCount = false);
// The nth call of `op` (from now on) first sends the process `signal`:
// SIGKILL to end it there, SIGSTOP to hold it there until continued.
// Counting restarts.
void FaultSignal(FaultOp op, long long nth, int signal);
// Fails the nth call of `op` that concerns a path ending in `path` (a
// host path's last parts, "DIR1" or "DL/A.ZIP"), counted among those
// calls alone; other calls pass. Counting restarts.
void FaultArmOn(FaultOp op, const std::string& path, long long nth, int hostErrno);
// nth value for FaultAlso: every call of that kind fails.
constexpr long long FaultEveryCall = -1;
// No fault of any kind; counting restarts.
void FaultDisarm();
// Calls of `op` since the last arm or disarm.
long long FaultCalls(FaultOp op);
// True once the armed fault has struck.
bool FaultStruck();

// Writes fail with the program's error number `error` once `bytes` more
// bytes have been written (a full disk, a failing drive); a negative count
// ends it.
void FaultWriteBudget(long long bytes, int error);
// The next large allocation that asks the seam (the listing's line buffer,
// the sort's key buffer and write window) fails, as when the host refuses
// the memory after the check passed.
void FaultNextAllocation();
// The next call of expanded-memory function `function` (0x40 .. 0x46, or
// 0x57 for a region of pages) returns `status`, once.
void FaultEmsStatus(int function, int status);

// Asked by the places that can meet these faults. The error number a write
// of `count` bytes meets under the budget (0: none), charged to it.
int FaultWriteRefused(std::size_t count);
// True (once) when the armed allocation failure strikes.
bool FaultAllocationFails();
// True (once) with the status armed for `function`.
bool FaultEmsStrikes(int function, int& status);

// One host call as the log keeps it: its kind, the path it concerns (the
// path a descriptor was opened with, for calls through one) and, for a
// rename or link, the new name.
struct FaultCall {
    FaultOp op;
    std::string path;
    std::string to;
};
// Starts the log afresh; calls from now on are recorded.
void FaultLogStart();
// Stops recording; the log stays readable.
void FaultLogStop();
const std::vector<FaultCall>& FaultLog();

namespace hostcall {
int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Pread(int fd, void* buf, std::size_t count, off_t offset);
ssize_t Pwrite(int fd, const void* buf, std::size_t count, off_t offset);
// A write gathered from `count` pieces, and a read scattered into them; a
// short one gives half the first piece.
ssize_t Pwritev(int fd, const struct iovec* pieces, int count, off_t offset);
ssize_t Preadv(int fd, const struct iovec* pieces, int count, off_t offset);
int Fsync(int fd);
// A second name for the file `from` names: a symbolic link's own file, not the link.
int Link(const char* from, const char* to);
int Rename(const char* from, const char* to);
// renameat2 with RENAME_NOREPLACE, counted as a rename.
int RenameNoReplace(const char* from, const char* to);
int Unlink(const char* path);
int Ftruncate(int fd, off_t length);
int Close(int fd);
// syncfs: every file of the file system that holds fd made durable.
int Syncfs(int fd);
int Stat(const char* path, struct stat* st);
int Lstat(const char* path, struct stat* st);
int Fstat(int fd, struct stat* st);
// fstatat, counted as a Stat, or as an Lstat with AT_SYMLINK_NOFOLLOW.
int Fstatat(int dirFd, const char* name, struct stat* st, int flags);
// A descriptor on a directory for looking at its entries by name.
int OpenDirFd(const char* path);
int CloseDirFd(int fd); // not a call that fails or counts
DIR* OpenDir(const char* path);
// The directory a descriptor of OpenDirFd has open, for reading its
// entries (not counted: the open was); the descriptor belongs to it.
DIR* FdOpenDir(int fd, const char* path);
// The next entry; null at the end (errno left 0) or on a failure (errno set).
dirent* ReadDir(DIR* dir);
int CloseDir(DIR* dir); // not a call that fails or counts
// Calls relative to an open directory, for writing a tree that no link
// in it can steer: an open (counted as an Open), a new directory (counted
// as an Open), a removal (an Unlink) and renames within the directory
// (Renames). RenameatExchange swaps two names in one step.
int Openat(int dirFd, const char* name, int flags, mode_t mode = 0);
int Mkdirat(int dirFd, const char* name, mode_t mode);
int Unlinkat(int dirFd, const char* name, int flags);
int Renameat(int dirFd, const char* from, const char* to, unsigned flags);
int RenameatExchange(int dirFd, const char* a, const char* b);
// An advisory lock on an open descriptor (flock); not a call that fails or counts.
int Flock(int fd, int operation);
} // namespace hostcall
