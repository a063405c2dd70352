#include "viewers/zip_reader.h"

#include <cstring>

#include "console/file_services.h"
#include "platform/dos_fs.h"

namespace {

constexpr std::size_t WindowBytes = 64 * 1024;

} // namespace

bool ZipReader::Open(const std::string& path) {
    Close();
    // Archives stand in directories that uploaders can write: never read
    // through a link, never blocked on a FIFO.
    int handle = 0;
    DosFileKind kind = DosFileKind::Missing;
    if (DosOpenUntrusted(path, DosOpenMode::Read, handle, kind) != DosOk || handle <= 0) return false;
    long long length = 0;
    if (DosLength(handle, length) != DosOk) {
        DosClose(handle);
        return false;
    }
    handle_ = handle;
    length_ = static_cast<uint64_t>(length);
    window_.resize(WindowBytes);
    windowStart_ = 0;
    windowSize_ = 0;
    return true;
}

void ZipReader::Close() {
    if (handle_ > 0) DosClose(handle_);
    handle_ = 0;
    length_ = 0;
    windowSize_ = 0;
}

bool ZipReader::Fill(uint64_t offset) {
    windowStart_ = offset;
    // Emptied before the seek, so that after a failed one no later Read matches stale bytes.
    windowSize_ = 0;
    SeekFile(handle_, static_cast<long long>(offset));
    if (ErrorOccurred()) return false;
    windowSize_ = ReadBytes(handle_, window_.data(), window_.size());
    return !ErrorOccurred();
}

bool ZipReader::Read(uint64_t offset, void* out, std::size_t count) {
    // Subtracting avoids the overflow offset + count could have.
    if (handle_ <= 0 || offset > length_ || count > length_ - offset) return false;
    if (count == 0) return true;  // an empty name or extra field: nothing to copy
    if (count > window_.size()) { // larger than the window: read it directly
        SeekFile(handle_, static_cast<long long>(offset));
        return !ErrorOccurred() && ReadBytes(handle_, out, count) == count && !ErrorOccurred();
    }
    // With 65536 bytes held from 0, 30 bytes at 65520 would end at 65550, so the window is
    // refilled from 65520.
    const bool inside = offset >= windowStart_ && offset - windowStart_ + count <= windowSize_;
    if (!inside && !Fill(offset)) return false;
    if (count > windowSize_) return false; // the file ended early
    std::memcpy(out, window_.data() + (offset - windowStart_), count);
    return true;
}
