/*
 * Lists the members of an archive through libarchive without unpacking them, and tells some
 * archive kinds apart by their first bytes. ListArchive reads a file through the file services,
 * using three callbacks that share one FileSource; ListArchiveBytes reads from memory. Both take a
 * reader from NewReader and leave the loop to ReadMembers, which turns each header into an
 * ArchiveMember and sets the result. If opening fails or no reader can be made, the listing goes
 * back as it was constructed.
 */
#include "viewers/archive_listing.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "console/file_services.h"

namespace {

constexpr std::size_t ReadBytesPerCall = 64 * 1024;

// ---- Kinds by signature ----

bool IsZoo(const unsigned char* h, std::size_t n) {
    // The length test comes first, so that h[23] is never read from a shorter head.
    return n >= 24 && std::memcmp(h, "ZOO ", 4) == 0 && h[20] == 0xDC && h[21] == 0xA7 &&
           h[22] == 0xC4 && h[23] == 0xFD;
}

// ARC: the marker 1A, a header type 1-20, then a name of up to 12
// characters ended by a NUL.
bool IsArc(const unsigned char* h, std::size_t n) {
    if (n < 15 || h[0] != 0x1A || h[1] < 1 || h[1] > 20) return false;
    // Thirteen places are searched, enough for 12 characters and the NUL. A NUL at index 2 would
    // be an empty name and is refused.
    for (std::size_t i = 2; i < 15; ++i)
        if (h[i] == 0) return i > 2;
    return false;
}

// ---- Reading through the file services ----

struct FileSource {
    int handle = 0;
    long long length = 0;
    std::vector<unsigned char> buffer;
};

la_ssize_t ReadFromFile(struct archive* a, void* client, const void** out) {
    auto* f = static_cast<FileSource*>(client);
    const std::size_t got = ReadBytes(f->handle, f->buffer.data(), f->buffer.size());
    if (ErrorOccurred()) {
        archive_set_error(a, EIO, "read error");
        return ARCHIVE_FATAL;
    }
    *out = f->buffer.data();
    // Zero bytes tell the library that the file has ended. The block handed out is valid only
    // until the next read fills the same buffer.
    return static_cast<la_ssize_t>(got);
}

la_int64_t SeekInFile(struct archive*, void* client, la_int64_t offset, int whence) {
    auto* f = static_cast<FileSource*>(client);
    // Stays 0 for SEEK_SET, where the offset counts from the start.
    long long base = 0;
    if (whence == SEEK_CUR) base = FilePosition(f->handle);
    if (whence == SEEK_END) base = f->length;
    // Refuses a target before the start of the file, and a position that could not be had, without
    // forming a negative sum.
    if (base < 0 || offset < -base) return ARCHIVE_FATAL;
    // Cutting the offset to the length first keeps the sum from overflowing. In a file of 1000
    // bytes, 500 on from position 900 makes 1400, which is cut to 1000.
    const long long target =
        std::min<long long>(base + std::min<la_int64_t>(offset, f->length), f->length);
    SeekFile(f->handle, target);
    return ErrorOccurred() ? ARCHIVE_FATAL : target;
}

la_int64_t SkipInFile(struct archive*, void* client, la_int64_t request) {
    auto* f = static_cast<FileSource*>(client);
    const long long at = FilePosition(f->handle);
    // Zero means nothing was skipped; the library then reads its way forward instead.
    if (at < 0 || request <= 0) return 0;
    // Stops at the end of the file, and the distance really moved is returned: a request for 500
    // at 900 of 1000 bytes returns 100.
    const long long target = at + std::min<long long>(request, f->length - at);
    SeekFile(f->handle, target);
    return ErrorOccurred() ? 0 : target - at;
}

// ---- The reader ----

using Enable = int (*)(struct archive*);

// Decompression filters built into the library. One that would run an
// external program for want of its library is left out: an archive from
// an upload never starts a program.
void EnableFilters(struct archive* a) {
    static const Enable filters[] = {
        archive_read_support_filter_gzip,     archive_read_support_filter_bzip2,
        archive_read_support_filter_xz,       archive_read_support_filter_lzma,
        archive_read_support_filter_lzip,     archive_read_support_filter_zstd,
        archive_read_support_filter_compress, archive_read_support_filter_lz4,
    };
    for (Enable enable : filters) {
        struct archive* probe = archive_read_new();
        // The library answers ARCHIVE_WARN when a filter would need an external program, yet
        // registers it all the same. So each filter is tried on a throwaway reader, and the real
        // one gets it only after ARCHIVE_OK.
        const bool builtIn = probe && enable(probe) == ARCHIVE_OK;
        if (probe) archive_read_free(probe);
        if (builtIn) enable(a);
    }
}

struct archive* NewReader() {
    struct archive* a = archive_read_new();
    if (!a) return nullptr;
    EnableFilters(a);
    static const Enable formats[] = {
        archive_read_support_format_lha,     archive_read_support_format_rar,
        archive_read_support_format_rar5,    archive_read_support_format_7zip,
        archive_read_support_format_cab,     archive_read_support_format_tar,
        archive_read_support_format_iso9660, archive_read_support_format_cpio,
        archive_read_support_format_ar,      archive_read_support_format_xar,
        archive_read_support_format_zip,
    };
    // The results are not looked at: a format that cannot be registered leaves the others usable.
    for (Enable enable : formats)
        enable(a);
    return a;
}

// Fields are blank-padded with no closing NUL, so they must be read by width. Longer text is cut.
void FillText(char* field, std::size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

std::string FormatName(struct archive* a) {
    static const struct {
        int code;
        const char* name;
    } formats[] = {
        {ARCHIVE_FORMAT_LHA, "LZH"},     {ARCHIVE_FORMAT_7ZIP, "7Z"},
        {ARCHIVE_FORMAT_CAB, "CAB"},     {ARCHIVE_FORMAT_RAR, "RAR"},
        {ARCHIVE_FORMAT_RAR_V5, "RAR"},  {ARCHIVE_FORMAT_TAR, "TAR"},
        {ARCHIVE_FORMAT_ISO9660, "ISO"}, {ARCHIVE_FORMAT_CPIO, "CPIO"},
        {ARCHIVE_FORMAT_AR, "AR"},       {ARCHIVE_FORMAT_XAR, "XAR"},
        {ARCHIVE_FORMAT_ZIP, "ZIP"},
    };
    std::string name = "Unknown";
    // The mask strips the variant, so ustar and pax archives both match ARCHIVE_FORMAT_TAR.
    for (const auto& f : formats)
        if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == f.code) name = f.name;
    static const struct {
        int code;
        const char* suffix;
    } filters[] = {{ARCHIVE_FILTER_GZIP, ".GZ"},    {ARCHIVE_FILTER_BZIP2, ".BZ2"},
                   {ARCHIVE_FILTER_XZ, ".XZ"},      {ARCHIVE_FILTER_LZMA, ".LZMA"},
                   {ARCHIVE_FILTER_LZIP, ".LZ"},    {ARCHIVE_FILTER_ZSTD, ".ZST"},
                   {ARCHIVE_FILTER_COMPRESS, ".Z"}, {ARCHIVE_FILTER_LZ4, ".LZ4"}};
    // The count includes the library's own pass-through: a plain tar has 1 and stays "TAR", a
    // gzipped one has 2 and becomes "TAR.GZ".
    for (const auto& f : filters)
        if (archive_filter_count(a) > 1 && archive_filter_code(a, 0) == f.code) name += f.suffix;
    return name;
}

// The method of the member just read, as the format names it: the LHA
// method ("-lh5-"), the CAB folder's compression ("MSZIP"), the
// decompression filter of a tar or cpio stream ("gzip"); blank where the
// library does not say (7z, RAR).
std::string MethodName(struct archive* a) {
    // The library rewrites this text as it reads headers, so it has to be fetched after the
    // member's own header.
    const char* formatName = archive_format_name(a);
    const std::string name = formatName ? formatName : "";
    switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_LHA: {
        const std::size_t space = name.find(' ');
        return space == std::string::npos ? "" : name.substr(space + 1);
    }
    case ARCHIVE_FORMAT_CAB: {
        const std::size_t open = name.find('('), close = name.find(')');
        // Takes what stands between the brackets. If ")" is missing, close is npos and the rest of
        // the name is taken.
        return open == std::string::npos || close < open ? ""
                                                         : name.substr(open + 1, close - open - 1);
    }
    case ARCHIVE_FORMAT_7ZIP:
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
    case ARCHIVE_FORMAT_ZIP:
        return "";
    default:
        break;
    }
    if (archive_filter_count(a) > 1) {
        const char* filter = archive_filter_name(a, 0);
        return filter ? filter : "";
    }
    return "None";
}

ArchiveMember MemberOf(struct archive* a, struct archive_entry* e) {
    ArchiveMember m;
    const char* path = archive_entry_pathname(e);
    FillText(m.name, sizeof m.name, path ? path : "");
    // Some formats can leave the size out; sizeKnown tells such a member from one of 0 bytes.
    m.sizeKnown = archive_entry_size_is_set(e) != 0;
    m.size = m.sizeKnown ? archive_entry_size(e) : 0;
    std::memset(m.time, ' ', sizeof m.time);
    std::memset(m.date, ' ', sizeof m.date);
    if (archive_entry_mtime_is_set(e)) {
        const std::time_t t = archive_entry_mtime(e);
        std::tm tm{};
        // Local time, so the same archive shows other hours in another time zone. If the
        // conversion fails, both fields stay blank.
        if (localtime_r(&t, &tm)) {
            char text[64];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
            FillText(m.time, sizeof m.time, text);
            std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday,
                          tm.tm_year + 1900);
            FillText(m.date, sizeof m.date, text);
        }
    }
    FillText(m.method, sizeof m.method, MethodName(a));
    return m;
}

// Every header in turn; the data of each is skipped, not read.
void ReadMembers(struct archive* a, ArchiveListing& out, std::size_t limit) {
    for (;;) {
        struct archive_entry* e = nullptr;
        const int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF) { // an archive of no members has its format too
            if (out.format.empty()) out.format = FormatName(a);
            out.result = ArchiveListOk;
            return;
        }
        // A warning still comes with a usable header, so the member is listed.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            // The format is set at the first header read. While it is empty nothing has been
            // understood; after that, an error means a broken archive, and the members found so
            // far are kept.
            out.result =
                out.members.empty() && out.format.empty() ? ArchiveNotRecognised : ArchiveDamaged;
            return;
        }
        if (out.format.empty()) out.format = FormatName(a);
        // Tested only once another header has arrived, so an archive of exactly limit members is
        // still ArchiveListOk. With a limit of 2, a third member gives ArchiveTooMany and the
        // first two stay.
        if (out.members.size() >= limit) {
            out.result = ArchiveTooMany;
            return;
        }
        out.members.push_back(MemberOf(a, e));
        const int skipped = archive_read_data_skip(a);
        // The member is already in the list, so one with damaged data still shows.
        if (skipped != ARCHIVE_OK && skipped != ARCHIVE_WARN) {
            out.result = ArchiveDamaged;
            return;
        }
    }
}

} // namespace

// Each test checks the length before it reads, so a head too short for the signatures, even an
// empty one, ends as Other.
ArchiveKind ArchiveKindOfBytes(const unsigned char* head, std::size_t length) {
    if (length >= 2 && head[0] == 'P' && head[1] == 'K') return ArchiveKind::Zip;
    if (length >= 2 && head[0] == 0x60 && head[1] == 0xEA) return ArchiveKind::Arj;
    if (IsZoo(head, length)) return ArchiveKind::Zoo;
    if (IsArc(head, length)) return ArchiveKind::Arc;
    return ArchiveKind::Other;
}

ArchiveKind ArchiveKindOf(const std::string& path) {
    const int handle = OpenForReading(path);
    // A file that cannot be opened or read is reported as Zip, just like a real one; an empty file
    // that reads without error gives Other.
    if (handle <= 0 || ErrorOccurred()) return ArchiveKind::Zip;
    // Enough for the longest test, the 24 bytes of IsZoo.
    unsigned char head[32];
    const std::size_t got = ReadBytes(handle, head, sizeof head);
    const bool failed = ErrorOccurred();
    CloseFile(handle);
    return failed ? ArchiveKind::Zip : ArchiveKindOfBytes(head, got);
}

const char* ArchiveKindName(ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::Arj:
        return "ARJ";
    case ArchiveKind::Arc:
        return "ARC";
    case ArchiveKind::Zoo:
        return "ZOO";
    // Zip and Other have no name here, so an empty string does not tell them apart.
    default:
        return "";
    }
}

ArchiveListing ListArchive(const std::string& path, std::size_t limit) {
    ArchiveListing out;
    FileSource f;
    f.handle = OpenForReading(path);
    if (f.handle <= 0 || ErrorOccurred()) return out;
    f.length = FileLength(f.handle);
    struct archive* a = f.length >= 0 ? NewReader() : nullptr;
    if (a) {
        // Sized before the open call, which already reads through the callback.
        f.buffer.resize(ReadBytesPerCall);
        archive_read_set_callback_data(a, &f);
        archive_read_set_read_callback(a, ReadFromFile);
        archive_read_set_seek_callback(a, SeekInFile);
        archive_read_set_skip_callback(a, SkipInFile);
        if (archive_read_open1(a) == ARCHIVE_OK) ReadMembers(a, out, limit);
        // Freed while the handle is still open and f still exists, because the reader holds a
        // pointer to f and works through its handle.
        archive_read_free(a);
    }
    CloseFile(f.handle);
    return out;
}

ArchiveListing ListArchiveBytes(const void* data, std::size_t size, std::size_t limit) {
    ArchiveListing out;
    struct archive* a = NewReader();
    if (!a) return out;
    // The library reads the caller's bytes in place, so they must stay unchanged until the reader
    // is freed.
    if (archive_read_open_memory(a, data, size) == ARCHIVE_OK) ReadMembers(a, out, limit);
    archive_read_free(a);
    return out;
}
