#include "viewers/zip_central_directory.h"

#include <algorithm>
#include <cstring>

#include "viewers/zip_reader.h"

namespace {

constexpr std::size_t EndRecordBytes = 22;
constexpr std::size_t MaxCommentBytes = 65535;
constexpr std::size_t LocatorBytes = 20;
constexpr std::size_t Zip64EndBytes = 56;
constexpr std::size_t EntryBytes = 46;
constexpr uint32_t Unknown32 = 0xFFFFFFFF;

bool HasSignature(const unsigned char* p, unsigned char a, unsigned char b) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b;
}

// The offset of the end record, searched backwards through the tail of the
// file that may hold it; false when there is none.
bool FindEndRecord(ZipReader& reader, uint64_t& at) {
    const uint64_t length = reader.Length();
    if (length < EndRecordBytes) return false;
    const std::size_t tail =
        static_cast<std::size_t>(std::min<uint64_t>(length, EndRecordBytes + MaxCommentBytes));
    std::vector<unsigned char> bytes(tail);
    if (!reader.Read(length - tail, bytes.data(), tail)) return false;
    // Starts at the last place where a whole end record still fits and goes down to 0, so the
    // match nearest the end of the file wins. A tail of 22 bytes gives one pass, with i = 0.
    for (std::size_t i = tail - EndRecordBytes + 1; i-- > 0;)
        if (HasSignature(&bytes[i], 5, 6)) {
            at = length - tail + i;
            return true;
        }
    return false;
}

// Start and size of the directory and the offset of the ZIP64 end record.
bool ReadZip64End(ZipReader& reader, uint64_t endAt, uint64_t& start, uint64_t& size,
                  uint64_t& zip64At) {
    unsigned char loc[LocatorBytes], end[Zip64EndBytes];
    // The locator stands directly before the end record. The outputs are set only after every
    // check has passed, so on false the caller's 32-bit start and size still hold.
    if (endAt < LocatorBytes || !reader.Read(endAt - LocatorBytes, loc, LocatorBytes) ||
        !HasSignature(loc, 6, 7))
        return false;
    const uint64_t at = Le64(loc + 8);
    if (at >= endAt || !reader.Read(at, end, Zip64EndBytes) || !HasSignature(end, 6, 6))
        return false;
    size = Le64(end + 40);
    start = Le64(end + 48);
    zip64At = at;
    return true;
}

// Replaces the fields that stand as 0xFFFFFFFF with their ZIP64 values.
void ApplyZip64(const unsigned char* extra, std::size_t length, ZipCentralRecord& r,
                bool sizeUnknown, bool compressedUnknown, bool offsetUnknown) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!FindZip64Field(extra, length, data, size)) return;
    std::size_t at = 0;
    // The ZIP64 field holds only the values that are unknown, packed in the order of the three
    // calls below, so at advances only for a value taken. When the offset alone is unknown it is
    // read from byte 0, not byte 16. A field too short leaves the 32-bit value in place.
    auto take = [&](bool unknown, uint64_t& field) {
        if (!unknown || at + 8 > size) return;
        field = Le64(data + at);
        at += 8;
    };
    take(sizeUnknown, r.size);
    take(compressedUnknown, r.compressedSize);
    take(offsetUnknown, r.localOffset);
}

// One directory entry at offset into r; the offset of the entry after it.
bool ReadEntry(ZipReader& reader, uint64_t& offset, ZipCentralRecord& r) {
    unsigned char h[EntryBytes];
    if (!reader.Read(offset, h, EntryBytes) || !HasSignature(h, 1, 2)) return false;
    r.crc = Le32(h + 16);
    r.compressedSize = Le32(h + 20);
    r.size = Le32(h + 24);
    r.localOffset = Le32(h + 42);
    // The three lengths are unsigned: a comment of 32 KiB or more must not
    // turn the step to the next entry backwards.
    const std::size_t nameLength = Le16(h + 28), extraLength = Le16(h + 30);
    const std::size_t commentLength = Le16(h + 32);
    // As large as a 16-bit length can ask for, so no name length runs past it.
    unsigned char name[65535];
    if (!reader.Read(offset + EntryBytes, name, nameLength)) return false;
    r.nameHash = ZipNameHash(name, nameLength);
    const uint64_t extraAt = offset + EntryBytes + nameLength;
    if (r.size == Unknown32 || r.compressedSize == Unknown32 || r.localOffset == Unknown32) {
        std::vector<unsigned char> extra(extraLength);
        if (!reader.Read(extraAt, extra.data(), extraLength)) return false;
        // The three flags are worked out before the call, so replacing one field cannot change the
        // test of another.
        ApplyZip64(extra.data(), extraLength, r, r.size == Unknown32, r.compressedSize == Unknown32,
                   r.localOffset == Unknown32);
    }
    // Moved only on success, and by at least 46 bytes, so the caller's loop makes progress. A name
    // of 8, no extra field and a comment of 40000 give a step of 40054.
    offset = extraAt + extraLength + commentLength;
    return true;
}

uint64_t AddBase(uint64_t offset, uint64_t base) {
    return offset > UINT64_MAX - base ? UINT64_MAX : offset + base;
}

} // namespace

bool FindZip64Field(const unsigned char* extra, std::size_t length, const unsigned char*& data,
                    std::size_t& dataLength) {
    std::size_t at = 0;
    while (at + 4 <= length) {
        const uint16_t id = Le16(extra + at);
        const std::size_t size = Le16(extra + at + 2);
        // The loop condition keeps length - at - 4 from wrapping below zero. With 12 bytes in all,
        // a first block may claim 8 bytes of data but not 9.
        if (size > length - at - 4) return false;
        if (id == 1) {
            // Points into the caller's buffer, so it is valid only as long as that buffer is.
            data = extra + at + 4;
            dataLength = size;
            return true;
        }
        at += 4 + size;
    }
    return false;
}

uint64_t ZipNameHash(const unsigned char* name, std::size_t length) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < length; ++i)
        h = (h ^ name[i]) * 0x100000001b3ULL;
    return h;
}

bool ReadCentralDirectory(ZipReader& reader, ZipCentralDirectory& directory) {
    directory.records.clear();
    directory.base = 0;
    directory.byName.clear();
    uint64_t endAt = 0;
    unsigned char end[EndRecordBytes];
    if (!FindEndRecord(reader, endAt) || !reader.Read(endAt, end, EndRecordBytes)) return false;
    uint64_t size = Le32(end + 12);
    uint64_t start = Le32(end + 16);
    uint64_t limit = endAt; // the directory ends before this
    uint64_t zip64At = 0;
    const bool zip64 = (Le16(end + 10) == 0xFFFF || size == Unknown32 || start == Unknown32) &&
                       ReadZip64End(reader, endAt, start, size, zip64At);
    if (zip64) limit = zip64At;
    // An offset that cannot be right: the directory ends where the records
    // after it begin.
    if (start > limit || size > limit - start || (!zip64 && start == Unknown32))
        start = size <= limit ? limit - size : 0;
    // A self-extractor made by putting a program before the archive, its
    // offsets left as they were: the directory stands right before the
    // records that end it, and its offset is short by the program's length.
    if (size <= limit && limit - size > start) {
        unsigned char sig[4];
        const uint64_t there = limit - size;
        if (!(reader.Read(start, sig, 4) && HasSignature(sig, 1, 2)) &&
            reader.Read(there, sig, 4) && HasSignature(sig, 1, 2)) {
            directory.base = there - start;
            start = there;
        }
    }
    directory.start = start;
    uint64_t offset = start;
    bool whole = true;
    while (offset < limit) {
        ZipCentralRecord r;
        if (!ReadEntry(reader, offset, r)) {
            whole = false;
            break;
        }
        r.localOffset = AddBase(r.localOffset, directory.base);
        directory.records.push_back(r);
    }
    std::stable_sort(directory.records.begin(), directory.records.end(),
                     [](const ZipCentralRecord& a, const ZipCentralRecord& b) {
                         return a.localOffset < b.localOffset;
                     });
    directory.byName.resize(directory.records.size());
    for (std::size_t i = 0; i < directory.byName.size(); ++i)
        directory.byName[i] = i;
    const auto& records = directory.records;
    std::stable_sort(
        directory.byName.begin(), directory.byName.end(),
        [&](std::size_t a, std::size_t b) { return records[a].nameHash < records[b].nameHash; });
    return whole;
}

// Prefers a record with both the offset and the hash, then a record elsewhere whose hash is
// unique, and last the first record at the offset whatever its name; null when none fits. The
// pointer is into records and does not outlive a change to them.
const ZipCentralRecord* FindCentralRecord(const ZipCentralDirectory& directory, uint64_t offset,
                                          uint64_t nameHash) {
    const auto& records = directory.records;
    auto it =
        std::lower_bound(records.begin(), records.end(), offset,
                         [](const ZipCentralRecord& r, uint64_t at) { return r.localOffset < at; });
    const ZipCentralRecord* atOffset =
        it != records.end() && it->localOffset == offset ? &*it : nullptr;
    for (auto r = it; r != records.end() && r->localOffset == offset; ++r)
        if (r->nameHash == nameHash) return &*r;
    // No record of this name names this offset: the one record of the name
    // elsewhere, when the name is not shared.
    auto named =
        std::lower_bound(directory.byName.begin(), directory.byName.end(), nameHash,
                         [&](std::size_t i, uint64_t h) { return records[i].nameHash < h; });
    // Equal hashes are neighbours in byName, so a look at the next index is enough to tell whether
    // the name is shared.
    if (named != directory.byName.end() && records[*named].nameHash == nameHash &&
        (named + 1 == directory.byName.end() || records[*(named + 1)].nameHash != nameHash))
        return &records[*named];
    return atOffset;
}

// Strictly greater, so records sharing an offset are passed over together: with offsets 0, 0 and
// 500, asking for 0 gives 500 and asking for 500 gives the directory's start.
uint64_t NextLocalOffset(const ZipCentralDirectory& directory, uint64_t offset) {
    auto it =
        std::upper_bound(directory.records.begin(), directory.records.end(), offset,
                         [](uint64_t at, const ZipCentralRecord& r) { return at < r.localOffset; });
    return it != directory.records.end() ? it->localOffset : directory.start;
}
