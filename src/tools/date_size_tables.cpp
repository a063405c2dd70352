/*
 * Finds the listing line that belongs to a disk file, brings both sides to text that can be
 * compared as strings, and writes a corrected size. Build goes over the lines once and leaves a
 * sorted array of names; Find searches it for a line index, and At cuts the columns out of that
 * line only when asked, so it sees corrections made to the lines since Build. SizeWriteProblem has
 * to be asked before WriteSizeInPlace, which relies on a size that fits its field.
 */
#include "tools/date_size_tables.h"

#include <algorithm>
#include <cstring>

#include "console/message_table.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"

std::string_view MatchNameView(std::string_view line) {
    if (line.empty() || line[0] == ' ') return {};
    std::string_view field = line.substr(0, NameWidth);
    const bool marked = field.find_first_of("\\*=") != std::string_view::npos;
    // Column 1 goes whichever column holds the mark: "*ABC.ZIP" is matched as "ABC.ZIP".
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

template <class Key>
std::string_view KeyName(const Key& k) {
    return std::string_view(k.text, k.length);
}

} // namespace

void ListingTable::Build(const TextLines& lines) {
    lines_ = &lines;
    first_.clear();
    first_.reserve(lines.spans.size());
    for (size_t k = 0; k < lines.spans.size(); ++k) {
        const std::string_view name = MatchNameView(lines.Line(k));
        if (name.empty()) continue;
        NameKey key{};
        std::memcpy(key.text, name.data(), name.size());
        // A 13-character name fills the text with no terminator, so the length alone tells where a
        // key ends.
        key.length = static_cast<uint8_t>(name.size());
        key.index = static_cast<int32_t>(k);
        first_.push_back(key);
    }
    // By name, and each name's lines in file order: the first one stays.
    std::sort(first_.begin(), first_.end(), [](const NameKey& a, const NameKey& b) {
        const int c = KeyName(a).compare(KeyName(b));
        // std::sort does not keep equal names in order, so the index decides: of "A.ZIP" at
        // indexes 4 and 9, 4 comes first and is the one std::unique keeps.
        return c != 0 ? c < 0 : a.index < b.index;
    });
    first_.erase(std::unique(first_.begin(), first_.end(),
                             [](const NameKey& a, const NameKey& b) {
                                 return KeyName(a) == KeyName(b);
                             }),
                 first_.end());
    first_.shrink_to_fit();
}

int32_t ListingTable::Find(std::string_view diskName) const {
    if (diskName.empty() || diskName.size() > KeyWidth) return -1;
    // The search needs the same byte order as the sort in Build; change one and the other must
    // follow.
    auto it = std::lower_bound(first_.begin(), first_.end(), diskName,
                               [](const NameKey& k, std::string_view n) { return KeyName(k) < n; });
    return it != first_.end() && KeyName(*it) == diskName ? it->index : -1;
}

ListingRecord ListingTable::At(int32_t index) const {
    // The index is not checked: it must come from Find or be below Count, and Build must have run.
    const TextLineSpan& span = lines_->spans[static_cast<size_t>(index)];
    const std::string_view line = lines_->Line(static_cast<size_t>(index));
    return {span.offset, span.length, FieldText(line, SizeCol, SizeWidth),
            FieldText(line, DateCol, DateWidth)};
}

DiskValues DiskValuesOf(const DirRecord& record) {
    DiskValues v;
    v.name = DirRecordName(record);
    v.size = std::to_string(DirRecordSize(record));
    v.date.assign(record.data() + 15, 8);
    // " 7-04-95" becomes "07-04-95"; the dates are compared as text, so the blank alone would
    // count as a difference.
    if (v.date[0] == ' ') v.date[0] = '0';
    return v;
}

std::string ListingSizeValue(std::string_view sizeText) {
    std::string s(sizeText);
    // "{ 12345}" becomes "12345", the form std::to_string gives the disk size.
    std::replace(s.begin(), s.end(), '{', ' ');
    std::replace(s.begin(), s.end(), '}', ' ');
    return std::string(TrimBlanks(s));
}

void SortDirectoryTable(std::vector<DirRecord>& records) {
    std::stable_sort(records.begin(), records.end(), [](const DirRecord& a, const DirRecord& b) {
        return std::memcmp(a.data(), b.data(), 8) < 0;
    });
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
    // 14 + 8 - 1 = 21: on a shorter line the eight bytes would run over its line end into the next
    // line.
    if (record.length < SizeCol + SizeWidth - 1) return " Line Too Short";
    return {};
}

int WriteSizeInPlace(int handle, const ListingRecord& record, std::string_view size) {
    // A size of more than eight characters would make this unsigned subtraction wrap round to a
    // huge count.
    std::string field(static_cast<size_t>(SizeWidth) - size.size(), ' ');
    field += size;
    // Columns count from 1 and offsets from 0: for a line at offset 100 the field begins at 100 +
    // 14 - 1 = 113.
    SeekFile(handle, record.offset + SizeCol - 1);
    if (!ErrorOccurred()) WriteText(handle, field);
    if (!ErrorOccurred()) FlushFile(handle);
    return LastError();
}
