#include "board/message_file.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/file_services.h"
#include "console/message_table.h"

namespace {

// The last two characters of a byte's decimal text with its leading blank:
// " 5" for 5, "91" for 91, "23" for 123.
std::string TwoDigits(unsigned char value) {
    const std::string text = WithBefore(' ', std::to_string(value));
    return text.substr(text.size() - 2);
}

} // namespace

std::string_view FieldText(const MessageRecord& record, RecordField field) {
    return std::string_view(record.data() + field.offset, static_cast<std::size_t>(field.width));
}

// A sign counts only ahead of the first digit, while blanks are skipped between digits too: "- 1
// 2" reads as -12. A zero byte ends the number, so a zeroed record gives 0 in its numeric fields.
long long TextNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') break;
        // Digits that come once the value has reached 10^15 are dropped, which keeps a long run of
        // digits from overflowing.
        if (value < 1000000000000000LL) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

long long FieldNumber(const MessageRecord& record, RecordField field) {
    return TextNumber(FieldText(record, field));
}

int FieldInt16(const MessageRecord& record, int offset) {
    // Going through unsigned char stops a byte of 128 or more from being sign-extended into the
    // other half. Bytes FE FF combine to 65534, which the cast to int16_t turns into -2.
    const auto low = static_cast<unsigned char>(record[static_cast<std::size_t>(offset)]);
    const auto high = static_cast<unsigned char>(record[static_cast<std::size_t>(offset) + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

std::string SignedNumberText(long long value) {
    return value < 0 ? std::to_string(value) : WithBefore(' ', std::to_string(value));
}

MessageBounds CheckpointBounds(const MessageRecord& checkpoint) {
    return {FieldNumber(checkpoint, CheckpointField::FirstMessageRecord),
            FieldNumber(checkpoint, CheckpointField::LastMessageNumber),
            FieldNumber(checkpoint, CheckpointField::NextAvailableRecord)};
}

int HeaderMessageNumber(const MessageRecord& header) {
    return static_cast<int>(FieldNumber(header, HeaderField::MessageNumber));
}

long long HeaderBlockCount(const MessageRecord& header) {
    return std::max(0LL, FieldNumber(header, HeaderField::BlockCount));
}

uint8_t HeaderStatus(const MessageRecord& header) {
    // The stored char may be signed, so the cast is needed for 225 and 226 to compare equal to the
    // status constants.
    return static_cast<uint8_t>(header[HeaderField::Status]);
}

std::string DateLastReadText(const MessageRecord& header) {
    const auto* bytes =
        reinterpret_cast<const unsigned char*>(header.data() + HeaderField::DateLastRead);
    // The sixth byte takes part in this test although it is not shown below; a date counts as
    // missing only when it is zero as well.
    if (std::all_of(bytes, bytes + 6, [](unsigned char b) { return b == 0; }))
        return Msg(kNotRecieved);
    return TwoDigits(bytes[0]) + "-" + TwoDigits(bytes[1]) + "-" + TwoDigits(bytes[2]) + " " +
           TwoDigits(bytes[3]) + ":" + TwoDigits(bytes[4]);
}

void MessageText::Assign(std::string_view text) {
    Begin();
    Append(text.data(), text.size());
    End();
}

void MessageText::Begin() {
    text_.clear();
    lines_.clear();
    lineStart_ = 0;
}

namespace {

// The separators among 64 bytes, one bit each (bit k: byte k).
uint64_t BreaksIn64(const char* p) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i separator = _mm_set1_epi8(MessageLineBreak);
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(v, separator));
        mask |= static_cast<uint64_t>(static_cast<uint16_t>(bits)) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k)
        mask |= static_cast<uint64_t>(p[k] == MessageLineBreak) << k;
#endif
    return mask;
}

} // namespace

// Each separator in the new bytes ends a line, until the last line kept.
void MessageText::Append(const char* bytes, std::size_t count) {
    if (Full()) return;
    const std::size_t from = text_.size();
    text_.append(bytes, count);
    const char* const base = text_.data();
    std::size_t at = from;
    const std::size_t size = text_.size();
    auto cut = [&](std::size_t where) {
        lines_.push_back({lineStart_, where - lineStart_});
        lineStart_ = where + 1;
    };
    for (; at + 64 <= size && !Full(); at += 64)
        for (uint64_t mask = BreaksIn64(base + at); mask && !Full(); mask &= mask - 1)
            cut(at + static_cast<std::size_t>(__builtin_ctzll(mask)));
    for (; at < size && !Full(); ++at)
        if (base[at] == MessageLineBreak) cut(at);
}

// The piece after the last separator is the last line.
void MessageText::End() {
    if (!Full()) lines_.push_back({lineStart_, text_.size() - lineStart_});
}

std::string_view MessageText::Line(std::size_t n) const {
    if (n < 1 || n > lines_.size()) return {};
    return std::string_view(text_).substr(lines_[n - 1].at, lines_[n - 1].length);
}

std::vector<std::string> MessageText::Lines(std::size_t first, std::size_t count) const {
    // Testing first against the size keeps the unsigned subtraction from wrapping. With 5 lines,
    // first = 3 gives 3 and first = 6 gives 0.
    if (count == AllLines) count = first <= lines_.size() ? lines_.size() - first + 1 : 0;
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        out.emplace_back(Line(first + k));
    return out;
}

// ---- MessageFileReader ----

MessageFileReader::MessageFileReader(int handle) : handle_(handle) {
    Refresh();
}

void MessageFileReader::Refresh() {
    cachedBlock_ = -1;
    length_ = std::max(0LL, FileLength(handle_));
    // Rounds up so that a cut-off last record counts: 300 bytes make 3 records, of which 2 are
    // whole.
    recordCount_ = (length_ + MessageRecordLength - 1) / MessageRecordLength;
}

void MessageFileReader::LoadBlock(long long block) {
    if (block == cachedBlock_) return;
    constexpr std::size_t size = BlockRecords * MessageRecordLength;
    if (!block_) block_ = std::make_unique_for_overwrite<char[]>(size);
    const long long start = block * static_cast<long long>(size);
    // Bytes beyond the end of the file read as zero; a failed read leaves
    // the whole block zero, kept as the error, and is tried again next time.
    ReadRecord(handle_, block_.get(), size, block + 1);
    long long valid = static_cast<long long>(size);
    bool failed = false;
    if (ErrorOccurred()) {
        // Error 62 is taken as a block cut short by the end of the file, not as a failure; the
        // bytes before the end remain valid.
        failed = LastError() != 62;
        if (failed && readError_ == 0) readError_ = LastError();
        valid = failed ? 0 : FileLength(handle_) - start;
    }
    // The buffer is allocated uninitialised and later reused, so without this fill the tail would
    // show stray bytes or records of an earlier block. In a file of 66000 bytes, block 1 starts at
    // 65536 and keeps 464 bytes.
    std::fill(block_.get() + std::clamp<long long>(valid, 0, size), block_.get() + size, 0);
    cachedBlock_ = failed ? -1 : block;
}

int MessageFileReader::TakeReadError() {
    const int error = readError_;
    readError_ = 0;
    return error;
}

bool MessageFileReader::Read(long long n, MessageRecord& record, bool* whole) {
    if (whole) *whole = false;
    if (n < 1 || n > recordCount_) {
        record.fill(0);
        return false;
    }
    const long long block = (n - 1) / BlockRecords;
    LoadBlock(block);
    const std::size_t at = static_cast<std::size_t>((n - 1) % BlockRecords) * MessageRecordLength;
    std::memcpy(record.data(), block_.get() + at, MessageRecordLength);
    if (whole) *whole = n * MessageRecordLength <= length_;
    return true;
}

int MessageFileReader::MessageNumberAt(long long n) {
    if (n < 1 || n > recordCount_) return 0;
    LoadBlock((n - 1) / BlockRecords);
    const std::size_t at = static_cast<std::size_t>((n - 1) % BlockRecords) * MessageRecordLength;
    MessageRecord record;
    std::memcpy(record.data(), block_.get() + at, MessageRecordLength);
    return HeaderMessageNumber(record);
}

MessageText MessageFileReader::ReadText(long long header, long long blockCount) {
    MessageText text;
    ReadText(header, blockCount, text);
    return text;
}

void MessageFileReader::ReadText(long long header, long long blockCount, MessageText& text) {
    const long long last = std::min(header + blockCount - 1, recordCount_);
    text.Begin();
    for (long long r = std::max(header + 1, 1LL); r <= last && !text.Full(); ++r) {
        if ((r - 1) / BlockRecords != cachedBlock_) LoadBlock((r - 1) / BlockRecords);
        text.Append(block_.get() + ((r - 1) % BlockRecords) * MessageRecordLength,
                    MessageRecordLength);
    }
    text.End();
}

BoardFileReport MessageFileReader::WriteStatus(long long n, uint8_t status) {
    BoardFileReport report;
    MessageRecord record;
    bool whole = false;
    if (!Read(n, record, &whole) || !whole) {
        // Raised to at least 1 so that a record number of 0 or below still leaves a nonzero
        // pastEnd.
        report.pastEnd = std::max(n, 1LL);
        return report;
    }
    // One byte is written, so a failure can leave nothing half changed.
    const char byte = static_cast<char>(status);
    // Positions count from 1 here, hence the final + 1: for record 3 it is 256 + 115 + 1 = 372,
    // the byte at offset 371.
    WriteRecord(handle_, &byte, 1, (n - 1) * MessageRecordLength + HeaderField::Status + 1);
    if (!ErrorOccurred()) FlushFile(handle_);
    if (ErrorOccurred()) {
        report.error = LastError();
        return report;
    }
    // The editor shows the message again after a kill without calling Refresh, so the cached copy
    // must carry the new status or the old one would appear.
    if (cachedBlock_ == (n - 1) / BlockRecords)
        block_[static_cast<std::size_t>((n - 1) % BlockRecords) * MessageRecordLength +
               HeaderField::Status] = byte;
    return report;
}
