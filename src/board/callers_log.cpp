#include "board/callers_log.h"

#include <algorithm>
#include <cstring>

#include "console/file_services.h"
#include "console/message_table.h"

namespace {

const std::string LogonText = "on at";
const std::string BaudText = " BAUD";
const std::string BoundaryText = "} ";

// `width` characters of `text` from 1-based position `from`; positions
// outside the text read as blanks.
std::string Piece(std::string_view text, long long from, int width) {
    std::string out(static_cast<std::size_t>(width), ' ');
    for (int i = 0; i < width; ++i) {
        const long long at = from - 1 + i;
        if (at >= 0 && at < static_cast<long long>(text.size()))
            out[static_cast<std::size_t>(i)] = text[static_cast<std::size_t>(at)];
    }
    return out;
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
    const std::size_t size = static_cast<std::size_t>(records) * CallerRecordLength;
    b.bytes.assign(size, ' ');
    b.number = number;
    // The records were counted when the viewer started; a file that has
    // shrunk since reads blanks where its records are gone.
    SeekFile(handle_, number * BlockRecords * CallerRecordLength);
    if (!ErrorOccurred()) ReadBlock(handle_, b.bytes.data(), size);
    return b;
}

std::string_view CallersLogReader::Record(long long n) {
    static const std::string blank(CallerRecordLength, ' ');
    if (n < 1 || n > count_) return blank;
    const Block& b = LoadBlock((n - 1) / BlockRecords);
    const std::size_t at = static_cast<std::size_t>((n - 1) % BlockRecords) * CallerRecordLength;
    return std::string_view(b.bytes.data() + at, CallerRecordLength);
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
    const char* data = b.bytes.data();
    const std::size_t size = b.bytes.size();
    std::size_t pos = 0;
    while (pos < size) {
        const void* hit =
            text.empty() ? data + pos : memmem(data + pos, size - pos, text.data(), text.size());
        if (!hit) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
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
    if (view == CallersUploads || view == CallersUploadsByCaller) return Msg(174);
    if (view == CallersDownloads || view == CallersDownloadsByCaller) return Msg(175);
    return none;
}

std::string StatisticsLine(std::string_view joined) {
    const std::size_t logon = joined.find(LogonText);
    const long long m = logon == std::string_view::npos ? -1 : static_cast<long long>(logon) - 1;
    std::string line(CallerRecordLength, ' ');
    if (m > 0) line.replace(0, 30, Piece(joined.substr(0, static_cast<std::size_t>(m)), 1, 30));
    line.replace(31, 8, Piece(joined, m + 8, 8));
    line.replace(40, 8, Piece(joined, m + 18, 8));
    const std::size_t baud = joined.find(BaudText);
    const std::string speed = baud == std::string_view::npos
                                  ? Msg(172)
                                  : Piece(joined, static_cast<long long>(baud) + 1 - 4, 15);
    line.replace(49, 15, Piece(speed, 1, 15));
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
    std::string joined(log_.Record(r));
    joined += log_.Record(r - 1);
    below_ = r - 1;
    line = StatisticsLine(joined);
    return true;
}

CallerGroups::CallerGroups(CallersLogReader& log, std::string name, int view)
    : log_(log), name_(std::move(name)), marker_(ViewMarker(view)), below_(log.Count() + 1) {}

bool CallerGroups::Next(CallerGroup& group) {
    for (;;) {
        long long anchor = log_.FindBelow(below_, name_);
        while (anchor && log_.Record(anchor).find(BoundaryText) == std::string_view::npos)
            anchor = log_.FindBelow(anchor, name_);
        if (anchor == 0) return false;
        // The record after the anchor heads the group; the newest record has
        // none after it and heads its own group.
        group.heading = log_.Record(anchor < log_.Count() ? anchor + 1 : anchor);
        group.marked.clear();
        const long long end = log_.FindBelow(anchor, BoundaryText);
        for (long long r = log_.FindBelow(anchor, marker_); r > 0 && r >= end;
             r = log_.FindBelow(r, marker_))
            group.marked.push_back(r);
        below_ = end;
        if (!group.marked.empty()) return true;
        if (end == 0) return false;
    }
}
