// The users file on disk: loading every record slot into memory, reading
// one record again and writing one record back at its own offset. Each
// operation opens the file and closes it again at once, and reports what
// happened; nothing here draws, asks or waits.
#pragma once

#include <string>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "board/board_file.h"
#include "board/user_record.h"

// The record slots in memory: index k holds file record k, 1..Count();
// index 0 is never loaded, shown or written. The records lie end to end,
// so the slots are also one block of Count() * 128 bytes from slot 1.
static_assert(sizeof(UserRecord) == UserRecordLength && std::is_trivially_copyable_v<UserRecord>);

// One block of records, filled by the load. A large block is mapped
// memory with large pages: a file of 100,000 records is 12.8 MB, and with
// small pages most of its load is the host handing out fresh pages one by
// one.
class UserRecordBlock {
  public:
    UserRecordBlock() = default;
    UserRecordBlock(const UserRecordBlock&) = delete;
    UserRecordBlock& operator=(const UserRecordBlock&) = delete;
    UserRecordBlock(UserRecordBlock&& other) noexcept { *this = std::move(other); }
    UserRecordBlock& operator=(UserRecordBlock&& other) noexcept;
    ~UserRecordBlock() { clear(); }

    // Room for `count` records, their bytes not yet set; false (and empty)
    // when the host refuses the memory.
    bool Allocate(std::size_t count);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    UserRecord* data() { return records_; }
    UserRecord& operator[](std::size_t k) { return records_[k]; }
    const UserRecord& operator[](std::size_t k) const { return records_[k]; }
    // Gives the memory back.
    void clear();
    void shrink_to_fit() {}

  private:
    UserRecord* records_ = nullptr;
    std::size_t count_ = 0;
    std::size_t mappedBytes_ = 0; // 0: from the heap
};

struct UserSlots {
    UserRecordBlock records;
    long long Count() const {
        return records.empty() ? 0 : static_cast<long long>(records.size()) - 1;
    }
};

enum class UserLoad { Loaded, CannotOpen, NoMemory };

// Memory the slots of a file of `fileSize` bytes need: slots * 128 + 640.
long long UserLoadNeed(long long fileSize);

// Opens `path` with the configured sharing mode, takes its size and, when
// the slots fit into `freeMemory` (and their count into 32 bits) and the
// host gives the memory, reads every record; the last slot is completed
// with zeros. CannotOpen with `report` telling why.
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
