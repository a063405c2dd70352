// Existence tests and wildcard searches of the file services, and the
// 30-byte directory records they give.

#include "console/file_services.h"
#include "console/file_services_internal.h"

#include "platform/dos_fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace file_services_internal;

namespace {

// Searches run through the DOS layer; the entry points clear the shared last error with Begin and
// record a failure through Failed, so an empty or zero result needs ErrorOccurred to explain it.
// MakeDirRecord packs one entry into fixed fields with PutField, which cuts long text and pads
// short text with spaces. DirRecordSize and DirRecordName read the same offsets back, so a change
// to the layout must be made on both sides.
void PutField(DirRecord& rec, int at, int width, std::string_view text) {
    for (int i = 0; i < width; ++i)
        rec[static_cast<std::size_t>(at + i)] =
            static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : ' ';
}

DirRecord MakeDirRecord(const DosDirEntry& e) {
    DirRecord rec;
    rec.fill(' ');
    // The first dot splits the name: "A.TAR.GZ" gives "A" and "TAR.GZ", cut to "TAR". Without a
    // dot the whole name goes to the first field.
    std::size_t dot = e.name.find('.');
    PutField(rec, 0, 8, std::string_view(e.name).substr(0, dot));
    PutField(rec, 8, 3,
             dot == std::string::npos ? std::string_view() : std::string_view(e.name).substr(dot + 1));
    // The record holds 32 bits: a larger file shows as 0xFFFFFFFF.
    const uint32_t size = e.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(e.size);
    // Lowest byte first: 0x1234 is stored as 34 12 00 00.
    for (int i = 0; i < 4; ++i) rec[static_cast<std::size_t>(11 + i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    char date[16];
    std::snprintf(date, sizeof date, "%2d-%02d-%02d", e.written.month % 100, e.written.day % 100,
                  e.written.year % 100);
    PutField(rec, 15, 8, date);
    // Hours 0 and 12 both show as 12, so 00:05 becomes "12:05a" and 13:05 becomes " 1:05p".
    const int hour = e.written.hour % 12 == 0 ? 12 : e.written.hour % 12;
    char time[16];
    std::snprintf(time, sizeof time, "%2d:%02d%c", hour, e.written.minute % 100,
                  e.written.hour < 12 ? 'a' : 'p');
    PutField(rec, 23, 6, time);
    rec[29] = static_cast<char>(e.attributes);
    return rec;
}

// The files (not directories) matching fileSpec; records the error of a failed
// search.
bool FindFiles(const std::string& fileSpec, std::vector<DosDirEntry>& found) {
    return !Failed(DosFindFiles(fileSpec, DosAttrAnyFile, found));
}

std::string PaddedName(const std::string& name) {
    std::string s = name.substr(0, 12);
    s.resize(12, ' ');
    return s;
}

} // namespace

bool FileExists(const std::string& name) {
    Begin();
    std::vector<DosDirEntry> found;
    return FindFiles(name, found) && !found.empty();
}

long long CountMatches(const std::string& fileSpec) {
    Begin();
    std::vector<std::string> names;
    Failed(DosFindNames(fileSpec, DosAttrAnyFile, names));
    return static_cast<long long>(names.size());
}

std::vector<std::string> ListFiles(const std::string& fileSpec) {
    Begin();
    std::vector<std::string> names;
    Failed(DosFindNames(fileSpec, DosAttrAnyFile, names));
    for (std::string& name : names) name = PaddedName(name);
    return names;
}

// The block needs room for `fields` entries of 12 bytes, with no terminators. With 10 fields and 3
// matches, 36 bytes are written and 3 is returned.
long long ListFiles(const std::string& fileSpec, char* block, long long fields) {
    std::vector<std::string> names = ListFiles(fileSpec);
    if (!block || fields <= 0) return 0;
    const long long n = std::min<long long>(fields, static_cast<long long>(names.size()));
    for (long long i = 0; i < n; ++i) std::memcpy(block + i * 12, names[static_cast<std::size_t>(i)].data(), 12);
    return n;
}

std::vector<DirRecord> ReadDirectory(const std::string& fileSpec, uint32_t& totalSize,
                                     const std::function<bool(std::size_t)>& room) {
    Begin();
    totalSize = 0;
    std::vector<DirRecord> records;
    // The records are made as the search looks at each file: no list of
    // its entries is held beside them.
    auto sized = [&](std::size_t count) {
        // The caller may refuse the count here, before memory is reserved for the records.
        if (room && !room(count)) return false;
        records.reserve(count);
        return true;
    };
    auto each = [&](const DosDirEntry& e) {
        records.push_back(MakeDirRecord(e));
        // Unlike the size in a record, which stops at 0xFFFFFFFF, the total wraps: 3 GiB plus 2
        // GiB gives 1 GiB.
        totalSize += static_cast<uint32_t>(e.size); // 32-bit, wrapping
    };
    if (Failed(DosFindEach(fileSpec, DosAttrAnyFile, sized, each))) {
        // A search that fails partway gives no partial list or total.
        records.clear();
        totalSize = 0;
    }
    return records;
}

uint32_t DirRecordSize(const DirRecord& record) {
    uint32_t v = 0;
    // Without the unsigned cast a byte of 0x80 or more could sign-extend and spoil the higher
    // bytes.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(record[static_cast<std::size_t>(11 + i)]);
    return v;
}

std::string DirRecordName(const DirRecord& record) {
    std::string name;
    for (int i = 0; i < 8; ++i)
        if (record[static_cast<std::size_t>(i)] != ' ') name.push_back(record[static_cast<std::size_t>(i)]);
    std::string ext;
    for (int i = 8; i < 11; ++i)
        if (record[static_cast<std::size_t>(i)] != ' ') ext.push_back(record[static_cast<std::size_t>(i)]);
    return ext.empty() ? name : name + "." + ext;
}

// For a wildcard this is the size of the first match, in full and not capped at 32 bits; -1 means
// failure or no match.
long long FileSize(const std::string& name) {
    Begin();
    std::vector<DosDirEntry> found;
    if (!FindFiles(name, found)) return -1;
    if (found.empty()) {
        Failed(DosErrFileNotFound);
        return -1;
    }
    return static_cast<long long>(found.front().size);
}
