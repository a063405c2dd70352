/*
 * Tells an archive's kind from its first bytes and lists its members into a compact table.
 * ListArchive and ListArchiveBytes differ in how they open the archive; ReadMembers then takes one
 * header after another from the reader, adds up the totals and closes it. ArchiveTable packs each
 * member into a fixed row that points into a shared string of names and a list of method names,
 * and At unpacks a row into blank-padded fields for the viewer. The kind functions are separate
 * from the listing, which does not call them.
 */
#include "viewers/archive_listing.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_fs.h"
#include "viewers/archive_reader.h"
#include "viewers/zip_directory.h"

namespace {

// ---- Kinds by signature ----

bool IsZoo(const unsigned char* h, std::size_t n) {
    return n >= 24 && std::memcmp(h, "ZOO ", 4) == 0 && h[20] == 0xDC && h[21] == 0xA7 &&
           h[22] == 0xC4 && h[23] == 0xFD;
}

// ARC: the marker 1A, a header type 1-20, then a name of up to 12
// characters ended by a NUL.
bool IsArc(const unsigned char* h, std::size_t n) {
    // 15 bytes are the marker, the type and the 13-byte name field; a NUL at index 2 would be an
    // empty name and is refused.
    if (n < 15 || h[0] != 0x1A || h[1] < 1 || h[1] > 20) return false;
    for (std::size_t i = 2; i < 15; ++i)
        if (h[i] == 0) return i > 2;
    return false;
}

// The field gets no NUL: "abc" in a width of 8 becomes three letters and five blanks, and longer
// text is cut.
void FillText(char* field, std::size_t width, std::string_view text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Bits of Row::flags: a member of known size with a DOS stamp has 1 + 2 + 8 = 11.
constexpr uint8_t SizeKnown = 1, TimeKnown = 2, MemberEncrypted = 4, DosStamp = 8;
constexpr uint8_t NoMethod = 255; // past the distinct names kept: shown blank

// Every header in turn; the data of each is passed by, not read. Past the
// limit the members are only counted.
void ReadMembers(const ArchiveOpenResult& opened, ArchiveListing& out, std::size_t limit) {
    // A failed open not named here leaves the result at its default, ArchiveNotRecognised.
    if (opened.status == ArchiveOpenStatus::Encrypted) out.result = ArchiveEncrypted;
    // Refused before the library read it: the formats whose directory is
    // weighed first, 7z and xar.
    if (opened.status == ArchiveOpenStatus::Damaged ||
        opened.status == ArchiveOpenStatus::DirectoryTooLarge) {
        out.result =
            opened.status == ArchiveOpenStatus::Damaged ? ArchiveDamaged : ArchiveDirectoryTooLarge;
        out.format = opened.format;
    }
    if (!opened.reader) return;
    ArchiveReader* r = opened.reader;
    ArchiveEntryInfo info;
    for (;;) {
        const ArchiveNext next = NextArchiveMember(r, info);
        // Asked only after a header was tried, because NextArchiveMember is what sets the reader's
        // title.
        if (out.format.empty()) out.format = ArchiveFormatTitle(r);
        if (next == ArchiveNext::End) { // an archive of no members has its format too
            // The two differ only when the limit was met: 5 members with a limit of 3 leave 3 in
            // the table and give ArchiveTooMany.
            out.result = out.count > out.members.Size() ? ArchiveTooMany : ArchiveListOk;
            break;
        }
        if (next != ArchiveNext::Member) {
            out.result = next == ArchiveNext::Encrypted         ? ArchiveEncrypted
                         : out.count == 0 && out.format.empty() ? ArchiveNotRecognised
                                                                : ArchiveDamaged;
            break;
        }
        // An ISO image's own root entry is no member.
        if (info.path == "." || info.path == "./") continue;
        ++out.count;
        if (out.members.Size() < limit) {
            // A directory is shown with a slash at its end: "docs" becomes "docs/", and "docs/"
            // stays as it is.
            const std::string path =
                info.directory && (info.path.empty() || info.path.back() != '/') ? info.path + "/"
                                                                                 : info.path;
            const bool timeKnown = info.timeKnown || info.dosStamp;
            // The date word goes above the time word, as ArchiveTable::At takes them apart: date
            // 0x0021 and time 0 give 0x00210000.
            const int64_t stamp =
                info.dosStamp ? int64_t{info.dosDate} << 16 | info.dosTime : info.mtime;
            out.members.Add(path, info.sizeKnown, info.size, timeKnown, stamp, ArchiveMethodName(r),
                            info.encrypted, info.dosStamp);
            // A directory's size is the format's own bookkeeping (an ISO's extent).
            if (info.sizeKnown && info.size > 0 && !info.directory)
                out.total += static_cast<uint64_t>(info.size);
            out.encrypted = out.encrypted || info.encrypted;
        }
    }
    CloseArchive(r);
}

} // namespace

ArchiveKind ArchiveKindOfBytes(const unsigned char* head, std::size_t length) {
    // The length tests come first, so a short or empty head falls through to Other without a read
    // past its end.
    if (length >= 2 && head[0] == 'P' && head[1] == 'K') return ArchiveKind::Zip;
    if (length >= 2 && head[0] == 0x60 && head[1] == 0xEA) return ArchiveKind::Arj;
    if (IsZoo(head, length)) return ArchiveKind::Zoo;
    if (IsArc(head, length)) return ArchiveKind::Arc;
    return ArchiveKind::Other;
}

ArchiveKind ArchiveKindOf(const std::string& path) {
    int handle = 0;
    DosFileKind kind = DosFileKind::Missing;
    if (DosOpenUntrusted(path, DosOpenMode::Read, handle, kind) != DosOk) return ArchiveKind::Zip;
    unsigned char head[32];
    std::size_t got = 0;
    const bool failed = DosRead(handle, head, sizeof head, got) != DosOk;
    // Closed before the read's result is judged, so a failed read does not leak the handle.
    DosClose(handle);
    if (failed) return ArchiveKind::Zip;
    const ArchiveKind found = ArchiveKindOfBytes(head, got);
    // A self-extracting ZIP is read by the ZIP walk, CRCs and methods too.
    return found == ArchiveKind::Other && IsZipAfterProgram(path) ? ArchiveKind::Zip : found;
}

const char* ArchiveKindName(ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::Arj:
        return "ARJ";
    case ArchiveKind::Arc:
        return "ARC";
    case ArchiveKind::Zoo:
        return "ZOO";
    default:
        return "";
    }
}

std::string_view ArchiveTable::WholeName(std::size_t index) const {
    // The index is not checked and must be below Size(). Row 20000 is in chunk 1 at place 3616.
    // The view returned points into names_, so a later Add may leave it dangling.
    const Row& row = chunks_[index / ChunkRows][index % ChunkRows];
    return std::string_view(names_).substr(row.nameAt, row.nameLength);
}

ArchiveMember ArchiveTable::At(std::size_t index) const {
    const Row& row = chunks_[index / ChunkRows][index % ChunkRows];
    ArchiveMember m;
    FillText(m.name, sizeof m.name, std::string_view(names_).substr(row.nameAt, row.nameLength));
    m.sizeKnown = (row.flags & SizeKnown) != 0;
    m.size = row.size;
    std::memset(m.time, ' ', sizeof m.time);
    std::memset(m.date, ' ', sizeof m.date);
    std::string time, date;
    // A DOS stamp is shown from its stored words, without a time zone; other times go through
    // ArchiveStampTexts, and the blanks set above stay when it fails.
    if ((row.flags & TimeKnown) && (row.flags & DosStamp)) {
        time = ZipTimeText(static_cast<uint16_t>(row.mtime & 0xFFFF));
        date = ZipDateText(static_cast<uint16_t>(row.mtime >> 16 & 0xFFFF));
        FillText(m.time, sizeof m.time, time);
        FillText(m.date, sizeof m.date, date);
    } else if ((row.flags & TimeKnown) && ArchiveStampTexts(row.mtime, time, date)) {
        FillText(m.time, sizeof m.time, time);
        FillText(m.date, sizeof m.date, date);
    }
    FillText(m.method, sizeof m.method, row.method == NoMethod ? "" : methods_[row.method]);
    m.encrypted = (row.flags & MemberEncrypted) != 0;
    return m;
}

void ArchiveTable::Add(std::string_view path, bool sizeKnown, int64_t size, bool timeKnown,
                       int64_t mtime, std::string_view method, bool encrypted, bool dosStamp) {
    // A new chunk is due at member 0, 16384, 32768 and so on; the rows already filled do not move.
    if (count_ % ChunkRows == 0) chunks_.push_back(std::make_unique<Row[]>(ChunkRows));
    // Names are kept whole (for a window wider than 80) while they stay
    // within the budget; past it, as the 12 columns show them.
    const std::string_view whole = path.substr(0, 255);
    // Past the budget a name adds at most 12 bytes, so with the default member limit names_ stays
    // within 8 + 12 = 20 MiB and its offsets fit nameAt. A short name that still fits is kept
    // whole even after a longer one was cut.
    const std::string_view shown = names_.size() + whole.size() <= WholeNamesBudget
                                       ? whole
                                       : path.substr(0, sizeof(ArchiveMember::name));
    // Cut before the search, so names alike in their first 8 bytes share one entry.
    method = method.substr(0, sizeof(ArchiveMember::method));
    uint8_t methodIndex = NoMethod;
    for (std::size_t i = 0; i < methods_.size(); ++i)
        if (methods_[i] == method) methodIndex = static_cast<uint8_t>(i);
    // Indexes stop at 254, which keeps 255 free to mean no method.
    if (methodIndex == NoMethod && methods_.size() < NoMethod) {
        methodIndex = static_cast<uint8_t>(methods_.size());
        methods_.emplace_back(method);
    }
    Row& row = chunks_.back()[count_ % ChunkRows];
    row.size = sizeKnown ? size : 0;
    row.mtime = timeKnown ? mtime : 0;
    // Taken before the append below, while the size of names_ is still where this name will start.
    row.nameAt = static_cast<uint32_t>(names_.size());
    row.nameLength = static_cast<uint8_t>(shown.size());
    row.method = methodIndex;
    row.flags = static_cast<uint8_t>((sizeKnown ? SizeKnown : 0) | (timeKnown ? TimeKnown : 0) |
                                     (encrypted ? MemberEncrypted : 0) | (dosStamp ? DosStamp : 0));
    names_.append(shown);
    ++count_;
}

std::size_t ArchiveTable::Bytes() const {
    // Chunks count whole, however few of their rows are used; the method names are left out.
    return chunks_.size() * ChunkRows * sizeof(Row) + names_.capacity() +
           chunks_.capacity() * sizeof(chunks_[0]);
}

ArchiveListing ListArchive(const std::string& path, std::size_t limit) {
    ArchiveListing out;
    ReadMembers(OpenArchive(path, ArchiveViewerDirectoryLimit), out, limit);
    return out;
}

ArchiveListing ListArchiveBytes(const void* data, std::size_t size, std::size_t limit) {
    ArchiveListing out;
    // The reader is closed before this returns and the table holds its own copies, so data need
    // only last for the call.
    ReadMembers(OpenArchiveBytes(data, size, ArchiveViewerDirectoryLimit), out, limit);
    return out;
}
