// A work file of fixed-size records that exists only while a tool runs:
// created empty by Create, appended to in order, and closed and deleted by
// Remove or when it goes out of scope, so that no way out of the tool
// (errors included) leaves it behind.
//
// The expanded-memory sort keeps two in the current directory while it
// runs, as the program always has; nothing reads them back, because the
// sorted listing is made from the pages, which hold the same extended
// lines:
//   "SrtWork1.$$$"  20-byte records, the five extended-line numbers of one
//                   entry (32-bit, least significant byte first; 0 = none)
//   "ExtWork2.$$$"  79-byte records, the stored text of one extended line
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class SortWorkFile {
  public:
    SortWorkFile(std::string name, size_t recordLength)
        : name_(std::move(name)), length_(recordLength) {}
    ~SortWorkFile() { Remove(); }
    SortWorkFile(const SortWorkFile&) = delete;
    SortWorkFile& operator=(const SortWorkFile&) = delete;

    // Creates the file empty and opens it. False with Error() set.
    bool Create();
    // Appends one record (cut or blank-padded to the record length);
    // returns its number (from 1). Writes are buffered; the first failure
    // is kept in Error() and later appends do nothing.
    int64_t Append(std::string_view record);
    // Writes the buffered records to the file. False with Error() set.
    bool Flush();
    // Closes and deletes the file.
    void Remove();

    int Error() const { return error_; }
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    size_t length_;
    std::string buffer_;
    int handle_ = 0;
    int error_ = 0;
    int64_t records_ = 0;
};

// The five extended-line numbers of an entry as a 20-byte record.
void PutRefsRecord(const int32_t* refs, int count, char record[20]);
