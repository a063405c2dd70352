// Replacing a file so that its name never holds anything but a whole file,
// old or new, and its backup copy is never missing.
//
//   FileReplace rep;
//   rep.Lock(target, backup);     // the target's sharing lock, to the end
//   rep.Found();                  // what the name holds now
//   int h = rep.CreateWork(work); // beside the target; write through h
//   rep.Commit(backup);           // "" for none
//
// Commit flushes and closes the work file; with a backup name, gives the
// old target a temporary second name (a hard link, or a copy where links
// fail), puts the work file over the target in one rename, then renames the
// temporary name over the backup, and makes the directory durable. Until
// the rename over the target the target and its backup are as they were.
// A FileReplace that ends unfinished (Abandon, a failure, going out of
// scope) removes its work and temporary files and releases the lock.
//
// A run killed between the two renames leaves the new file at the target
// and the old one only under the second name (BACKUP + "$"). The next Lock
// with the same backup name puts that old file in the backup's place before
// anything else, so the backup is put right by the next write.
#pragma once

#include <string>

#include "console/file_services.h"

class FileReplace {
  public:
    FileReplace() = default;
    ~FileReplace();
    FileReplace(const FileReplace&) = delete;
    FileReplace& operator=(const FileReplace&) = delete;

    // Opens the target, when it exists, and takes its deny-write lock: 86
    // while another program holds it. False (error set) on failure. With a
    // backup name, a second name left by a run killed between its renames
    // then replaces the backup (see above).
    bool Lock(const std::string& target, const std::string& backup = "");
    // The identity the target's name held once the lock was taken.
    const FileIdentity& Found() const { return found_; }
    // Creates the work file new under its own lock (see CreateWorkFile);
    // the handle, or 0 with the error set.
    int CreateWork(const std::string& work);
    int WorkHandle() const { return work_; }
    // Puts the work file in the target's place (see above). False with the
    // error set on any failure; Replaced() tells whether the target holds
    // the new file by then (only the backup or the durability failed).
    // With `durable` false the work file is neither flushed nor the
    // directory synced: the caller has made the data durable already and
    // syncs the directory once for several files.
    bool Commit(const std::string& backup, bool durable = true);
    // Commit without a backup or durability, for a work file whose name
    // the caller has just found to hold it (DosCheckNamesHold, as a batch
    // of files does for all of them at once): in the held directory the
    // names are not looked at again.
    bool CommitChecked();
    // The identity of the work file as it was made.
    const FileIdentity& Made() const { return made_; }
    bool Replaced() const { return replaced_; }
    // False when a backup was asked for and could not be made.
    bool BackupMade() const { return backupMade_; }
    // The identity of the new file, once Replaced(); after a Commit that
    // is not durable, its device and file number alone.
    const FileIdentity& Written() const { return written_; }
    void Abandon();
    int Error() const { return error_; }

  private:
    bool Fail();
    bool LockHeld(const std::string& backup, bool& served);
    bool Place(const std::string& backup, bool durable, bool checked);
    bool MakeBackupName(const std::string& temp);
    bool CopyTarget(const std::string& temp);
    void RepairBackup(const std::string& backup);
    void Release();

    std::string target_, workName_, tempName_, copyName_;
    int lock_ = 0, work_ = 0, temp_ = 0;
    bool locked_ = false, replaced_ = false, backupMade_ = true;
    bool knownTarget_ = false; // found_ is a look this run can trust (LockHeld)
    FileIdentity found_, written_, tempMade_, made_;
    int error_ = 0;
};
