// The host calls under the DOS file view, with a fault injector for tests.
//
// dos_fs.cpp makes its open, read, write, fsync, link, rename, unlink,
// truncate, close and syncfs calls through these. Normally each is the POSIX call
// itself. A test arms a fault: the Nth call of one kind (counted from the
// arming) fails with a chosen errno, or, for reads and writes, moves only
// half the bytes asked (a short count). Calls are counted per kind, so a
// test can first count what a path makes and then fail each call in turn.
#pragma once

#include <cstddef>
#include <sys/types.h>

enum class FaultOp { Open, Read, Write, Fsync, Link, Rename, Unlink, Truncate, Close, Syncfs };
constexpr int FaultOpCount = 10;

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
// nth value for FaultAlso: every call of that kind fails.
constexpr long long FaultEveryCall = -1;
// No fault; counting restarts.
void FaultDisarm();
// Calls of `op` since the last arm or disarm.
long long FaultCalls(FaultOp op);
// True once the armed fault has struck.
bool FaultStruck();

namespace hostcall {
int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Pread(int fd, void* buf, std::size_t count, off_t offset);
ssize_t Pwrite(int fd, const void* buf, std::size_t count, off_t offset);
int Fsync(int fd);
int Link(const char* from, const char* to);
int Rename(const char* from, const char* to);
// renameat2 with RENAME_NOREPLACE, counted as a rename.
int RenameNoReplace(const char* from, const char* to);
int Unlink(const char* path);
int Ftruncate(int fd, off_t length);
int Close(int fd);
// syncfs: every file of the file system that holds fd made durable.
int Syncfs(int fd);
} // namespace hostcall
