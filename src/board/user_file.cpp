#include "board/user_file.h"

#include "board/message_status_row.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "console/file_services.h"
#include "console/message_box.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "platform/dos_fs.h"

namespace {

constexpr int NoticeRow = 10;
constexpr long long LoadReserve = 640;

} // namespace

long long UserLoadNeed(long long fileSize) {
    return UserSlotCount(fileSize) * UserRecordLength + LoadReserve;
}

UserLoad LoadUsersFile(const std::string& path, long long freeMemory, UserSlots& slots) {
    slots.records.clear();
    const int handle = OpenBoardFile(path);
    if (handle <= 0) return UserLoad::CannotOpen;
    const long long size = FileLength(handle);
    if (size < 0) {
        const int err = LastError();
        CloseFile(handle);
        NoticeAndWait(ErrorNotice(err), NoticeRow);
        return UserLoad::CannotOpen;
    }
    const long long count = UserSlotCount(size);
    if (UserLoadNeed(size) > freeMemory || count > std::numeric_limits<int32_t>::max()) {
        CloseFile(handle);
        return UserLoad::NoMemory;
    }
    slots.records.resize(static_cast<size_t>(count) + 1);
    // One read fills slots 1..count; the short read at the end leaves the
    // rest zero.
    ReadBlock(handle, &slots.records[1], static_cast<size_t>(count) * UserRecordLength);
    const int err = ErrorOccurred() && LastError() != DosErrInputPastEnd ? LastError() : 0;
    CloseFile(handle);
    if (err == 0) return UserLoad::Loaded;
    slots.records.clear();
    NoticeAndWait(ErrorNotice(err), NoticeRow);
    return UserLoad::CannotOpen;
}

bool WriteUserRecord(const std::string& path, const UserRecord& rec, long long n) {
    const int handle = OpenBoardFile(path);
    if (handle <= 0) return false;
    const long long length = FileLength(handle);
    int err = ErrorOccurred() ? LastError() : 0;
    if (err == 0 && length < (n - 1) * UserRecordLength) {
        CloseFile(handle);
        NoticeAndWait("Record " + std::to_string(n) + " lies past the end of " + path +
                          ", which is shorter than when it was loaded: not written",
                      NoticeRow);
        return false;
    }
    if (err == 0) {
        WriteRecord(handle, rec.bytes.data(), UserRecordLength, n);
        if (ErrorOccurred()) err = LastError();
    }
    if (err == 0) {
        FlushFile(handle);
        if (ErrorOccurred()) err = LastError();
    }
    CloseFile(handle);
    if (err == 0 && ErrorOccurred()) err = LastError();
    if (err != 0) NoticeAndWait(ErrorNotice(err), NoticeRow);
    return err == 0;
}
