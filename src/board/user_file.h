// The users file on disk: loading every record slot into memory, reading
// one record again and writing one record back at its own offset. Each
// operation opens the file and closes it again at once, and reports what
// happened; nothing here draws, asks or waits.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "board/board_file.h"
#include "board/user_record.h"

// The record slots in memory: index k holds file record k, 1..Count();
// index 0 is never loaded, shown or written. The records lie end to end,
// so the slots are also one block of Count() * 128 bytes from slot 1.
static_assert(sizeof(UserRecord) == UserRecordLength && std::is_trivially_copyable_v<UserRecord>);

struct UserSlots {
    std::vector<UserRecord> records;
    long long Count() const {
        return records.empty() ? 0 : static_cast<long long>(records.size()) - 1;
    }
};

enum class UserLoad { Loaded, CannotOpen, NoMemory };

// Memory the slots of a file of `fileSize` bytes need: slots * 128 + 640.
long long UserLoadNeed(long long fileSize);

// Opens `path` with the configured sharing mode, takes its size and, when
// the slots fit into `freeMemory` (and their count into 32 bits), reads
// every record; the last slot is completed with zeros. CannotOpen with
// `report` telling why.
UserLoad LoadUsersFile(const std::string& path, long long freeMemory, UserSlots& slots,
                       BoardFileReport& report);

// Record n (1-based) as it stands on disk now, read like the slots are: the
// bytes past the file's end are zero. Opened for reading only, so it works
// while the board holds the file.
BoardFileReport ReadUserRecord(const std::string& path, long long n, UserRecord& rec);

// Writes slot n (1-based) at (n - 1) * 128 and nothing else. Refused
// (pastEnd) when the record would start past the file's present end (the
// file shrank since it was loaded).
BoardFileReport WriteUserRecord(const std::string& path, const UserRecord& rec, long long n);
