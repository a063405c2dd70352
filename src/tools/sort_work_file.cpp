/*
 * Keeps fixed-size records in a temporary file. Append gathers them in memory and Drain moves them
 * to the end of the file; ReadForward serves them from a large piece held in memory. Record n
 * starts at byte (n - 1) * length_, which is why each record is cut or padded to one length. An
 * error stays in error_ until the next Create and stops further writes.
 */
#include "tools/sort_work_file.h"

#include "console/file_services.h"

#include <algorithm>

namespace {

constexpr size_t BufferLimit = 256 * 1024;
constexpr int64_t PieceBytes = 256 << 10; // read at once by ReadForward
constexpr int RefCount = 5;

} // namespace

bool SortWorkFile::Create() {
    Remove();
    error_ = 0;
    records_ = 0;
    // A piece kept from an earlier file would otherwise answer for records of the new one.
    Rewind();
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
    if (buffer_.size() >= BufferLimit) Drain();
    return ++records_;
}

bool SortWorkFile::Drain() {
    if (handle_ <= 0 || error_ != 0) return false;
    if (buffer_.empty()) return true;
    // ReadForward moves the file position, so the end is sought before each write.
    SeekFile(handle_, FileLength(handle_));
    WriteText(handle_, buffer_);
    if (ErrorOccurred()) error_ = LastError();
    buffer_.clear();
    return error_ == 0;
}

bool SortWorkFile::ReadForward(int64_t n, std::string_view& record) {
    if (n < 1 || n > records_) {
        error_ = 62; // past the end of the file
        return false;
    }
    if (n < pieceFirst_ || n >= pieceFirst_ + pieceCount_) {
        // Records still in the buffer are not in the file yet.
        if (!Drain()) return false;
        // With 79-byte records a piece holds 262144 / 79 = 3318 of them; a record longer than the
        // piece is read singly.
        const int64_t pieceRecords =
            std::max<int64_t>(1, PieceBytes / static_cast<int64_t>(length_));
        pieceFirst_ = n;
        pieceCount_ = std::min(pieceRecords, records_ - n + 1);
        piece_.resize(static_cast<size_t>(pieceCount_) * length_);
        SeekFile(handle_, (n - 1) * static_cast<long long>(length_));
        if (!ErrorOccurred()) ReadBlock(handle_, piece_.data(), piece_.size());
        if (ErrorOccurred()) {
            error_ = LastError();
            // An empty piece keeps a later call from serving half-read data.
            pieceCount_ = 0;
            return false;
        }
    }
    record =
        std::string_view(piece_).substr(static_cast<size_t>(n - pieceFirst_) * length_, length_);
    return true;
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
        uint32_t v = static_cast<uint32_t>(refs[i]);
        // Least significant byte first: 258 is stored as 02 01 00 00. Unused places stay 0.
        for (int b = 0; b < 4; ++b)
            record[4 * i + b] = static_cast<char>(v >> (8 * b) & 0xFF);
    }
}

void ReadRefsRecord(std::string_view record, int32_t refs[5]) {
    for (int i = 0; i < RefCount; ++i) {
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b) {
            size_t at = static_cast<size_t>(4 * i + b);
            v = v << 8 | (at < record.size() ? static_cast<unsigned char>(record[at]) : 0);
        }
        refs[i] = static_cast<int32_t>(v);
    }
}
