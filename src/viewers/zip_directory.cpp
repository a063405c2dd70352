#include "viewers/zip_directory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "viewers/archive_reader.h"
#include "viewers/zip_central_directory.h"
#include "viewers/zip_reader.h"

namespace {

constexpr std::size_t HeaderBytes = 30;
constexpr uint16_t SizesFollowData = 0x0008; // general-purpose flag bit 3
constexpr uint16_t Encrypted = 0x0001;       // general-purpose flag bit 0
constexpr uint16_t Utf8Name = 0x0800;        // general-purpose flag bit 11
constexpr uint16_t AesMethod = 99;           // the real method stands in extra field 0x9901
constexpr uint32_t Unknown32 = 0xFFFFFFFF;

enum class Signature { Member, Directory, Other };

Signature SignatureOf(const unsigned char* h) {
    if (h[0] != 'P' || h[1] != 'K') return Signature::Other;
    if (h[2] == 3 && h[3] == 4) return Signature::Member;
    if (h[2] == 1 && h[3] == 2) return Signature::Directory;
    return Signature::Other;
}

// One member's local header as the walk needs it.
struct LocalHeader {
    uint16_t flags, method, time, date, nameLength, extraLength;
    uint32_t crc;
    uint64_t compressedSize, size;
};

LocalHeader Decode(const unsigned char* h) {
    return {Le16(h + 6),  Le16(h + 8),  Le16(h + 10), Le16(h + 12), Le16(h + 26),
            Le16(h + 28), Le32(h + 14), Le32(h + 18), Le32(h + 22)};
}

// The walk's state: the archive and, once a member needs it, its central
// directory.
struct Walk {
    ZipReader reader;
    ZipCentralDirectory directory;
    bool directoryRead = false;

    const ZipCentralDirectory& Directory() {
        if (!directoryRead) ReadCentralDirectory(reader, directory);
        directoryRead = true;
        return directory;
    }
};

// a + b, or the largest offset when the sum does not fit: a read there
// fails, so a hostile size ends the walk instead of wrapping backwards.
uint64_t AddOffset(uint64_t a, uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// Sizes of a ZIP64 member from the extra field of its local header, which
// holds both when either stands as 0xFFFFFFFF; false when it is missing.
bool TakeLocalZip64(Walk& w, uint64_t offset, LocalHeader& m) {
    std::vector<unsigned char> extra(m.extraLength);
    if (!w.reader.Read(offset + HeaderBytes + m.nameLength, extra.data(), extra.size()))
        return false;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!FindZip64Field(extra.data(), extra.size(), data, size) || size < 16) return false;
    m.size = Le64(data);
    m.compressedSize = Le64(data + 8);
    return true;
}

bool StartsNextRecord(Walk& w, uint64_t at) {
    unsigned char sig[4];
    return w.reader.Read(at, sig, 4) && SignatureOf(sig) != Signature::Other;
}

// Where the header after a streamed member's data descriptor stands: the
// descriptor may carry its signature "PK" 7 8 or not, and 32-bit or 64-bit
// sizes; the one form that is followed by a member or the directory is
// taken. 0 when none is.
uint64_t AfterDescriptor(Walk& w, uint64_t dataEnd) {
    for (uint64_t length : {16, 12, 24, 20}) {
        const uint64_t at = AddOffset(dataEnd, length);
        if (length == 16 || length == 24) {
            unsigned char sig[4];
            if (!w.reader.Read(dataEnd, sig, 4) || sig[0] != 'P' || sig[1] != 'K' || sig[2] != 7 ||
                sig[3] != 8)
                continue;
        }
        if (StartsNextRecord(w, at)) return at;
    }
    return 0;
}

// The hash of the member's name, as the directory's records hold it.
uint64_t LocalNameHash(Walk& w, uint64_t offset, const LocalHeader& m) {
    std::vector<unsigned char> name(m.nameLength);
    if (!w.reader.Read(offset + HeaderBytes, name.data(), name.size())) return 0;
    return ZipNameHash(name.data(), name.size());
}

// The offset of the next header. A member whose sizes follow its data takes
// them (and its CRC) from its central directory record, and the next member
// follows its data descriptor; where no descriptor leads to one, the next
// member is the next one the directory names. A ZIP64 member takes its
// sizes from its extra field. Every other member follows the header's own
// sizes.
uint64_t NextHeader(Walk& w, uint64_t offset, LocalHeader& m) {
    const uint64_t afterExtra = offset + HeaderBytes + m.nameLength + m.extraLength;
    const bool zip64 = m.compressedSize == Unknown32 || m.size == Unknown32;
    if (m.flags & SizesFollowData) {
        const ZipCentralDirectory& directory = w.Directory();
        if (const ZipCentralRecord* r =
                FindCentralRecord(directory, offset, LocalNameHash(w, offset, m))) {
            m.crc = r->crc;
            m.size = r->size;
            m.compressedSize = r->compressedSize;
            if (const uint64_t next = AfterDescriptor(w, AddOffset(afterExtra, m.compressedSize)))
                return next;
            const uint64_t next = NextLocalOffset(directory, offset);
            return next > offset ? next : AddOffset(afterExtra, m.compressedSize);
        }
    }
    if (zip64) TakeLocalZip64(w, offset, m);
    return AddOffset(afterExtra, m.compressedSize);
}

// An AES member's own method, from its extra field 0x9901 (vendor
// version, "AE", strength, method); the header's method when it is missing.
uint16_t AesRealMethod(Walk& w, uint64_t offset, const LocalHeader& m) {
    std::vector<unsigned char> extra(m.extraLength);
    if (!w.reader.Read(offset + HeaderBytes + m.nameLength, extra.data(), extra.size()))
        return m.method;
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = Le16(&extra[at]);
        const std::size_t size = Le16(&extra[at + 2]);
        if (size > extra.size() - at - 4) break;
        if (id == 0x9901 && size >= 7) return Le16(&extra[at + 4 + 5]);
        at += 4 + size;
    }
    return m.method;
}

bool IsProgramStart(const unsigned char* h) {
    return (h[0] == 'M' && h[1] == 'Z') ||
           (h[0] == 0x7F && h[1] == 'E' && h[2] == 'L' && h[3] == 'F');
}

// Where the first member of a ZIP behind a program stands: the lowest
// local offset its directory names, when a member header stands there; 0
// when there is none.
uint64_t MemberAfterProgram(Walk& w) {
    unsigned char h[4];
    if (!w.reader.Read(0, h, 4) || !IsProgramStart(h)) return 0;
    const ZipCentralDirectory& directory = w.Directory();
    if (directory.records.empty()) return 0;
    const uint64_t first = directory.records.front().localOffset;
    return first > 0 && w.reader.Read(first, h, 4) && SignatureOf(h) == Signature::Member ? first
                                                                                          : 0;
}

void FillText(char* field, std::size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Both passes: each member is counted, and when entries is given, listed.
int WalkHeaders(const std::string& path, long long& count, std::vector<ZipEntry>* entries) {
    count = 0;
    std::size_t keptNames = 0; // bytes of whole names kept so far
    Walk w;
    if (!w.reader.Open(path)) return ZipWalkNoOpen;
    uint64_t offset = MemberAfterProgram(w);
    for (;;) {
        unsigned char h[HeaderBytes];
        // Near the end of the file the signature alone decides what is not
        // a member (an end record, a directory cut short); a member needs
        // its whole header.
        const bool whole = w.reader.Read(offset, h, HeaderBytes);
        if (!whole && !w.reader.Read(offset, h, 4)) return ZipWalkReadError;
        const Signature s = SignatureOf(h);
        if (s == Signature::Directory) return ZipWalkOk;
        if (s == Signature::Other) return count == 0 ? ZipWalkNotZip : ZipWalkBadHeader;
        if (!whole) return ZipWalkReadError;
        LocalHeader m = Decode(h);
        const uint64_t next = NextHeader(w, offset, m);
        ++count;
        if (entries) {
            ZipEntry e;
            // A name that runs past the end of the file is left blank: the
            // header after it cannot be read either, which ends the walk in
            // both passes alike. A UTF-8 name (flag bit 11) is shown in
            // CP437, converted before it is cut, so no character is split.
            const bool utf8 = (m.flags & Utf8Name) != 0;
            char name[12 * 4];
            std::size_t shown = std::min<std::size_t>(utf8 ? sizeof name : 12, m.nameLength);
            if (!w.reader.Read(offset + HeaderBytes, name, shown)) shown = 0;
            const std::string raw(name, shown);
            FillText(e.name, sizeof e.name, utf8 ? Cp437FromUtf8(raw) : raw);
            // Only names longer than the cut one are kept, and only so many
            // bytes of them in all: a directory of millions of long names
            // shows the later ones cut.
            const std::size_t wholeLength = std::min<std::size_t>(WholeNameLimit, m.nameLength);
            if (shown > 0 && wholeLength > 12 && keptNames + wholeLength <= WholeNamesKept) {
                std::string whole(wholeLength, '\0');
                if (w.reader.Read(offset + HeaderBytes, whole.data(), whole.size())) {
                    keptNames += whole.size();
                    e.wholeName = utf8 ? Cp437FromUtf8(whole) : std::move(whole);
                }
            }
            e.size = static_cast<int64_t>(m.size);
            FillText(e.time, sizeof e.time, ZipTimeText(m.time));
            FillText(e.date, sizeof e.date, ZipDateText(m.date));
            e.crc = m.crc;
            e.encrypted = (m.flags & Encrypted) != 0;
            e.method =
                e.encrypted && m.method == AesMethod ? AesRealMethod(w, offset, m) : m.method;
            entries->push_back(e);
        }
        offset = next;
    }
}

} // namespace

bool IsZipAfterProgram(const std::string& path) {
    Walk w;
    return w.reader.Open(path) && MemberAfterProgram(w) > 0;
}

int CountZipMembers(const std::string& path, long long& count) {
    return WalkHeaders(path, count, nullptr);
}

int ReadZipMembers(const std::string& path, std::vector<ZipEntry>& entries) {
    entries.clear();
    long long count = 0;
    return WalkHeaders(path, count, &entries);
}

std::string ZipDateText(uint16_t date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u-%02u-%u", (date / 32u) % 16u, date % 32u,
                  date / 512u + 1980u);
    return text;
}

std::string ZipTimeText(uint16_t time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time / 2048u, (time / 32u) % 64u,
                  (time % 32u) * 2u);
    return text;
}

std::string ZipMethodName(uint16_t method) {
    static const char* const names[] = {"None",    "Shrunk",  "Reduced", "Reduced",
                                        "Reduced", "Reduced", "Imploded"};
    return method < std::size(names) ? names[method] : "Unknown!";
}

std::string ZipCrcText(uint32_t crc) {
    char text[16];
    std::snprintf(text, sizeof text, "0%X", crc);
    const std::string s = text;
    return s.size() > 8 ? s.substr(s.size() - 8) : s;
}
