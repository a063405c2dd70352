// The board's callers log and what its views take from it.
//
// Records of exactly 64 bytes of text without a file header; record n (from
// 1) occupies bytes (n - 1) * 64 .. n * 64 - 1. The board appends a record
// for each event of a call, so the last record is the newest. The number of
// records is the file size / 64; a partial record at the end is ignored.
//
// What the views look for (exact, case-sensitive, within one record):
//   ">> uploaded"  an upload line
//   "Downloaded"   a download line
//   "on at"        a logon line: the caller's name before it, the date and
//                  time (8 characters each) after it, " BAUD" with the speed
//   "} "           a call's boundary line, which names the caller too
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int CallerRecordLength = 64;

// The views of the pick list, numbered as it lists them.
enum CallersView {
    CallersImage = 1,
    CallersUploads = 2,
    CallersDownloads = 3,
    CallersUploadsByCaller = 4,
    CallersDownloadsByCaller = 5,
    CallersStatistics = 6,
};

// The record count of a file of `size` bytes.
long long CallerRecordCount(long long size);

// Reads the records through an open handle, a block at a time, and finds
// the records that contain a text as fast as reading them.
class CallersLogReader {
  public:
    CallersLogReader(int handle, long long count);

    long long Count() const { return count_; }
    // Record n (1..Count()); valid until the next call. A record that cannot
    // be read shows as blanks.
    std::string_view Record(long long n);
    // The highest record below `below` that contains `text`; 0 when none.
    long long FindBelow(long long below, std::string_view text);
    // The first read error met since the last call (0: none), cleared by
    // it: the records it could not give read as blanks (and are read again
    // next time), which the caller tells rather than pass off as the log.
    int TakeReadError();

  private:
    static constexpr long long BlockRecords = 1024;
    struct Block {
        long long number = -1;
        std::unique_ptr<char[]> bytes; // BlockRecords records, made once
        std::size_t size = 0;          // bytes of them in use
    };
    struct Matches {
        long long block = -1;
        std::string text;
        std::vector<int> records; // indices within the block, ascending
    };
    const Block& LoadBlock(long long number);
    const std::vector<int>& MatchesIn(long long block, std::string_view text);

    int handle_;
    long long count_;
    Block blocks_[2];
    int nextSlot_ = 0;
    Matches matches_[4];
    int nextMatches_ = 0;
    int readError_ = 0;
};

// The marker of a view's lines: ">> uploaded" for the upload views,
// "Downloaded" for the download views, empty for the others.
const std::string& ViewMarker(int view);

// The summary line of a logon: `joined` is the logon record followed by the
// record before it in the file (128 characters), and holds "on at". The
// name in columns 1-30, the two fields after "on at" in 32-39 and 41-48, the
// speed text (or "No Baud Found") in 50-64.
std::string StatisticsLine(std::string_view joined);
void StatisticsLine(std::string_view joined, std::string& line);

// The lines of views 1, 2, 3 and 6, newest first, one at a time.
class CallersLines {
  public:
    CallersLines(CallersLogReader& log, int view);
    // The next line (64 characters); false after the last.
    bool Next(std::string& line);

  private:
    CallersLogReader& log_;
    int view_;
    long long below_; // the next record looked at lies below this one
    std::string joined_;
};

// One call of a caller in views 4 and 5: the record after the call's
// boundary line, and the marker records of the call.
struct CallerGroup {
    std::string heading;
    std::vector<long long> marked; // record numbers, newest first
};

// The calls of one caller with their upload or download lines, newest
// first. A boundary line ("} ") that holds the name starts a call, whose
// lines lie below it down to the next boundary line; that line, examined
// for the marker too, may itself start the next call. Calls without a
// marker line are passed over.
class CallerGroups {
  public:
    CallerGroups(CallersLogReader& log, std::string name, int view);
    // The next call with at least one marker line; false after the last.
    bool Next(CallerGroup& group);

  private:
    CallersLogReader& log_;
    std::string name_;
    const std::string& marker_;
    long long below_;
};
