// The board's message file.
//
// A sequence of 128-byte records without a file header; record n (from 1)
// occupies bytes (n - 1) * 128 .. n * 128 - 1. Numbers stored as text are
// read like TextToInt (blanks skipped, a sign, digits up to the first other
// character; none read as 0) but without its 16-bit limit; binary integers
// are 16-bit signed, least significant byte first.
//
// Record 1, the checkpoint:
//   0   8  LastMessageNumber     digits as text
//   8   2  AutoAddSecurity       integer
//   10  10 CurrentCallNumber     text
//   20  42 (not interpreted)
//   62  5  UserRecordCount       digits as text
//   67  7  FirstMessageRecord    digits as text (F: where messages begin)
//   74  7  NextAvailableRecord   digits as text (A)
//   81  7  LastRecordNumber      digits as text
//   88  7  MessagesAllowed       digits as text
//   95  31 (not interpreted)
//   126 2  NodeCount             digits as text
//
// A message: a header record, then BlockCount - 1 text records.
//   0   1  ReadOnly              one character
//   1   4  MessageNumber         digits as text
//   5   31 From                  text
//   36  22 To                    text
//   58  8  TimeSent              text
//   66  1  (not interpreted)
//   67  8  DateSent              text
//   75  25 Subject               text
//   100 15 Password              text
//   115 1  Status                225 active, 226 killed
//   116 4  BlockCount            digits as text (records of the message)
//   120 2  Security              integer
//   122 6  DateLastRead          six bytes: month, day, year, hour, minute, -
//
// The text records are joined, all 128 bytes of each; byte 227 separates
// the lines, and the piece after the last separator (normally the padding
// of the last record) is the last line. At most 99 lines are kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_file.h"

constexpr int MessageRecordLength = 128;
using MessageRecord = std::array<char, MessageRecordLength>;

constexpr uint8_t MessageActive = 225;
constexpr uint8_t MessageKilled = 226;
constexpr char MessageLineBreak = static_cast<char>(227);
constexpr int MessageMaxLines = 99;

struct RecordField {
    int offset, width;
};

namespace CheckpointField {
constexpr RecordField LastMessageNumber{0, 8};
constexpr int AutoAddSecurity = 8; // integer
constexpr RecordField CurrentCallNumber{10, 10};
constexpr RecordField UserRecordCount{62, 5};
constexpr RecordField FirstMessageRecord{67, 7};
constexpr RecordField NextAvailableRecord{74, 7};
constexpr RecordField LastRecordNumber{81, 7};
constexpr RecordField MessagesAllowed{88, 7};
constexpr RecordField NodeCount{126, 2};
} // namespace CheckpointField

namespace HeaderField {
constexpr RecordField ReadOnly{0, 1};
constexpr RecordField MessageNumber{1, 4};
constexpr RecordField From{5, 31};
constexpr RecordField To{36, 22};
constexpr RecordField TimeSent{58, 8};
constexpr RecordField DateSent{67, 8};
constexpr RecordField Subject{75, 25};
constexpr RecordField Password{100, 15};
constexpr int Status = 115; // one byte
constexpr RecordField BlockCount{116, 4};
constexpr int Security = 120;     // integer
constexpr int DateLastRead = 122; // six bytes
} // namespace HeaderField

// The bytes of a field, as stored.
std::string_view FieldText(const MessageRecord& record, RecordField field);
// A number stored as text, read by the TextToInt rules without its 16-bit
// limit.
long long TextNumber(std::string_view text);
// The field read as a number.
long long FieldNumber(const MessageRecord& record, RecordField field);
// The 16-bit signed little-endian integer at offset.
int FieldInt16(const MessageRecord& record, int offset);
// A number as the board shows it: a blank before a value of 0 or more.
std::string SignedNumberText(long long value);

// The three checkpoint values the editor navigates by.
struct MessageBounds {
    long long first = 0;      // F: FirstMessageRecord
    long long lastNumber = 0; // L: LastMessageNumber
    long long available = 0;  // A: NextAvailableRecord
};
MessageBounds CheckpointBounds(const MessageRecord& checkpoint);

int HeaderMessageNumber(const MessageRecord& header);
// The records of the message; a count below 0 reads as 0.
long long HeaderBlockCount(const MessageRecord& header);
uint8_t HeaderStatus(const MessageRecord& header);
// " 1- 2-91 13: 5" from the first five bytes of DateLastRead, or
// " Not Recieved " when all six are zero.
std::string DateLastReadText(const MessageRecord& header);

// A message text and where its lines lie in it (at most MessageMaxLines).
class MessageText {
  public:
    explicit MessageText(std::string_view text = "") { Assign(text); }
    // Takes another text; the storage is kept for the next one.
    void Assign(std::string_view text);
    // The same, piece by piece: Begin, Append each piece, End. Full once
    // the last line kept has ended, when more pieces change nothing.
    void Begin();
    void Append(const char* bytes, std::size_t count);
    bool Full() const { return lines_.size() == MessageMaxLines; }
    void End();
    std::size_t LineCount() const { return lines_.size(); }
    // Line n (from 1); empty outside the lines kept.
    std::string_view Line(std::size_t n) const;
    // `count` lines from line `first` on (by default to the last line kept),
    // lines beyond the last kept as empty texts.
    std::vector<std::string> Lines(std::size_t first = 1, std::size_t count = AllLines) const;
    static constexpr std::size_t AllLines = static_cast<std::size_t>(-1);

  private:
    struct Span {
        std::size_t at, length;
    };
    std::string text_;
    std::vector<Span> lines_;
    std::size_t lineStart_ = 0; // where the line not yet ended starts
};

// Reads and writes the message file through an open handle. Reads go
// through a cache of one block of records, so that scans over the whole
// file cost what reading it costs; Refresh forgets the cache and takes the
// file's length again (after it may have changed on disk).
class MessageFileReader {
  public:
    explicit MessageFileReader(int handle);

    void Refresh();
    // Records that hold at least one byte of the file.
    long long RecordCount() const { return recordCount_; }
    // Records that lie whole in the file.
    long long WholeRecordCount() const { return length_ / MessageRecordLength; }

    // Record n. False when it starts at or beyond the end of the file (or n
    // is below 1); the record is then all zero. Bytes of a record cut short
    // by the end of the file read as zero; `whole` tells whether all 128
    // were there.
    bool Read(long long n, MessageRecord& record, bool* whole = nullptr);
    // The MessageNumber of record n; 0 beyond the end of the file.
    int MessageNumberAt(long long n);

    // The text of the message whose header is record `header` and that
    // occupies `blockCount` records, read no further than the end of the
    // file or the last line kept.
    MessageText ReadText(long long header, long long blockCount);
    void ReadText(long long header, long long blockCount, MessageText& text);

    // Writes the Status byte of the header at record n, and nothing else,
    // when the whole record is in the file (else pastEnd, nothing written).
    // A failed write leaves the file unchanged and reports its error.
    BoardFileReport WriteStatus(long long n, uint8_t status);

    // The first read error met since the last call (0: none), cleared by
    // it. Records a failed read could not give read as zero and are read
    // again next time; the caller tells the error, so that the zeros do not
    // pass for the file's contents.
    int TakeReadError();

  private:
    static constexpr long long BlockRecords = 512;
    void LoadBlock(long long block);

    int handle_;
    long long length_ = 0;
    long long recordCount_ = 0;
    long long cachedBlock_ = -1;
    int readError_ = 0;
    std::unique_ptr<char[]> block_; // BlockRecords records, made once
};
