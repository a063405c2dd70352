/*
 * Builds a web site in a hidden directory beside its destination and renames it into place once it
 * is whole. Begin must come first: it takes the lock, clears what an earlier run left and makes
 * the working directory. WriteFile and the one open stream then fill that directory, and
 * CloseStream must precede Finish, which syncs, swaps and removes the old site. The descriptors of
 * the parent and working directories are shared by these steps. Each step returns 0 or a DOS error
 * number and keeps the words in problem_; the destructor removes a site that was not placed.
 */
#include "web/web_site.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_fs.h"
#include "platform/fault_seam.h"

// Begin writes this file into each new site, and CheckTarget looks for it before a directory with
// files in it may be replaced. Under another name, sites published earlier would be refused.
const char* const SiteMarkName = ".tarn-site";

namespace {

constexpr size_t StreamFlushBytes = 1 << 20;
// Bounds the recursion of RemoveTree, where each level keeps a directory open.
constexpr int DeepestTree = 32;
const char* const MarkText = "A web site published by tarn-mgr publish; the next run replaces it.\n";

// Reads errno, so it has to run before another host call can change it.
int HostError() {
    return DosErrorFromErrno(errno);
}

// Writes all of `bytes` at `at`.
int WriteAll(int fd, std::string_view bytes, long long at) {
    // A write may take fewer bytes than asked: of 10 bytes at offset 100, 4 may go first, and the
    // next call then writes 6 at 104. A write of nothing counts as a full disk, which also keeps
    // the loop from running forever.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = hostcall::Pwrite(fd, bytes.data() + done, bytes.size() - done,
                                           static_cast<off_t>(at + static_cast<long long>(done)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return HostError();
        }
        if (n == 0) return DosErrDiskFull;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Removes a file, a link or a whole directory, and counts a missing name as done. A link is
// removed itself and its target stays.
int RemoveTree(int dirFd, const std::string& name, int depth) {
    struct stat st;
    if (hostcall::Fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : HostError();
    if (!S_ISDIR(st.st_mode)) {
        if (hostcall::Unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) return HostError();
        return 0;
    }
    if (depth >= DeepestTree) return DosErrAccessDenied;
    const int fd = hostcall::Openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : HostError();
    DIR* d = hostcall::FdOpenDir(fd, name.c_str());
    if (!d) {
        const int error = HostError();
        hostcall::Close(fd);
        return error;
    }
    std::vector<std::string> names;
    // A null from readdir means the end or an error, and errno, cleared before each call, tells
    // which. The names are gathered first so that the directory does not change while it is being
    // read.
    errno = 0;
    while (dirent* e = hostcall::ReadDir(d)) {
        const std::string entry = e->d_name;
        if (entry != "." && entry != "..") names.push_back(entry);
        errno = 0;
    }
    int error = errno != 0 ? HostError() : 0;
    // After the first error the remaining names are left alone. The directory stays open through
    // the loop because the removals work relative to its descriptor.
    for (const std::string& entry : names)
        if (error == 0) error = RemoveTree(::dirfd(d), entry, depth + 1);
    hostcall::CloseDir(d);
    if (error != 0) return error;
    if (hostcall::Unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return HostError();
    return 0;
}

// A rename flag the file system does not know.
bool Unsupported(int hostErrno) {
    return hostErrno == EINVAL || hostErrno == ENOSYS || hostErrno == ENOTSUP;
}

} // namespace

int RemoveTreeAt(int dirFd, const std::string& name) {
    return RemoveTree(dirFd, name, 0);
}

// The removal needs the parent's descriptor and the lock, so it comes before Close. Once placed_
// is set it is skipped, since the new site is in use by then.
SiteWriter::~SiteWriter() {
    if (streamFd_ >= 0) hostcall::Close(streamFd_);
    streamFd_ = -1;
    if (made_ && !placed_ && parentFd_ >= 0) {
        if (workFd_ >= 0) hostcall::Close(workFd_);
        workFd_ = -1;
        RemoveTree(parentFd_, work_, 0);
    }
    Close();
}

void SiteWriter::Close() {
    if (workFd_ >= 0) hostcall::Close(workFd_);
    if (parentFd_ >= 0) hostcall::Close(parentFd_); // the lock goes with it
    workFd_ = parentFd_ = -1;
}

int SiteWriter::Refuse(int error, const std::string& why) {
    problem_ = why;
    return error;
}

int SiteWriter::Clean(const std::string& name) {
    const int error = RemoveTree(parentFd_, name, 0);
    if (error != 0)
        return Refuse(error, parent_ + "/" + name + " is left from an earlier run and cannot be removed");
    return 0;
}

// DIR may be replaced: missing, or a directory (not a link) that is empty
// or holds the mark of a published site.
int SiteWriter::CheckTarget() {
    struct stat st;
    if (hostcall::Fstatat(parentFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return 0;
        return Refuse(HostError(), dir_ + " cannot be looked at");
    }
    if (S_ISLNK(st.st_mode))
        return Refuse(DosErrAccessDenied, dir_ + " is a link; it is not followed");
    if (!S_ISDIR(st.st_mode)) return Refuse(DosErrAccessDenied, dir_ + " is not a directory");
    // Finish chooses its swap by this: a rename to a free name, or an exchange with the old site.
    targetExists_ = true;
    const int fd = hostcall::Openat(parentFd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Refuse(HostError(), dir_ + " cannot be opened");
    struct stat mark;
    const bool marked = hostcall::Fstatat(fd, SiteMarkName, &mark, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(mark.st_mode);
    bool empty = true;
    if (!marked) {
        // The directory stream takes over fd, so CloseDir closes it; the other paths close it
        // themselves.
        DIR* d = hostcall::FdOpenDir(fd, name_.c_str());
        if (!d) {
            const int error = HostError();
            hostcall::Close(fd);
            return Refuse(error, dir_ + " cannot be read");
        }
        while (dirent* e = hostcall::ReadDir(d)) {
            const std::string entry = e->d_name;
            if (entry != "." && entry != "..") empty = false;
        }
        hostcall::CloseDir(d);
    } else {
        hostcall::Close(fd);
    }
    if (!marked && !empty)
        return Refuse(DosErrAccessDenied, dir_ + " holds files that tarn-mgr did not publish; it is "
                                                "not replaced (publish into a new or empty directory)");
    return 0;
}

int SiteWriter::Begin(const std::string& dir) {
    dir_ = dir;
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // For /srv/www/ the name is www and the parent /srv; a bare www has the parent ".", and /www
    // has "/". The path / leaves an empty name and is refused.
    const size_t cut = path.find_last_of('/');
    name_ = cut == std::string::npos ? path : path.substr(cut + 1);
    parent_ = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    if (name_.empty() || name_ == "." || name_ == ".." || name_ == "/")
        return Refuse(DosErrBadFileName, dir + " does not name a directory of its own");
    work_ = "." + name_ + ".tarn-new";
    old_ = "." + name_ + ".tarn-old";
    parentFd_ = hostcall::Open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd_ < 0) {
        const int error = errno == ENOENT ? DosErrPathNotFound : HostError();
        return Refuse(error, parent_ + " cannot be opened");
    }
    // A file system without such locks (some network ones) publishes unlocked.
    if (hostcall::Flock(parentFd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return Refuse(DosErrSharingConflict, "another run is publishing in " + parent_);
    // A run killed between the two renames of the fallback left the old
    // site under its old name and none under DIR: it goes back first.
    struct stat st;
    // This has to come before Clean(old_), which would delete the one remaining copy of the site.
    if (hostcall::Fstatat(parentFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
        hostcall::Fstatat(parentFd_, old_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        hostcall::Renameat(parentFd_, old_.c_str(), name_.c_str(), RENAME_NOREPLACE);
    if (int error = Clean(work_)) return error;
    if (int error = Clean(old_)) return error;
    if (int error = CheckTarget()) return error;
    if (hostcall::Mkdirat(parentFd_, work_.c_str(), 0755) != 0)
        return Refuse(HostError(), parent_ + "/" + work_ + " cannot be made");
    // Set before the open below, so that the destructor removes the directory even when that open
    // fails.
    made_ = true;
    workFd_ = hostcall::Openat(parentFd_, work_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (workFd_ < 0) return Refuse(HostError(), parent_ + "/" + work_ + " cannot be opened");
    return WriteFile(SiteMarkName, MarkText);
}

int SiteWriter::WriteFile(const std::string& name, std::string_view bytes) {
    // O_EXCL makes a second write of the same name an error. The result of the close counts too,
    // since some file systems report a failed write there.
    const int fd = hostcall::Openat(workFd_, name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Refuse(HostError(), name + " cannot be made");
    int error = WriteAll(fd, bytes, 0);
    if (hostcall::Close(fd) != 0 && error == 0) error = HostError();
    if (error != 0) return Refuse(error, name + " cannot be written");
    return 0;
}

int SiteWriter::OpenStream(const std::string& name) {
    streamFd_ = hostcall::Openat(workFd_, name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (streamFd_ < 0) return Refuse(HostError(), name + " cannot be made");
    streamAt_ = 0;
    buffer_.clear();
    return 0;
}

int SiteWriter::Flush() {
    if (buffer_.empty()) return 0;
    // Offset and buffer move on even when the write fails, so the caller must end the run at the
    // first error.
    const int error = WriteAll(streamFd_, buffer_, streamAt_);
    streamAt_ += static_cast<long long>(buffer_.size());
    buffer_.clear();
    return error != 0 ? Refuse(error, "files.json cannot be written") : 0;
}

int SiteWriter::Append(std::string_view bytes) {
    // Bytes may go straight to the file just when the buffer is empty; otherwise they would land
    // ahead of earlier ones still waiting.
    if (buffer_.empty() && bytes.size() >= StreamFlushBytes) { // large enough to go as it is
        const int error = WriteAll(streamFd_, bytes, streamAt_);
        streamAt_ += static_cast<long long>(bytes.size());
        return error != 0 ? Refuse(error, "files.json cannot be written") : 0;
    }
    buffer_ += bytes;
    return buffer_.size() >= StreamFlushBytes ? Flush() : 0;
}

int SiteWriter::CloseStream() {
    // The file is closed even when the flush fails, and the first error is the one returned.
    int error = Flush();
    if (hostcall::Close(streamFd_) != 0 && error == 0) error = Refuse(HostError(), "files.json cannot be written");
    streamFd_ = -1;
    return error;
}

int SiteWriter::Finish(bool& swapped, std::string& leftover) {
    swapped = false;
    // Every page durable before any name changes.
    if (hostcall::Syncfs(workFd_) != 0 || hostcall::Fsync(workFd_) != 0)
        return Refuse(HostError(), "the new pages cannot be made durable");
    hostcall::Close(workFd_);
    workFd_ = -1;
    std::string removed = work_; // where the old site is after the swap
    if (!targetExists_) {
        // The flag refuses a DIR that has appeared since CheckTarget; where the flag is not
        // supported, a plain rename is tried.
        int rc = hostcall::Renameat(parentFd_, work_.c_str(), name_.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && Unsupported(errno))
            rc = hostcall::Renameat(parentFd_, work_.c_str(), name_.c_str(), 0);
        if (rc != 0) return Refuse(HostError(), dir_ + " cannot be put in place");
        removed.clear();
    } else if (hostcall::RenameatExchange(parentFd_, work_.c_str(), name_.c_str()) != 0) {
        if (!Unsupported(errno)) return Refuse(HostError(), dir_ + " cannot be put in place");
        // Without an exchange, two renames do the work, and DIR is missing for a moment between
        // them. If the second one fails, the first is turned back.
        if (hostcall::Renameat(parentFd_, name_.c_str(), old_.c_str(), RENAME_NOREPLACE) != 0 &&
            (!Unsupported(errno) || hostcall::Renameat(parentFd_, name_.c_str(), old_.c_str(), 0) != 0))
            return Refuse(HostError(), dir_ + " cannot be put in place");
        if (hostcall::Renameat(parentFd_, work_.c_str(), name_.c_str(), 0) != 0) {
            const int error = HostError();
            hostcall::Renameat(parentFd_, old_.c_str(), name_.c_str(), 0); // the old site back
            return Refuse(error, dir_ + " cannot be put in place");
        }
        removed = old_;
    }
    // Set before the last sync, because DIR already holds the new site: a failure there returns an
    // error with swapped true, and the destructor must leave things as they are.
    placed_ = true;
    swapped = true;
    if (hostcall::Fsync(parentFd_) != 0)
        return Refuse(HostError(), dir_ + " is in place, but its directory could not be made durable");
    // An old site that cannot be removed is no error here; its path is handed back, and the next
    // Begin tries again.
    if (!removed.empty() && RemoveTree(parentFd_, removed, 0) != 0)
        leftover = parent_ + "/" + removed;
    return 0;
}
