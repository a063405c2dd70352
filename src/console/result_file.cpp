#include "console/result_file.h"

#include <cctype>

#include "console/file_services.h"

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

std::string ErrorNotice(int number) {
    return "Error " + std::to_string(number) + " occurred - " + ErrorText(number);
}

ResultFile::~ResultFile() {
    if (Open()) Abandon();
}

bool ResultFile::Begin(const std::string& target) {
    if (Open()) Abandon();
    target_ = target;
    work_ = ResultWorkName(target);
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
    buffer_.append(text);
    if (buffer_.size() >= BufferLimit) Drain();
}

void ResultFile::Line(std::string_view text) {
    Write(text);
    Write("\r\n");
}

bool ResultFile::Finish() {
    if (!Open()) {
        if (error_ == 0) error_ = 52; // no work file: a bad file number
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
