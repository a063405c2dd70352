#include "console/file_replace.h"

#include "platform/text_basics.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr std::size_t CopyChunk = 1 << 20;

} // namespace

FileReplace::~FileReplace() { Abandon(); }

bool FileReplace::Fail() {
    if (error_ == 0) error_ = LastError() ? LastError() : 57;
    return false;
}

bool FileReplace::Lock(const std::string& target) {
    target_ = target;
    // The name may be replaced between the open and the lock: the lock
    // counts only when the name still holds the file locked.
    for (int attempt = 0; attempt < 3; ++attempt) {
        found_ = IdentityOf(target);
        if (ErrorOccurred()) return Fail();
        if (!found_.exists) {
            locked_ = true;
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
            return true;
        }
        CloseFile(lock_);
        lock_ = 0;
    }
    error_ = 86; // another program keeps replacing it
    return false;
}

int FileReplace::CreateWork(const std::string& work) {
    error_ = 0;
    replaced_ = false;
    backupMade_ = true;
    workName_ = work;
    int handle = CreateWorkFile(work);
    if (handle <= 0) {
        workName_.clear(); // nothing of ours to remove
        Fail();
        return 0;
    }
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

bool FileReplace::CopyTarget(const std::string& temp) {
    int out = CreateWorkFile(temp);
    if (out <= 0) return Fail();
    tempName_ = temp;
    tempMade_ = IdentityOfHandle(out);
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
    int error = LastError();
    CloseFile(out);
    if (error == 0) error = LastError();
    if (error != 0) {
        error_ = error;
        return false;
    }
    return true;
}

bool FileReplace::Commit(const std::string& backup, bool durable) {
    if (!locked_ || work_ <= 0) {
        if (error_ == 0) error_ = 52;
        return false;
    }
    if (durable) FlushFile(work_);
    if (durable && ErrorOccurred()) return Fail();
    written_ = IdentityOfHandle(work_);
    if (ErrorOccurred()) return Fail();
    const bool withBackup = !backup.empty() && found_.exists && !SameIgnoringCase(backup, target_);
    backupMade_ = !withBackup;
    if (withBackup && !MakeBackupName(backup + "$")) return Fail();
    // The work file stays open, and so locked, until it has the target's
    // name: no other copy can take it for a leftover meanwhile.
    ReplaceWithWork(workName_, target_, written_);
    if (ErrorOccurred()) return Fail();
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
    workName_.clear();
    tempName_.clear();
    Release();
}
