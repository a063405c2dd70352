/*
 * Loads the whole users file into memory, and reads or writes single records at their own offset.
 * Each of these operations opens the file and closes it again before returning, so no handle
 * outlives a call. Failures travel in the BoardFileReport; the load adds a result code that tells
 * lack of memory from a file error.
 */
#include "board/user_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console/file_services.h"
#include "platform/dos_fs.h"

namespace {

constexpr long long LoadReserve = 640;

// Closes the handle; its error becomes the report's when none came first.
void Close(int handle, BoardFileReport& report) {
    CloseFile(handle);
    if (report.error == 0 && ErrorOccurred()) report.error = LastError();
}

} // namespace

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
    // Checked before the resize, so a file too large for memory is turned down without allocating
    // its slots.
    if (UserLoadNeed(size) > freeMemory || count > std::numeric_limits<int32_t>::max()) {
        CloseFile(handle);
        return UserLoad::NoMemory;
    }
    // One extra element makes the index equal the record number; slot 0 holds no record.
    slots.records.resize(static_cast<size_t>(count) + 1);
    // One read fills slots 1..count; the short read at the end leaves the
    // rest zero.
    ReadBlock(handle, &slots.records[1], static_cast<size_t>(count) * UserRecordLength);
    // Running into the end of the file is no error here. The code is fetched before CloseFile,
    // whose own result is not looked at.
    report.error = ErrorOccurred() && LastError() != DosErrInputPastEnd ? LastError() : 0;
    CloseFile(handle);
    if (report.error == 0) return UserLoad::Loaded;
    slots.records.clear();
    return UserLoad::CannotOpen;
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
