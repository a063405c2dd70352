#include "console/result_file.h"

#include "platform/text_basics.h"

#include <algorithm>
#include <cctype>

#include "console/file_services.h"
#include "platform/dos_fs.h"

namespace {

constexpr size_t BufferLimit = 64 * 1024;

bool EndsWithWorkExtension(const std::string& name) {
    if (name.size() < 4) return false;
    return name.compare(name.size() - 4, 4, ".$$$") == 0;
}

} // namespace

std::string ResultWorkName(const std::string& target) {
    if (EndsWithWorkExtension(target)) return target + "$";
    size_t nameStart = target.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = target.find('.', nameStart);
    std::string stem = dot == std::string::npos ? target : target.substr(0, dot);
    return stem + ".$$$";
}

ResultFile::~ResultFile() {
    if (Open()) Abandon();
}

bool ResultFile::Begin(const std::string& target) {
    return BeginAs(target, ResultWorkName(target));
}

bool ResultFile::BeginAs(const std::string& target, const std::string& work) {
    if (Open()) Abandon();
    target_ = target;
    work_ = work;
    buffer_.clear();
    error_ = 0;
    if (replace_.CreateWork(work_) <= 0) {
        error_ = replace_.Error();
        return false;
    }
    return true;
}

void ResultFile::Drain() {
    if (buffer_.empty() || !Open() || error_ != 0) {
        buffer_.clear();
        return;
    }
    WriteText(replace_.WorkHandle(), buffer_);
    if (ErrorOccurred()) error_ = LastError();
    buffer_.clear();
}

void ResultFile::Write(std::string_view text) {
    if (!Open() || error_ != 0) return;
    if (text.size() >= BufferLimit) {
        // A large piece goes to the disk as it is, not copied first.
        Drain();
        if (error_ != 0) return;
        WriteText(replace_.WorkHandle(), text);
        if (ErrorOccurred()) error_ = LastError();
        return;
    }
    buffer_.append(text);
    if (buffer_.size() >= BufferLimit) Drain();
}

void ResultFile::Line(std::string_view text) {
    Write(text);
    Write("\r\n");
}

bool ResultFile::Finish() {
    if (!Open()) {
        if (error_ == 0) error_ = DosErrBadFileNumber; // no work file: a bad file number
        return false;
    }
    Drain();
    if (error_ == 0 && !replace_.Lock(target_)) error_ = replace_.Error();
    if (error_ == 0 && !replace_.Commit("")) error_ = replace_.Error();
    if (error_ != 0 && !replace_.Replaced()) {
        replace_.Abandon();
        return false;
    }
    replace_.Abandon(); // nothing of the work file is left; the lock goes
    return error_ == 0;
}

void ResultFile::Abandon() {
    buffer_.clear();
    replace_.Abandon();
}

// ---- Files written as one batch ----

namespace {

constexpr int ErrorTooManyHandles = 78;

// The directory part of a DOS name, in capitals: names in one directory
// share its sync.
std::string DirectoryOf(const std::string& name) {
    size_t end = name.find_last_of("\\/:");
    std::string dir = end == std::string::npos ? std::string() : name.substr(0, end + 1);
    return Upper(dir);
}

} // namespace

bool ResultFile::Prepare() {
    if (!Open()) {
        if (error_ == 0) error_ = DosErrBadFileNumber;
        return false;
    }
    Drain();
    return error_ == 0;
}

bool ResultFile::Place() {
    if (!replace_.CommitChecked()) {
        if (error_ == 0) error_ = replace_.Error();
        if (!replace_.Replaced()) replace_.Abandon();
        return false;
    }
    replace_.Abandon(); // releases the target's lock
    return true;
}

bool ResultBatch::Fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : DosErrDeviceIo;
    Abandon();
    return false;
}

ResultFile* ResultBatch::Add(const std::string& target) {
    if (files_.size() >= MaxBatchFiles) {
        if (error_ == 0) error_ = ErrorTooManyHandles;
        return nullptr;
    }
    auto file = std::make_unique<ResultFile>();
    // The target's lock before its work file is made: a target another
    // program holds refuses the batch before its file is written, and
    // the look at a new target's name comes before this file changes the
    // directory.
    if (!file->replace_.Lock(target)) {
        if (error_ == 0) error_ = file->replace_.Error();
        return nullptr;
    }
    if (!file->BeginAs(target, ResultWorkName(target) + std::to_string(files_.size()))) {
        if (error_ == 0) error_ = file->Error();
        return nullptr;
    }
    files_.push_back(std::move(file));
    return files_.back().get();
}

bool ResultBatch::Finish() {
    placed_.clear();
    if (error_ != 0) return Fail(error_);
    for (auto& f : files_)
        if (!f->Prepare()) return Fail(f->Error());
    // One syncfs per directory (in practice one): every work file's data
    // is on the disk before any name changes.
    std::vector<std::string> dirs, firstTargets;
    for (auto& f : files_) {
        const std::string dir = DirectoryOf(f->Target());
        if (std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) continue;
        dirs.push_back(dir);
        firstTargets.push_back(f->Target());
        SyncFileSystem(f->replace_.WorkHandle());
        if (ErrorOccurred()) return Fail(LastError());
    }
    // Every work file still stands at its name, found in one look at the
    // directory rather than one for each file.
    std::vector<DosNameHolds> works;
    for (auto& f : files_)
        works.push_back({f->work_, f->replace_.Made().device, f->replace_.Made().inode});
    if (int err = DosCheckNamesHold(works)) return Fail(err);
    for (auto& f : files_) {
        if (!f->Place()) return Fail(f->Error());
        placed_.push_back(f->Target());
    }
    files_.clear();
    // The new names made durable, once per directory.
    for (const std::string& target : firstTargets) {
        SyncDirectory(target);
        if (ErrorOccurred()) return Fail(LastError());
    }
    return true;
}

void ResultBatch::Abandon() {
    for (auto& f : files_)
        f->Abandon();
    files_.clear();
}
