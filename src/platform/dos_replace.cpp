// Changing names on the disk: deletes, renames and replacements, links,
// work files made new and removed again, and the identity of what a name
// stands for.

#include "platform/dos_fs.h"
#include "platform/dos_fs_internal.h"

#include "platform/fault_seam.h"
#include "platform/text_basics.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

using namespace dos_internal;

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

// The file a resolved name stands for, following a link: the look the
// resolution made when it found the name as written and it is no link,
// else a look now.
int LookAt(const Resolved& r, struct stat& st) {
    if (r.looked && !S_ISLNK(r.lastStat.st_mode)) {
        st = r.lastStat;
        return 0;
    }
    return hostcall::Stat(r.host.c_str(), &st);
}

// Renames `from` over `to` in one step, refusing a directory or a
// read-only file in `to`'s place, and keeps the directory indexes in step.
int RenameOver(const Resolved& from, const Resolved& to) {
    struct stat st;
    if (to.exists && LookAt(to, st) == 0) {
        if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
        if (ReadOnlyMode(st)) return DosErrReadOnlyConflict;
    }
    MoveChange move = BeginMove(from.host, to.host);
    if (hostcall::Rename(from.host.c_str(), to.host.c_str()) != 0) return LastHostError();
    EndMove(move, from.host, to.host);
    return DosOk;
}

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

int DosDelete(const std::string& name) {
    Resolved r;
    if (int err = Resolve(name, false, r)) return err;
    if (HasWildcard(r.lastPart)) return DosErrBadFileName;
    struct stat st = r.lastStat;
    if (!r.looked && hostcall::Lstat(r.host.c_str(), &st) != 0) return LastHostError();
    if (S_ISDIR(st.st_mode)) return DosErrAccessDenied;
    if (S_ISREG(st.st_mode) && ReadOnlyMode(st)) return DosErrAccessDenied;
    DirChange change = BeginChange(r.host);
    if (hostcall::Unlink(r.host.c_str()) != 0) return LastHostError();
    NoteRemoved(change, r.host);
    EndChange(change);
    return DosOk;
}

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

int DosReplace(const std::string& oldName, const std::string& newName) {
    Resolved from, to;
    if (int err = ResolvePair(oldName, newName, from, to)) return err;
    return RenameOver(from, to);
}

int DosIdentity(const std::string& name, DosFileId& id) {
    id = DosFileId{};
    Resolved r;
    int err = Resolve(name, true, r);
    if (err) return err;
    if (!r.exists) return DosOk; // nothing stands at the name
    struct stat st;
    if (LookAt(r, st) != 0) return errno == ENOENT ? DosOk : LastHostError();
    if (!S_ISREG(st.st_mode)) return DosErrAccessDenied;
    id = IdOfStat(st);
    return DosOk;
}

std::size_t DosWorkFilesMade() { return g_madeWork.size(); }

void DosRemoveWorkFilesFrom(std::size_t mark) {
    for (std::size_t i = mark; i < g_madeWork.size(); ++i) {
        struct stat now;
        if (hostcall::Lstat(g_madeWork[i].host.c_str(), &now) == 0 && SameFile(now, g_madeWork[i].file))
            hostcall::Unlink(g_madeWork[i].host.c_str());
    }
    if (mark < g_madeWork.size()) g_madeWork.resize(mark);
}

// A work file made new with O_EXCL is a regular file of this program's
// own, never a link, FIFO or device: it needs no look before its lock, and
// no other holder can share the lock it takes. It is opened without
// O_NONBLOCK, which only an open of something else would need.
int DosCreateWork(const std::string& name, int& handle) {
    DosFileId made;
    return DosCreateWork(name, handle, made);
}

int DosCreateWork(const std::string& name, int& handle, DosFileId& made) {
    handle = -1;
    made = DosFileId{};
    Resolved r;
    if (int err = ResolveNewFile(name, r, false)) return err;
    DirChange change = BeginChange(r.host);
    constexpr int Attempts = 3;
    const int flags =
        (OpenFlags(DosOpenMode::ReadWrite) & ~O_NONBLOCK) | O_CREAT | O_EXCL | O_NOFOLLOW;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Whatever stands at the name is removed first; the name is looked
        // at only when something does.
        if (attempt > 0 || r.exists)
            if (int err = RemoveLeftover(r.host)) return err;
        int fd = hostcall::Open(r.host.c_str(), flags, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                r.exists = true; // something stands there: removed, and made again
                continue;
            }
            return errno == ENOSPC ? DosErrDirectoryFull : LastHostError();
        }
        flock sh{};
        sh.l_type = F_RDLCK;
        sh.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &sh) != 0 && errno != EINVAL && errno != ENOLCK &&
            errno != EOPNOTSUPP) {
            CloseQuietly(fd);
            return DosErrSharingConflict;
        }
        // Another copy may have taken the new file for a leftover before the
        // lock was on it and removed it: the file must still have its name.
        struct stat mine;
        if (hostcall::Fstat(fd, &mine) == 0 && mine.st_nlink > 0) {
            NoteAdded(change, r.host, DT_REG);
            EndChange(change);
            g_madeWork.push_back(MadeWork{r.host, mine});
            made = IdOfStat(mine);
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
    struct stat st = from.lastStat;
    if (!from.looked && hostcall::Lstat(from.host.c_str(), &st) != 0) return LastHostError();
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_dev) != device ||
        static_cast<uint64_t>(st.st_ino) != inode)
        return DosErrSharingConflict;
    return RenameOver(from, to);
}

// ---- Many files replaced in the held directory ----

namespace {

// The host path of a name and whether the held directory holds it, with
// no look at the name itself.
int ResolveInHeld(const std::string& name, bool forCreate, Resolved& r, bool& held) {
    if (int err = Resolve(name, forCreate, r, false)) return err;
    held = !r.lastPart.empty() && IsHeldDirectory(ParentOf(r.host));
    return DosOk;
}

bool HoldsFile(const struct stat& st, uint64_t device, uint64_t inode) {
    return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == device &&
           static_cast<uint64_t>(st.st_ino) == inode;
}

// A look at one name: 86 unless it holds the file.
int LookHolds(const std::string& host, uint64_t device, uint64_t inode) {
    struct stat st;
    if (hostcall::Lstat(host.c_str(), &st) != 0)
        return errno == ENOENT ? DosErrSharingConflict : LastHostError();
    return HoldsFile(st, device, inode) ? DosOk : DosErrSharingConflict;
}

} // namespace

bool DosLockHeldFile(const std::string& name, int& handle, DosFileId& id, int& err) {
    handle = -1;
    id = DosFileId{};
    err = DosOk;
    Resolved r;
    bool held = false;
    if (ResolveInHeld(name, false, r, held) != DosOk || !held) return false;
    const DirIndex* idx = HeldIndex(ParentOf(r.host));
    if (!idx) return false;
    auto it = idx->byUpper.find(Upper(r.host.substr(r.host.find_last_of('/') + 1)));
    if (it == idx->byUpper.end() || it->second.type != DT_REG) return false;
    // Never through a link, never blocking on what is no regular file.
    const int fd = hostcall::Open(r.host.c_str(), OpenFlags(DosOpenMode::DenyWrite) | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOENT || errno == ENXIO) return false;
        err = LastHostError();
        return true;
    }
    struct stat opened;
    if (hostcall::Fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        CloseQuietly(fd);
        return false;
    }
    if (ReadOnlyMode(opened)) {
        CloseQuietly(fd);
        err = DosErrReadOnlyConflict;
        return true;
    }
    ::fcntl(fd, F_SETFL, 0); // back to blocking reads and writes
    if (int locked = TakeDenyWrite(fd)) {
        CloseQuietly(fd);
        err = locked;
        return true;
    }
    // The name may have been replaced between the open and the lock: the
    // lock counts only while the name still holds the file locked.
    struct stat named;
    if (hostcall::Lstat(r.host.c_str(), &named) != 0 ||
        !HoldsFile(named, static_cast<uint64_t>(opened.st_dev),
                   static_cast<uint64_t>(opened.st_ino))) {
        CloseQuietly(fd);
        return false;
    }
    id = IdOfStat(named);
    handle = NewHandle(fd);
    return true;
}

int DosCheckNamesHold(const std::vector<DosNameHolds>& names) {
    // The names of the held directory, by host name: checked in one read.
    std::unordered_map<std::string, const DosNameHolds*> inHeld;
    std::string heldDir;
    for (const DosNameHolds& n : names) {
        Resolved r;
        bool held = false;
        if (int err = ResolveInHeld(n.name, false, r, held))
            return err == DosErrFileNotFound ? DosErrSharingConflict : err;
        if (!held) {
            if (int err = LookHolds(r.host, n.device, n.inode)) return err;
            continue;
        }
        heldDir = ParentOf(r.host);
        inHeld[r.host.substr(r.host.find_last_of('/') + 1)] = &n;
    }
    if (inHeld.empty()) return DosOk;
    const DirIndex* idx = HeldIndex(heldDir);
    DIR* d = hostcall::OpenDir(heldDir.c_str());
    if (!d) return LastHostError();
    int err = DosOk;
    std::size_t found = 0;
    while (dirent* e = ReadEntry(d, err)) {
        auto it = inHeld.find(e->d_name);
        if (it == inHeld.end()) continue;
        ++found;
        const DosNameHolds& n = *it->second;
        // The entry's file number settles it where the entry tells its
        // kind and the directory its device; anything else is looked at.
        const bool told = e->d_type == DT_REG && idx &&
                          static_cast<uint64_t>(idx->dev) == n.device &&
                          static_cast<uint64_t>(e->d_ino) == n.inode;
        if (!told) err = LookHolds(Join(heldDir, e->d_name), n.device, n.inode);
        if (err) break;
    }
    hostcall::CloseDir(d);
    if (err) return err;
    return found == inHeld.size() ? DosOk : DosErrSharingConflict;
}

int DosReplaceKnown(const std::string& oldName, const std::string& newName, uint64_t device,
                    uint64_t inode, bool targetKnown) {
    Resolved from, to;
    bool fromHeld = false, toHeld = false;
    if (int err = ResolveInHeld(oldName, false, from, fromHeld)) return err;
    if (int err = ResolveInHeld(newName, true, to, toHeld)) return err;
    if (!fromHeld || !toHeld || !targetKnown)
        return DosReplaceChecked(oldName, newName, device, inode);
    if (from.drive != to.drive) return DosErrRenameAcrossDisks;
    if (HasWildcard(from.lastPart) || HasWildcard(to.lastPart)) return DosErrBadFileName;
    MoveChange move = BeginMove(from.host, to.host);
    if (hostcall::Rename(from.host.c_str(), to.host.c_str()) != 0) return LastHostError();
    EndMove(move, from.host, to.host);
    return DosOk;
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
