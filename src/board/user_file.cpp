#include "board/user_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include <sys/mman.h>

#include "console/file_services.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "platform/memory.h"

namespace {

constexpr long long LoadReserve = 640;

// Closes the handle; its error becomes the report's when none came first.
void Close(int handle, BoardFileReport& report) {
    CloseFile(handle);
    if (report.error == 0 && ErrorOccurred()) report.error = LastError();
}

} // namespace

UserRecordBlock& UserRecordBlock::operator=(UserRecordBlock&& other) noexcept {
    if (this != &other) {
        clear();
        records_ = std::exchange(other.records_, nullptr);
        count_ = std::exchange(other.count_, 0);
        mappedBytes_ = std::exchange(other.mappedBytes_, 0);
    }
    return *this;
}

bool UserRecordBlock::Allocate(std::size_t count) {
    clear();
    if (count == 0 || FaultAllocationFails()) return false;
    if (count > SIZE_MAX / UserRecordLength - 2 * LargePageBytes) return false;
    const std::size_t bytes = count * UserRecordLength;
    if (bytes >= LargePageBytes) {
        LargeBuffer block = MapLargeBuffer(bytes);
        if (!block.data) return false;
        // The pages taken at once, not one fault at a time (where the host
        // cannot, the read takes them as before).
        ::madvise(block.data, block.bytes, MADV_POPULATE_WRITE);
        records_ = reinterpret_cast<UserRecord*>(block.data);
        mappedBytes_ = block.bytes;
    } else {
        records_ = static_cast<UserRecord*>(::operator new(bytes, std::nothrow));
        if (!records_) return false;
    }
    count_ = count;
    return true;
}

void UserRecordBlock::clear() {
    if (mappedBytes_) {
        LargeBuffer block{reinterpret_cast<char*>(records_), mappedBytes_};
        UnmapLargeBuffer(block);
    } else
        ::operator delete(records_);
    records_ = nullptr;
    count_ = 0;
    mappedBytes_ = 0;
}

long long UserLoadNeed(long long fileSize) {
    return UserSlotCount(fileSize) * UserRecordLength + LoadReserve;
}

UserLoad LoadUsersFile(const std::string& path, long long freeMemory, UserSlots& slots,
                       BoardFileReport& report) {
    slots.records.clear();
    report = {};
    const int handle = OpenBoardFileQuietly(path, report);
    if (handle <= 0) return UserLoad::CannotOpen;
    const long long size = FileLength(handle);
    if (size < 0) {
        report.error = LastError();
        CloseFile(handle);
        return UserLoad::CannotOpen;
    }
    const long long count = UserSlotCount(size);
    if (UserLoadNeed(size) > freeMemory || count > std::numeric_limits<int32_t>::max()) {
        CloseFile(handle);
        return UserLoad::NoMemory;
    }
    if (!slots.records.Allocate(static_cast<size_t>(count) + 1)) {
        CloseFile(handle);
        return UserLoad::NoMemory;
    }
    // One read fills slots 1..count; what the file's end leaves of the
    // last slot, and slot 0, are zeros.
    char* const first = reinterpret_cast<char*>(&slots.records[1]);
    const std::size_t want = static_cast<size_t>(count) * UserRecordLength;
    const std::size_t got = ReadBytes(handle, first, want);
    report.error = ErrorOccurred() ? LastError() : 0;
    CloseFile(handle);
    if (report.error != 0) {
        slots.records.clear();
        return UserLoad::CannotOpen;
    }
    slots.records[0] = UserRecord{};
    std::memset(first + got, 0, want - std::min(got, want));
    return UserLoad::Loaded;
}

BoardFileReport ReadUserRecord(const std::string& path, long long n, UserRecord& rec) {
    BoardFileReport report;
    // A record that starts at or past the end of the file stays all zero, which is not reported as
    // an error.
    rec.bytes.fill(0);
    const int handle = OpenBoardFileForReading(path, report);
    if (handle <= 0) return report;
    const long long length = FileLength(handle);
    const long long start = (n - 1) * UserRecordLength;
    if (length < 0) {
        report.error = LastError();
    } else if (length > start) {
        SeekFile(handle, start);
        if (!ErrorOccurred()) {
            // The last record may be cut short: only the bytes present are requested, and the rest
            // stay zero.
            const std::size_t want =
                static_cast<std::size_t>(std::min<long long>(UserRecordLength, length - start));
            if (ReadBytes(handle, rec.bytes.data(), want) != want && ErrorOccurred())
                report.error = LastError();
        } else {
            report.error = LastError();
        }
    }
    Close(handle, report);
    return report;
}

BoardFileReport WriteUserRecord(const std::string& path, const UserRecord& rec, long long n) {
    BoardFileReport report;
    const int handle = OpenBoardFileQuietly(path, report);
    if (handle <= 0) return report;
    const long long length = FileLength(handle);
    if (ErrorOccurred()) report.error = LastError();
    // Record n may begin exactly at the end, which appends it: for n = 5 a file of four whole
    // records is accepted, a shorter one refused with pastEnd 5.
    if (report.error == 0 && length < (n - 1) * UserRecordLength) {
        report.pastEnd = n;
        CloseFile(handle);
        return report;
    }
    if (report.error == 0) {
        WriteRecord(handle, rec.bytes.data(), UserRecordLength, n);
        if (ErrorOccurred()) report.error = LastError();
    }
    if (report.error == 0) {
        FlushFile(handle);
        if (ErrorOccurred()) report.error = LastError();
    }
    Close(handle, report);
    return report;
}
