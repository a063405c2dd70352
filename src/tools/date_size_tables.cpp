/*
 * Finds the listing line that belongs to a disk file and brings the sizes and dates of both sides
 * into comparable form. Build reads the bytes twice, first to count and then to fill the sorted
 * names and the line marks; Find turns a disk name into a line number, which At and Line turn back
 * into bytes through SpanOf. Build has to come before At and Line, since it sets the pointer and
 * marks they read. SizeWriteProblem has to pass a record and size before WriteSizeInPlace gets
 * them.
 */
#include "tools/date_size_tables.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "console/message_table.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"

std::string_view MatchNameView(std::string_view line) {
    if (line.empty() || line[0] == ' ') return {};
    std::string_view field = line.substr(0, NameWidth);
    // A mark anywhere in the field drops column 1, whatever stands there: "\ABC.ZIP" gives
    // "ABC.ZIP", but "A*B" gives "*B".
    const bool marked = field.find_first_of("\\*=") != std::string_view::npos;
    if (marked) field.remove_prefix(1);
    std::string_view name = TrimBlanks(field);
    if (name.empty()) return {};
    if (marked && name.size() >= 3 && name.substr(name.size() - 3) == "FMS") return {};
    return name;
}

std::string ListingMatchName(std::string_view line) {
    return std::string(MatchNameView(line));
}

namespace {

constexpr char CR = '\r', LF = '\n', CtrlZ = 26;
constexpr size_t SplitWindow = 1 << 20;

// A 12-character name fills the array and leaves no NUL, so the length is bounded by the array's
// size.
std::string_view KeyName(const char (&text)[12]) {
    return std::string_view(text, strnlen(text, sizeof text));
}

} // namespace

// The worst case, in which every line has a name to keep. With a 16-byte NameKey, 1000 lines take
// 16000 bytes of names and 126 marks of 8 bytes, 17008 in all.
long long ListingTable::BytesFor(long long lines) {
    return lines * static_cast<long long>(sizeof(NameKey)) +
           (lines / MarkEvery + 1) * static_cast<long long>(sizeof(int64_t));
}

namespace {

// Calls `line` with the number (from 0), offset and text of every line
// of `data` by the one reader's rule, split a window at a time so that
// only the window's spans are held; returns the count of lines.
template <class Line> int64_t ForEachLine(std::string_view data, Line line) {
    std::vector<TextLineSpan> spans;
    int64_t count = 0;
    size_t resume = 0, end = 0;
    while (end < data.size()) {
        end = std::min(data.size(), end + SplitWindow);
        spans.clear();
        // Each window starts at byte 0, so that span offsets count from the start of the data;
        // resume carries the split on from where the last pass stopped.
        resume = SplitTextLines(data.substr(0, end), resume, end == data.size(), spans);
        for (const TextLineSpan& span : spans)
            line(count++, span.offset,
                 data.substr(static_cast<size_t>(span.offset), static_cast<size_t>(span.length)));
    }
    return count;
}

// The name a table keeps of a line, or empty: no disk name can match it.
std::string_view KeptName(int64_t k, std::string_view text, size_t width) {
    const std::string_view name = MatchNameView(text);
    // Build copies the name into a 12-byte array, so the width test also guards that copy. A NUL
    // inside a name would read as its padding, and Find could not return a line number above
    // INT32_MAX.
    if (name.size() > width || name.find('\0') != std::string_view::npos || k > INT32_MAX)
        return {};
    return name;
}

} // namespace

void ListingTable::Build(const TextLines& lines) {
    data_ = &lines.data;
    first_.clear();
    marks_.clear();
    const std::string_view data = lines.data;
    // Counted first, so that the arrays are made once at their size.
    size_t names = 0;
    count_ = ForEachLine(data, [&](int64_t k, int64_t, std::string_view text) {
        if (!KeptName(k, text, KeyWidth).empty()) ++names;
    });
    first_.reserve(names);
    marks_.reserve(static_cast<size_t>(count_ / MarkEvery + 1));
    ForEachLine(data, [&](int64_t k, int64_t offset, std::string_view text) {
        if (k % MarkEvery == 0) marks_.push_back(offset);
        const std::string_view name = KeptName(k, text, KeyWidth);
        if (name.empty()) return;
        NameKey key{};
        std::memcpy(key.text, name.data(), name.size());
        key.index = static_cast<uint32_t>(k);
        first_.push_back(key);
    });
    // By name, and each name's lines in file order: the first one stays.
    std::sort(first_.begin(), first_.end(), [](const NameKey& a, const NameKey& b) {
        const int c = std::memcmp(a.text, b.text, KeyWidth);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    first_.erase(std::unique(first_.begin(), first_.end(),
                             [](const NameKey& a, const NameKey& b) {
                                 return std::memcmp(a.text, b.text, KeyWidth) == 0;
                             }),
                 first_.end());
}

int32_t ListingTable::Find(std::string_view diskName) const {
    if (diskName.empty() || diskName.size() > KeyWidth) return -1;
    // string_view puts a prefix first, as memcmp does over the NUL padding: "AB" comes before
    // "AB.C" in both. The binary search depends on the two orders agreeing.
    auto it =
        std::lower_bound(first_.begin(), first_.end(), diskName,
                         [](const NameKey& k, std::string_view n) { return KeyName(k.text) < n; });
    return it != first_.end() && KeyName(it->text) == diskName ? static_cast<int32_t>(it->index)
                                                               : -1;
}

// The line from the mark before it: each line ends at CR LF, LF or CR; the
// last one, without an end, at the end of the bytes (a Ctrl-Z there left out).
TextLineSpan ListingTable::SpanOf(int32_t index) const {
    const std::string& d = *data_;
    const size_t n = d.size();
    size_t at = static_cast<size_t>(marks_[static_cast<size_t>(index / MarkEvery)]);
    for (int32_t skip = index % MarkEvery;; --skip) {
        size_t k = at;
        while (k < n && d[k] != CR && d[k] != LF)
            ++k;
        if (skip == 0) {
            size_t end = k;
            if (k == n && end > at && d[end - 1] == CtrlZ) --end;
            return {static_cast<int64_t>(at), static_cast<int32_t>(end - at)};
        }
        at = k + 1;
        // CR LF is one line end; otherwise the LF would count as an empty line and shift the lines
        // after it.
        if (k < n && d[k] == CR && at < n && d[at] == LF) ++at;
    }
}

std::string_view ListingTable::Line(int32_t index) const {
    const TextLineSpan span = SpanOf(index);
    return std::string_view(*data_).substr(static_cast<size_t>(span.offset),
                                           static_cast<size_t>(span.length));
}

ListingRecord ListingTable::At(int32_t index) const {
    const TextLineSpan span = SpanOf(index);
    const std::string_view line = std::string_view(*data_).substr(static_cast<size_t>(span.offset),
                                                                  static_cast<size_t>(span.length));
    return {span.offset, span.length, FieldText(line, SizeCol, SizeWidth),
            FieldText(line, DateCol, DateWidth)};
}

DiskValues DiskValuesOf(const DirRecord& record) {
    DiskValues v;
    v.name = DirRecordName(record);
    v.size = std::to_string(DirRecordSize(record));
    v.date.assign(record.data() + 15, 8);
    // " 3-07-95" becomes "03-07-95".
    if (v.date[0] == ' ') v.date[0] = '0';
    return v;
}

std::string ListingSizeValue(std::string_view sizeText) {
    std::string s(sizeText);
    std::replace(s.begin(), s.end(), '{', ' ');
    std::replace(s.begin(), s.end(), '}', ' ');
    return std::string(TrimBlanks(s));
}

void SortDirectoryTable(std::vector<DirRecord>& records) {
    auto before = [](const DirRecord& a, const DirRecord& b) {
        return std::memcmp(a.data(), b.data(), 8) < 0;
    };
    // The search gives them by name, mostly in this order already: the
    // sort's buffer, as large as the table, is then not needed.
    if (!std::is_sorted(records.begin(), records.end(), before))
        std::stable_sort(records.begin(), records.end(), before);
}

std::string ValuesLine(std::string_view name, std::string_view size, std::string_view date) {
    std::string line(31, ' ');
    PutField(line, 1, 13, name);
    PutField(line, 14, 8, size);
    PutField(line, 22, 10, date);
    return line;
}

std::string MarkedLine(std::string_view name, std::string_view diskValue,
                       std::string_view listingValue) {
    std::string line(33, ' ');
    PutField(line, 1, 13, name);
    PutField(line, 14, 8, diskValue);
    PutField(line, 22, 2, Msg(kAngleBrackets));
    PutField(line, 24, 10, listingValue);
    return line;
}

std::string SizeWriteProblem(const ListingRecord& record, std::string_view size) {
    if (size.size() > static_cast<size_t>(SizeWidth)) return " Size Too Long";
    // A line of 20 bytes is refused and one of 21 passes: in a shorter line the write would run
    // over the line end.
    if (record.length < SizeCol + SizeWidth - 1) return " Line Too Short";
    return {};
}

int WriteSizeInPlace(int handle, const ListingRecord& record, std::string_view size) {
    // Blanks go in front: "12345" gets three. A size over eight characters would wrap the unsigned
    // subtraction, hence the earlier check in SizeWriteProblem.
    std::string field(static_cast<size_t>(SizeWidth) - size.size(), ' ');
    field += size;
    // Columns count from 1 and offsets from 0: column 14 of a line at offset 100 is byte 113. A
    // failed seek skips the write, which could otherwise land elsewhere in the file.
    SeekFile(handle, record.offset + SizeCol - 1);
    if (!ErrorOccurred()) WriteText(handle, field);
    if (!ErrorOccurred()) FlushFile(handle);
    return LastError();
}
