#include "console/file_replace.h"

#include "console/file_services_internal.h"

#include "platform/dos_fs.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr std::size_t CopyChunk = 1 << 20;

} // namespace

FileReplace::~FileReplace() {
    Abandon();
}

bool FileReplace::Fail() {
    if (error_ == 0) error_ = LastError() ? LastError() : DosErrDeviceIo;
    return false;
}

// A target in the held directory, locked with the fewest looks (see
// DosLockHeldFile); `served` false when the general way must take it.
bool FileReplace::LockHeld(const std::string& backup, bool& served) {
    int handle = -1, err = 0;
    DosFileId id;
    served = DosLockHeldFile(target_, handle, id, err);
    if (!served) return false;
    if (err != 0) {
        // A file that may not be written is not replaced either.
        error_ = err == DosErrAccessDenied ? DosErrReadOnlyConflict : err;
        return false;
    }
    lock_ = handle;
    found_ = file_services_internal::FromDosId(id);
    locked_ = true;
    knownTarget_ = true;
    RepairBackup(backup);
    return true;
}

bool FileReplace::Lock(const std::string& target, const std::string& backup) {
    target_ = target;
    knownTarget_ = false;
    bool served = false;
    if (LockHeld(backup, served) || served) return locked_;
    // The name may be replaced between the open and the lock: the lock
    // counts only when the name still holds the file locked.
    for (int attempt = 0; attempt < 3; ++attempt) {
        found_ = IdentityOf(target);
        if (ErrorOccurred()) return Fail();
        if (!found_.exists) {
            locked_ = true;
            knownTarget_ = true; // missing, as the held directory or a look says
            return true;
        }
        lock_ = OpenShared(target);
        if (lock_ <= 0) {
            lock_ = 0;
            // A file that may not be written is not replaced either.
            if (LastError() == 75) error_ = 87;
            return Fail();
        }
        FileIdentity held = IdentityOfHandle(lock_);
        found_ = IdentityOf(target);
        if (found_.exists && held.device == found_.device && held.inode == found_.inode) {
            locked_ = true;
            RepairBackup(backup);
            return true;
        }
        CloseFile(lock_);
        lock_ = 0;
    }
    error_ = DosErrSharingConflict; // another program keeps replacing it
    return false;
}

int FileReplace::CreateWork(const std::string& work) {
    error_ = 0;
    replaced_ = false;
    backupMade_ = true;
    workName_ = work;
    int handle = -1;
    DosFileId made;
    if (int err = DosCreateWork(work, handle, made)) {
        workName_.clear(); // nothing of ours to remove
        error_ = err;
        return 0;
    }
    made_ = file_services_internal::FromDosId(made);
    work_ = handle;
    WriteBehind(work_); // it is flushed before it takes the target's place
    return work_;
}

// The old target under a second name, by a link or else a copy. The name
// is first taken as a work file, so that whatever was left there is gone
// and no other copy is using it; the link then takes the freed name.
bool FileReplace::MakeBackupName(const std::string& temp) {
    int out = CreateWorkFile(temp);
    if (out <= 0) return Fail();
    tempName_ = temp;
    DeleteFile(temp);
    if (!ErrorOccurred()) LinkFile(target_, temp);
    if (!ErrorOccurred()) {
        CloseFile(out);
        tempMade_ = found_;
        return true;
    }
    CloseFile(out);
    tempName_.clear();
    return CopyTarget(temp);
}

// The copy is made under a name of its own and takes the second name only
// once it is whole and flushed: the second name never holds part of a file.
// Its handle stays open, and so the copy locked, until the copy has the
// backup's name.
bool FileReplace::CopyTarget(const std::string& temp) {
    const std::string copy = temp + "$";
    int out = CreateWorkFile(copy);
    if (out <= 0) return Fail();
    copyName_ = copy;
    temp_ = out;
    std::vector<char> buffer(CopyChunk);
    SeekFile(lock_, 0);
    for (long long left = FileLength(lock_); left > 0 && !ErrorOccurred();) {
        std::size_t n = static_cast<std::size_t>(std::min<long long>(left, CopyChunk));
        ReadBlock(lock_, buffer.data(), n);
        if (ErrorOccurred()) break;
        WriteText(out, std::string_view(buffer.data(), n));
        left -= static_cast<long long>(n);
    }
    if (!ErrorOccurred()) FlushFile(out);
    if (!ErrorOccurred()) tempMade_ = IdentityOfHandle(out);
    if (!ErrorOccurred()) ReplaceWithWork(copy, temp, tempMade_);
    if (ErrorOccurred()) return Fail();
    copyName_.clear();
    tempName_ = temp;
    return true;
}

// The second name left by a run killed between its two renames holds the
// old target: a regular file other than the target, not empty (a run
// killed while it made the name leaves it empty), and held by no running
// program (a write under way holds the old target until its last rename).
// It then takes the backup's place. Anything else is left for Commit,
// which clears the name before it uses it.
void FileReplace::RepairBackup(const std::string& backup) {
    if (backup.empty() || SameIgnoringCase(backup, target_)) return;
    const std::string temp = backup + "$";
    int handle = -1;
    DosFileKind kind = DosFileKind::Missing;
    if (DosOpenUntrusted(temp, DosOpenMode::DenyWrite, handle, kind) == DosOk) {
        const FileIdentity held = IdentityOfHandle(handle);
        const FileIdentity named = IdentityOf(temp);
        const bool sameFile = named.device == held.device && named.inode == held.inode;
        const bool isTarget = held.device == found_.device && held.inode == found_.inode;
        if (held.exists && named.exists && held.size > 0 && sameFile && !isTarget) {
            ReplaceWithWork(temp, backup, held);
            if (!ErrorOccurred()) SyncDirectory(target_);
        }
        CloseFile(handle);
    }
    // A copy killed while it was made: removed unless another run holds it.
    const std::string copy = temp + "$";
    if (IdentityOf(copy).exists) {
        const int work = CreateWorkFile(copy);
        if (work > 0) {
            DeleteFile(copy);
            CloseFile(work);
        }
    }
}

bool FileReplace::Commit(const std::string& backup, bool durable) {
    return Place(backup, durable, false);
}

bool FileReplace::CommitChecked() {
    return Place("", false, true);
}

bool FileReplace::Place(const std::string& backup, bool durable, bool checked) {
    if (!locked_ || work_ <= 0) {
        if (error_ == 0) error_ = DosErrBadFileNumber;
        return false;
    }
    if (durable) {
        FlushFile(work_);
        if (ErrorOccurred()) return Fail();
        written_ = IdentityOfHandle(work_);
        if (ErrorOccurred()) return Fail();
    } else {
        written_ = FileIdentity{true, made_.device, made_.inode, 0, 0};
    }
    const bool withBackup = !backup.empty() && found_.exists && !SameIgnoringCase(backup, target_);
    backupMade_ = !withBackup;
    if (withBackup && !MakeBackupName(backup + "$")) return Fail();
    // The work file stays open, and so locked, until it has the target's
    // name: no other copy can take it for a leftover meanwhile.
    if (checked) {
        if (int err =
                DosReplaceKnown(workName_, target_, made_.device, made_.inode, knownTarget_)) {
            error_ = err;
            return false;
        }
    } else {
        ReplaceWithWork(workName_, target_, written_);
        if (ErrorOccurred()) return Fail();
    }
    replaced_ = true;
    workName_.clear();
    CloseFile(work_);
    work_ = 0;
    if (ErrorOccurred()) return Fail();
    if (withBackup) {
        ReplaceWithWork(tempName_, backup, tempMade_);
        if (ErrorOccurred()) return Fail();
        tempName_.clear();
        backupMade_ = true;
        if (temp_ > 0) CloseFile(temp_);
        temp_ = 0;
    }
    if (durable) SyncDirectory(target_);
    if (durable && ErrorOccurred()) return Fail();
    Release();
    return true;
}

void FileReplace::Release() {
    if (lock_ > 0) CloseFile(lock_);
    lock_ = 0;
    locked_ = false;
}

void FileReplace::Abandon() {
    // Removed before it is closed: while the lock is on it the name is
    // still this program's work file.
    if (!workName_.empty()) DeleteFile(workName_);
    if (work_ > 0) CloseFile(work_);
    work_ = 0;
    if (!tempName_.empty()) DeleteFile(tempName_);
    if (!copyName_.empty()) DeleteFile(copyName_);
    if (temp_ > 0) CloseFile(temp_);
    temp_ = 0;
    workName_.clear();
    tempName_.clear();
    copyName_.clear();
    Release();
}
