#include "board/callers_log.h"

#include <algorithm>
#include <cstring>

#include "console/file_services.h"
#include "console/message_table.h"

namespace {

const std::string LogonText = "on at";
const std::string_view BaudText = " BAUD";
const std::string BoundaryText = "} ";

// Puts `width` characters of `text` from 1-based position `from` into the
// blank `line` at `at`; positions outside the text stay blank.
void PutPiece(std::string& line, std::size_t at, std::string_view text, long long from, int width) {
    const long long first = std::max(from - 1, 0LL);
    const long long last = std::min(from - 1 + width, static_cast<long long>(text.size()));
    if (first < last)
        text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first))
            .copy(line.data() + at + static_cast<std::size_t>(first - (from - 1)),
                  static_cast<std::size_t>(last - first));
}

// Where " BAUD" first stands in the text. Looked for by its rarer letters,
// since blanks fill most of a record.
std::size_t FindBaud(std::string_view text) {
    for (std::size_t at = text.find(BaudText.substr(1)); at != std::string_view::npos;
         at = text.find(BaudText.substr(1), at + 1))
        if (at > 0 && text[at - 1] == ' ') return at - 1;
    return std::string_view::npos;
}

// The first place at or after `pos` where `text` stands in the `size`
// bytes of `data`. The candidates are found by memchr on the first byte
// of the text that is not a blank (blanks fill most of a record), so that
// finding many matches costs no set-up at each of them.
std::size_t FindFrom(const char* data, std::size_t size, std::size_t pos, std::string_view text) {
    if (text.empty()) return pos < size ? pos : std::string_view::npos;
    const std::size_t key = std::min(text.find_first_not_of(' '), text.size() - 1);
    while (pos + text.size() <= size) {
        const void* hit = std::memchr(data + pos + key, text[key], size - pos - text.size() + 1);
        if (!hit) break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - data) - key;
        if (std::memcmp(data + at, text.data(), text.size()) == 0) return at;
        pos = at + 1;
    }
    return std::string_view::npos;
}

// Where the speed text starts (from 1) when " BAUD" stands at `baud`
// (from 0): four places before it, or at the rate's first digit when the
// rate has more than four digits, so that 14400 is shown whole.
long long RateStart(std::string_view text, std::size_t baud) {
    std::size_t digits = 0;
    while (digits < baud && text[baud - 1 - digits] >= '0' && text[baud - 1 - digits] <= '9')
        ++digits;
    return static_cast<long long>(baud) + 1 -
           static_cast<long long>(std::max<std::size_t>(digits, 4));
}

bool Contains(std::string_view record, std::string_view text) {
    return record.find(text) != std::string_view::npos;
}

} // namespace

long long CallerRecordCount(long long size) {
    return size > 0 ? size / CallerRecordLength : 0;
}

// ---- CallersLogReader ----

CallersLogReader::CallersLogReader(int handle, long long count)
    : handle_(handle), count_(std::max(0LL, count)) {}

const CallersLogReader::Block& CallersLogReader::LoadBlock(long long number) {
    for (const Block& b : blocks_)
        if (b.number == number) return b;
    Block& b = blocks_[nextSlot_];
    nextSlot_ = 1 - nextSlot_;
    const long long records = std::min(BlockRecords, count_ - number * BlockRecords);
    const long long start = number * BlockRecords * CallerRecordLength;
    if (!b.bytes)
        b.bytes = std::make_unique_for_overwrite<char[]>(BlockRecords * CallerRecordLength);
    b.size = static_cast<std::size_t>(records) * CallerRecordLength;
    b.number = number;
    SeekFile(handle_, start);
    if (!ErrorOccurred()) ReadBlock(handle_, b.bytes.get(), b.size);
    if (ErrorOccurred()) {
        // The records were counted when the viewer started; a file that has
        // shrunk since reads blanks where its records are gone. Any other
        // failure is kept to be told, and the block is read again next time.
        const bool failed = LastError() != 62;
        if (failed && readError_ == 0) readError_ = LastError();
        const long long length = failed ? start : FileLength(handle_);
        const auto valid = static_cast<std::size_t>(
            std::clamp<long long>(length - start, 0, static_cast<long long>(b.size)));
        std::fill(b.bytes.get() + valid, b.bytes.get() + b.size, ' ');
        if (failed) b.number = -1;
    }
    return b;
}

int CallersLogReader::TakeReadError() {
    const int error = readError_;
    readError_ = 0;
    return error;
}

std::string_view CallersLogReader::Record(long long n) {
    static const std::string blank(CallerRecordLength, ' ');
    if (n < 1 || n > count_) return blank;
    const Block& b = LoadBlock((n - 1) / BlockRecords);
    const std::size_t at = static_cast<std::size_t>((n - 1) % BlockRecords) * CallerRecordLength;
    return std::string_view(b.bytes.get() + at, CallerRecordLength);
}

const std::vector<int>& CallersLogReader::MatchesIn(long long block, std::string_view text) {
    for (const Matches& m : matches_)
        if (m.block == block && m.text == text) return m.records;
    Matches& m = matches_[nextMatches_];
    nextMatches_ = (nextMatches_ + 1) % 4;
    m.block = block;
    m.text = text;
    m.records.clear();
    const Block& b = LoadBlock(block);
    const char* data = b.bytes.get();
    const std::size_t size = b.size;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t at = FindFrom(data, size, pos, text);
        if (at == std::string_view::npos) break;
        const std::size_t record = at / CallerRecordLength;
        if (at % CallerRecordLength + text.size() <= CallerRecordLength) {
            m.records.push_back(static_cast<int>(record));
            pos = (record + 1) * CallerRecordLength;
        } else {
            pos = at + 1; // the text runs on into the next record there
        }
    }
    return m.records;
}

long long CallersLogReader::FindBelow(long long below, std::string_view text) {
    long long n = std::min(below - 1, count_);
    while (n >= 1) {
        const long long block = (n - 1) / BlockRecords;
        const std::vector<int>& hits = MatchesIn(block, text);
        const int index = static_cast<int>((n - 1) % BlockRecords);
        auto it = std::upper_bound(hits.begin(), hits.end(), index);
        if (it != hits.begin()) return block * BlockRecords + *(it - 1) + 1;
        n = block * BlockRecords;
    }
    return 0;
}

// ---- Views ----

const std::string& ViewMarker(int view) {
    static const std::string none;
    if (view == CallersUploads || view == CallersUploadsByCaller) return Msg(kUploaded);
    if (view == CallersDownloads || view == CallersDownloadsByCaller) return Msg(kDownloaded);
    return none;
}

void StatisticsLine(std::string_view joined, std::string& line) {
    const std::size_t logon = joined.find(LogonText);
    const long long m = logon == std::string_view::npos ? -1 : static_cast<long long>(logon) - 1;
    line.assign(CallerRecordLength, ' ');
    if (m > 0) PutPiece(line, 0, joined.substr(0, static_cast<std::size_t>(m)), 1, 30);
    PutPiece(line, 31, joined, m + 8, 8);
    PutPiece(line, 40, joined, m + 18, 8);
    const std::size_t baud = FindBaud(joined);
    if (baud == std::string_view::npos)
        PutPiece(line, 49, Msg(kNoBaudFound), 1, 15);
    else
        PutPiece(line, 49, joined, RateStart(joined, baud), 15);
}

std::string StatisticsLine(std::string_view joined) {
    std::string line;
    StatisticsLine(joined, line);
    return line;
}

CallersLines::CallersLines(CallersLogReader& log, int view)
    : log_(log), view_(view), below_(log.Count() + 1) {}

bool CallersLines::Next(std::string& line) {
    if (view_ == CallersImage) {
        if (below_ <= 1) return false;
        line = log_.Record(--below_);
        return true;
    }
    const std::string& text = view_ == CallersStatistics ? LogonText : ViewMarker(view_);
    const long long r = log_.FindBelow(below_, text);
    if (r == 0) return false;
    if (view_ != CallersStatistics) {
        below_ = r;
        line = log_.Record(r);
        return true;
    }
    // A logon in record 1 has no record before it: blanks stand in for it.
    joined_.assign(log_.Record(r));
    joined_ += log_.Record(r - 1);
    below_ = r - 1;
    StatisticsLine(joined_, line);
    return true;
}

CallerGroups::CallerGroups(CallersLogReader& log, std::string name, int view)
    : log_(log), name_(std::move(name)), marker_(ViewMarker(view)), below_(log.Count() + 1) {}

bool CallerGroups::Next(CallerGroup& group) {
    for (;;) {
        long long anchor = log_.FindBelow(below_, name_);
        while (anchor && !Contains(log_.Record(anchor), BoundaryText))
            anchor = log_.FindBelow(anchor, name_);
        if (anchor == 0) return false;
        // The record after the anchor heads the group; the newest record has
        // none after it and heads its own group.
        group.heading = log_.Record(anchor < log_.Count() ? anchor + 1 : anchor);
        group.marked.clear();
        // A call is a few records: they are looked at one by one.
        long long end = anchor - 1;
        for (; end >= 1; --end) {
            const std::string_view record = log_.Record(end);
            if (Contains(record, marker_)) group.marked.push_back(end);
            if (Contains(record, BoundaryText)) break;
        }
        // The boundary line that ended the group may start the next call
        // of the same caller: the search for anchors resumes at it.
        below_ = end + 1;
        if (!group.marked.empty()) return true;
        if (end == 0) return false;
    }
}
