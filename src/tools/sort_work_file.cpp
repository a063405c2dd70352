/*
 * Collects fixed-size records in memory and writes them to a temporary file in large batches.
 * Create must succeed before Append takes records, and the first write error stops all further
 * writing until the next Create. A handle of 0 means that no file is open.
 */
#include "tools/sort_work_file.h"

#include "console/file_services.h"

#include <algorithm>

namespace {

constexpr size_t BufferLimit = 256 * 1024;
constexpr int RefCount = 5;

} // namespace

bool SortWorkFile::Create() {
    Remove();
    error_ = 0;
    records_ = 0;
    handle_ = CreateWorkFile(name_);
    if (handle_ <= 0) {
        error_ = LastError();
        handle_ = 0;
        return false;
    }
    return true;
}

int64_t SortWorkFile::Append(std::string_view record) {
    if (handle_ <= 0 || error_ != 0) return 0;
    size_t keep = std::min(record.size(), length_);
    buffer_.append(record.substr(0, keep));
    buffer_.append(length_ - keep, ' ');
    // With 79-byte records this happens at the 3319th. A failed write shows in Error(), while this
    // record still gets its number; later appends return 0.
    if (buffer_.size() >= BufferLimit) Flush();
    return ++records_;
}

bool SortWorkFile::Flush() {
    if (handle_ <= 0 || error_ != 0) return false;
    if (buffer_.empty()) return true;
    SeekFile(handle_, FileLength(handle_));
    WriteText(handle_, buffer_);
    if (ErrorOccurred()) error_ = LastError();
    buffer_.clear();
    return error_ == 0;
}

void SortWorkFile::Remove() {
    buffer_.clear();
    if (handle_ <= 0) return;
    DeleteFile(name_);
    CloseFile(handle_);
    handle_ = 0;
}

void PutRefsRecord(const int32_t* refs, int count, char record[20]) {
    std::fill(record, record + 4 * RefCount, '\0');
    for (int i = 0; i < count && i < RefCount; ++i) {
        // The number 300 becomes the bytes 2C 01 00 00 (hex).
        uint32_t v = static_cast<uint32_t>(refs[i]);
        for (int b = 0; b < 4; ++b)
            record[4 * i + b] = static_cast<char>(v >> (8 * b) & 0xFF);
    }
}
