#include "viewers/archive_reader.h"

#include <archive.h>
#include <dlfcn.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <memory>
#include <vector>

#include "platform/cp437.h"

// libarchive is loaded when the first archive is read, not at start-up:
// most runs read none, and the library brings a dozen more with it. Every
// call of this module goes through the table below; a host without the
// library reads no archive of its formats (the open fails, nothing else).
#define TARN_ARCHIVE_CALLS(X) \
    X(archive_entry_filetype) \
    X(archive_entry_is_data_encrypted) \
    X(archive_entry_is_encrypted) \
    X(archive_entry_is_metadata_encrypted) \
    X(archive_entry_mtime) \
    X(archive_entry_mtime_is_set) \
    X(archive_entry_pathname) \
    X(archive_entry_pathname_utf8) \
    X(archive_entry_size) \
    X(archive_entry_size_is_set) \
    X(archive_error_string) \
    X(archive_filter_code) \
    X(archive_filter_count) \
    X(archive_format) \
    X(archive_format_name) \
    X(archive_read_data) \
    X(archive_read_free) \
    X(archive_read_has_encrypted_entries) \
    X(archive_read_header_position) \
    X(archive_read_new) \
    X(archive_read_next_header) \
    X(archive_read_open1) \
    X(archive_read_set_callback_data) \
    X(archive_read_set_options) \
    X(archive_read_set_read_callback) \
    X(archive_read_set_seek_callback) \
    X(archive_read_set_skip_callback) \
    X(archive_read_support_filter_bzip2) \
    X(archive_read_support_filter_compress) \
    X(archive_read_support_filter_grzip) \
    X(archive_read_support_filter_gzip) \
    X(archive_read_support_filter_lrzip) \
    X(archive_read_support_filter_lz4) \
    X(archive_read_support_filter_lzip) \
    X(archive_read_support_filter_lzma) \
    X(archive_read_support_filter_lzop) \
    X(archive_read_support_filter_xz) \
    X(archive_read_support_filter_zstd) \
    X(archive_read_support_format_7zip) \
    X(archive_read_support_format_ar) \
    X(archive_read_support_format_cab) \
    X(archive_read_support_format_cpio) \
    X(archive_read_support_format_iso9660) \
    X(archive_read_support_format_lha) \
    X(archive_read_support_format_rar) \
    X(archive_read_support_format_rar5) \
    X(archive_read_support_format_tar) \
    X(archive_read_support_format_xar) \
    X(archive_read_support_format_zip) \
    X(archive_set_error)

namespace {

struct ArchiveLibrary {
#define TARN_POINTER(f) decltype(&::f) f##_ = nullptr;
    TARN_ARCHIVE_CALLS(TARN_POINTER)
#undef TARN_POINTER
};

// The library's calls, or null when it cannot be loaded.
const ArchiveLibrary* Library() {
    static const ArchiveLibrary* loaded = []() -> const ArchiveLibrary* {
        void* handle = nullptr;
        for (const char* name : {"libarchive.so.13", "libarchive.so"})
            if (!handle) handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static ArchiveLibrary table;
#define TARN_LOAD(f)                                                                \
    table.f##_ = reinterpret_cast<decltype(&::f)>(::dlsym(handle, #f));             \
    if (!table.f##_) return nullptr;
        TARN_ARCHIVE_CALLS(TARN_LOAD)
#undef TARN_LOAD
        return &table;
    }();
    return loaded;
}

} // namespace

// From here on each call of the library goes through its table.
#define archive_entry_filetype (Library()->archive_entry_filetype_)
#define archive_entry_is_data_encrypted (Library()->archive_entry_is_data_encrypted_)
#define archive_entry_is_encrypted (Library()->archive_entry_is_encrypted_)
#define archive_entry_is_metadata_encrypted (Library()->archive_entry_is_metadata_encrypted_)
#define archive_entry_mtime (Library()->archive_entry_mtime_)
#define archive_entry_mtime_is_set (Library()->archive_entry_mtime_is_set_)
#define archive_entry_pathname (Library()->archive_entry_pathname_)
#define archive_entry_pathname_utf8 (Library()->archive_entry_pathname_utf8_)
#define archive_entry_size (Library()->archive_entry_size_)
#define archive_entry_size_is_set (Library()->archive_entry_size_is_set_)
#define archive_error_string (Library()->archive_error_string_)
#define archive_filter_code (Library()->archive_filter_code_)
#define archive_filter_count (Library()->archive_filter_count_)
#define archive_format (Library()->archive_format_)
#define archive_format_name (Library()->archive_format_name_)
#define archive_read_data (Library()->archive_read_data_)
#define archive_read_free (Library()->archive_read_free_)
#define archive_read_has_encrypted_entries (Library()->archive_read_has_encrypted_entries_)
#define archive_read_header_position (Library()->archive_read_header_position_)
#define archive_read_new (Library()->archive_read_new_)
#define archive_read_next_header (Library()->archive_read_next_header_)
#define archive_read_open1 (Library()->archive_read_open1_)
#define archive_read_set_callback_data (Library()->archive_read_set_callback_data_)
#define archive_read_set_options (Library()->archive_read_set_options_)
#define archive_read_set_read_callback (Library()->archive_read_set_read_callback_)
#define archive_read_set_seek_callback (Library()->archive_read_set_seek_callback_)
#define archive_read_set_skip_callback (Library()->archive_read_set_skip_callback_)
#define archive_read_support_filter_bzip2 (Library()->archive_read_support_filter_bzip2_)
#define archive_read_support_filter_compress (Library()->archive_read_support_filter_compress_)
#define archive_read_support_filter_grzip (Library()->archive_read_support_filter_grzip_)
#define archive_read_support_filter_gzip (Library()->archive_read_support_filter_gzip_)
#define archive_read_support_filter_lrzip (Library()->archive_read_support_filter_lrzip_)
#define archive_read_support_filter_lz4 (Library()->archive_read_support_filter_lz4_)
#define archive_read_support_filter_lzip (Library()->archive_read_support_filter_lzip_)
#define archive_read_support_filter_lzma (Library()->archive_read_support_filter_lzma_)
#define archive_read_support_filter_lzop (Library()->archive_read_support_filter_lzop_)
#define archive_read_support_filter_xz (Library()->archive_read_support_filter_xz_)
#define archive_read_support_filter_zstd (Library()->archive_read_support_filter_zstd_)
#define archive_read_support_format_7zip (Library()->archive_read_support_format_7zip_)
#define archive_read_support_format_ar (Library()->archive_read_support_format_ar_)
#define archive_read_support_format_cab (Library()->archive_read_support_format_cab_)
#define archive_read_support_format_cpio (Library()->archive_read_support_format_cpio_)
#define archive_read_support_format_iso9660 (Library()->archive_read_support_format_iso9660_)
#define archive_read_support_format_lha (Library()->archive_read_support_format_lha_)
#define archive_read_support_format_rar (Library()->archive_read_support_format_rar_)
#define archive_read_support_format_rar5 (Library()->archive_read_support_format_rar5_)
#define archive_read_support_format_tar (Library()->archive_read_support_format_tar_)
#define archive_read_support_format_xar (Library()->archive_read_support_format_xar_)
#define archive_read_support_format_zip (Library()->archive_read_support_format_zip_)
#define archive_set_error (Library()->archive_set_error_)


namespace {

constexpr std::size_t ReadBlock = 64 * 1024;

// ---- The data source: an open handle, or bytes in memory ----

// A block of the file held in memory. Left uninitialised: only what a read
// filled is used (zeroing it cost more than reading a small archive).
struct SourceBlock {
    std::unique_ptr<unsigned char[]> bytes;
    uint64_t start = 0;
    std::size_t length = 0;
};

struct ArchiveSource {
    int handle = 0; // a DOS handle; 0 when reading memory
    const unsigned char* memory = nullptr;
    uint64_t length = 0;
    uint64_t pos = 0;
    // The last block handed to the library: seeks that land in it (the ZIP
    // reader's jump to its directory and back) cost no read.
    SourceBlock block;
    // The block of the reads made beside the library (the 7z start header,
    // the LZH and CAB stamps). The library may still be reading the bytes
    // of `block` it was given, so these never refill it.
    SourceBlock aside;
    int error = 0;          // the first read error
    bool ownsHandle = true; // closed with the reader
};

// Brings the block of the file holding `offset` into `b`; false on a read error.
bool Fill(ArchiveSource& s, SourceBlock& b, uint64_t offset) {
    if (offset >= b.start && offset < b.start + b.length) return true;
    if (!b.bytes) b.bytes = std::make_unique_for_overwrite<unsigned char[]>(ReadBlock);
    // No more than the file holds: a read past its end would cost a call.
    const std::size_t want =
        static_cast<std::size_t>(std::min<uint64_t>(ReadBlock, s.length - offset));
    std::size_t got = 0;
    int err = DosSeek(s.handle, static_cast<long long>(offset));
    if (!err) err = DosRead(s.handle, b.bytes.get(), want, got);
    if (err) {
        if (!s.error) s.error = err;
        b.length = 0;
        return false;
    }
    b.start = offset;
    b.length = got;
    return true;
}

// Up to `count` bytes at `offset`, from block `b` or memory; the number
// available there (0 at the end), or -1 on a read error.
long long Peek(ArchiveSource& s, SourceBlock& b, uint64_t offset, const unsigned char*& at) {
    if (offset >= s.length) return 0;
    if (s.memory) {
        at = s.memory + offset;
        return static_cast<long long>(std::min<uint64_t>(s.length - offset, ReadBlock));
    }
    if (!Fill(s, b, offset)) return -1;
    const std::size_t in = static_cast<std::size_t>(offset - b.start);
    at = b.bytes.get() + in;
    return static_cast<long long>(b.length - in);
}

// A read beside the library's stream: through the block aside.
bool ReadAt(void* context, uint64_t offset, void* out, std::size_t count) {
    auto& s = *static_cast<ArchiveSource*>(context);
    auto* to = static_cast<unsigned char*>(out);
    while (count > 0) {
        const unsigned char* at = nullptr;
        const long long n = Peek(s, s.aside, offset, at);
        if (n <= 0) return false;
        const std::size_t take = std::min<std::size_t>(count, static_cast<std::size_t>(n));
        std::memcpy(to, at, take);
        to += take;
        offset += take;
        count -= take;
    }
    return true;
}

la_ssize_t SourceRead(struct archive* a, void* client, const void** out) {
    auto& s = *static_cast<ArchiveSource*>(client);
    const unsigned char* at = nullptr;
    const long long n = Peek(s, s.block, s.pos, at);
    if (n < 0) {
        archive_set_error(a, EIO, "read error");
        return ARCHIVE_FATAL;
    }
    *out = at;
    s.pos += static_cast<uint64_t>(n);
    return static_cast<la_ssize_t>(n);
}

la_int64_t SourceSeek(struct archive*, void* client, la_int64_t offset, int whence) {
    auto& s = *static_cast<ArchiveSource*>(client);
    const long long base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<long long>(s.pos)
                                                : static_cast<long long>(s.length);
    if (offset < -base) return ARCHIVE_FATAL;
    const long long room = static_cast<long long>(s.length) - base;
    s.pos = static_cast<uint64_t>(base + std::min<long long>(offset, room));
    return static_cast<la_int64_t>(s.pos);
}

la_int64_t SourceSkip(struct archive*, void* client, la_int64_t request) {
    auto& s = *static_cast<ArchiveSource*>(client);
    if (request <= 0 || s.pos >= s.length) return 0;
    const uint64_t step = std::min<uint64_t>(static_cast<uint64_t>(request), s.length - s.pos);
    s.pos += step;
    return static_cast<la_int64_t>(step);
}

// ---- The 7z start header ----

// The archive's header fields read from a byte buffer; every read is
// checked against its end.
struct Bytes {
    const unsigned char* p;
    std::size_t size;
    std::size_t at = 0;
    bool ok = true;

    unsigned Byte() {
        if (at >= size) {
            ok = false;
            return 0;
        }
        return p[at++];
    }
    // 7z's variable-length number: the leading one bits of the first byte
    // count the bytes that follow, low byte first.
    uint64_t Number() {
        const unsigned first = Byte();
        uint64_t value = 0;
        unsigned mask = 0x80;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) return value | (uint64_t{first & (mask - 1)} << (8 * i));
            value |= uint64_t{Byte()} << (8 * i);
            mask >>= 1;
        }
        return value;
    }
    void Skip(uint64_t n) {
        if (n > size - std::min(at, size))
            ok = false;
        else
            at += static_cast<std::size_t>(n);
    }
};

constexpr unsigned char SevenZipSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr uint64_t MostListed = 64; // folders, coders or streams a header may name

// Passes a digests field: an all-defined byte or a bit field, then 4 bytes each.
void SkipDigests(Bytes& b, uint64_t count) {
    uint64_t defined = count;
    if (b.Byte() == 0) {
        defined = 0;
        for (uint64_t i = 0; i < count; i += 8) {
            const unsigned bits = b.Byte();
            for (uint64_t k = 0; k < 8 && i + k < count; ++k)
                defined += (bits >> (7 - k)) & 1;
        }
    }
    b.Skip(defined * 4);
}

// One folder's coders; its count of output streams, 0 when it cannot be read.
uint64_t FolderOutputs(Bytes& b) {
    const uint64_t coders = b.Number();
    if (coders == 0 || coders > MostListed) return 0;
    uint64_t ins = 0, outs = 0;
    for (uint64_t c = 0; c < coders && b.ok; ++c) {
        const unsigned flags = b.Byte();
        if (flags & 0x80) return 0; // alternative methods: never written
        b.Skip(flags & 0x0F);
        uint64_t in = 1, out = 1;
        if (flags & 0x10) {
            in = b.Number();
            out = b.Number();
        }
        if (in > MostListed || out > MostListed) return 0;
        ins += in;
        outs += out;
        if (flags & 0x20) b.Skip(b.Number());
    }
    if (outs == 0 || ins + 1 < outs) return 0;
    const uint64_t bindPairs = outs - 1;
    for (uint64_t i = 0; i < bindPairs; ++i) {
        b.Number();
        b.Number();
    }
    const uint64_t packed = ins - bindPairs;
    if (packed > 1)
        for (uint64_t i = 0; i < packed; ++i)
            b.Number();
    return b.ok ? outs : 0;
}

// The streams of a packed header: the sum of what its folders unpack to.
bool PackedHeaderBytes(Bytes& b, uint64_t& total) {
    unsigned id = b.Byte();
    if (id == 0x06) { // pack info
        b.Number();   // pack position
        const uint64_t streams = b.Number();
        if (streams > MostListed) return false;
        for (id = b.Byte(); b.ok && id != 0; id = b.Byte()) {
            if (id == 0x09)
                for (uint64_t i = 0; i < streams; ++i)
                    b.Number();
            else if (id == 0x0A)
                SkipDigests(b, streams);
            else
                return false;
        }
        id = b.Byte();
    }
    if (id != 0x07 || b.Byte() != 0x0B) return false; // unpack info, its folders
    const uint64_t folders = b.Number();
    if (folders == 0 || folders > MostListed || b.Byte() != 0) return false;
    uint64_t outputs = 0;
    for (uint64_t f = 0; f < folders; ++f) {
        const uint64_t outs = FolderOutputs(b);
        if (outs == 0) return false;
        outputs += outs;
    }
    if (b.Byte() != 0x0C) return false; // the unpacked sizes
    total = 0;
    for (uint64_t i = 0; i < outputs; ++i) {
        const uint64_t size = b.Number();
        if (size > UINT64_MAX - total) return false;
        total += size;
    }
    return b.ok;
}

// ---- The library's reader ----

// The library converts names to and from the locale's character set; in
// the C locale (a cron run) a name beyond ASCII fails to convert and is
// lost. While the reader works, its thread runs in a UTF-8 locale, so
// every name arrives as UTF-8 whatever the program's locale.
class Utf8Locale {
  public:
    Utf8Locale() {
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (utf8) old_ = uselocale(utf8);
    }
    ~Utf8Locale() {
        if (old_) uselocale(old_);
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

  private:
    locale_t old_ = static_cast<locale_t>(0);
};

// The library turns DOS stamps (LZH, CAB, ZIP) into seconds with mktime,
// and the C library, when TZ is not set, looks at /etc/localtime again on
// every such call: a stat for each member. While a reader is open, TZ
// names that same file, so the zone read once is kept; it is unset again
// when the last reader closes.
int openReaders = 0;
bool zoneNamed = false;

void ReaderOpened() {
    if (openReaders++ == 0 && std::getenv("TZ") == nullptr)
        zoneNamed = ::setenv("TZ", ":/etc/localtime", 1) == 0;
}

void ReaderClosed() {
    if (--openReaders == 0 && zoneNamed) {
        ::unsetenv("TZ");
        zoneNamed = false;
    }
}

using Enable = int (*)(struct archive*);

// The decompression filters built into the library. Asked on a reader of
// its own first: one the library would run as an outside program answers
// with a warning and is left out.
void EnableFilters(struct archive* a) {
    static const Enable filters[] = {
        archive_read_support_filter_gzip,  archive_read_support_filter_bzip2,
        archive_read_support_filter_xz,    archive_read_support_filter_lzma,
        archive_read_support_filter_lzip,  archive_read_support_filter_zstd,
        archive_read_support_filter_lz4,   archive_read_support_filter_compress,
        archive_read_support_filter_lzop,  archive_read_support_filter_lrzip,
        archive_read_support_filter_grzip,
    };
    static const std::vector<Enable> builtIn = [] {
        std::vector<Enable> found;
        for (Enable enable : filters) {
            struct archive* probe = archive_read_new();
            if (probe && enable(probe) == ARCHIVE_OK) found.push_back(enable);
            if (probe) archive_read_free(probe);
        }
        return found;
    }();
    for (Enable enable : builtIn)
        enable(a);
}

struct archive* NewLibraryReader(bool zipOnly) {
    if (!Library()) return nullptr;
    struct archive* a = archive_read_new();
    if (!a) return nullptr;
    if (zipOnly) {
        archive_read_support_format_zip(a);
    } else {
        static const Enable formats[] = {
            archive_read_support_format_zip,  archive_read_support_format_lha,
            archive_read_support_format_rar,  archive_read_support_format_rar5,
            archive_read_support_format_7zip, archive_read_support_format_cab,
            archive_read_support_format_tar,  archive_read_support_format_iso9660,
            archive_read_support_format_cpio, archive_read_support_format_ar,
            archive_read_support_format_xar,
        };
        for (Enable enable : formats)
            enable(a);
        EnableFilters(a);
    }
    // Names without a character set of their own are the DOS code page;
    // a format that does not know the option ignores it.
    archive_read_set_options(a, "hdrcharset=CP437");
    return a;
}

} // namespace

struct ArchiveReader {
    struct archive* a = nullptr;
    ArchiveSource source;
    std::string title;
    // A CAB's file entries, walked beside the library for their DOS
    // stamps: the next entry's offset and how many are left (0: none).
    uint64_t cabNext = 0;
    unsigned cabLeft = 0;
    bool cabStarted = false;
};

namespace {

bool IsZipStart(const unsigned char* h, long long n) {
    return n >= 4 && h[0] == 'P' && h[1] == 'K' && h[2] < 9 && h[3] < 9;
}

bool IsSevenZip(const unsigned char* h, long long n) {
    return n >= 6 && std::memcmp(h, SevenZipSignature, 6) == 0;
}

// A xar archive starts with "xar!", the header's size and version (2
// bytes each), then the table of contents' compressed and unpacked sizes
// (8 bytes each, high byte first). The library inflates and parses the
// whole table before the first member.
constexpr std::size_t XarHeaderBytes = 28;

uint64_t Be64At(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

// True when the bytes start a xar archive whose table of contents, packed
// or unpacked, is over `limit`.
bool XarTocOver(const unsigned char* h, long long n, std::size_t limit) {
    if (n < static_cast<long long>(XarHeaderBytes) || std::memcmp(h, "xar!", 4) != 0) return false;
    return Be64At(h + 8) > limit || Be64At(h + 16) > limit;
}

bool EntryEncrypted(struct archive_entry* e) {
    return archive_entry_is_encrypted(e) || archive_entry_is_data_encrypted(e) ||
           archive_entry_is_metadata_encrypted(e);
}

// A failure of the library told as encryption: it found encrypted entries,
// or its message says the header is encrypted (a 7z with -mhe). Whether
// it found encrypted entries may be asked only once a format was chosen:
// after an open that no format took, the library's format pointer stands
// past its table, and asking would call through it.
bool FailedForEncryption(struct archive* a, bool formatChosen = true) {
    if (formatChosen && archive_read_has_encrypted_entries(a) > 0) return true;
    const char* text = archive_error_string(a);
    if (!text) return false;
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower.find("encrypt") != std::string::npos ||
           lower.find("passphrase") != std::string::npos;
}

// The reader over a source whose length is known: the 7z check, then the
// library's open.
ArchiveOpenResult OpenSource(std::unique_ptr<ArchiveReader> r, std::size_t directoryLimit) {
    const Utf8Locale utf8;
    ArchiveOpenResult out;
    ArchiveSource& s = r->source;
    const unsigned char* head = nullptr;
    const long long n = Peek(s, s.block, 0, head);
    if (n < 0) {
        out.status = ArchiveOpenStatus::CannotRead;
        out.error = s.error;
        return out;
    }
    if (directoryLimit != NoDirectoryLimit && IsSevenZip(head, n)) {
        uint64_t bytes = 0;
        if (!SevenZipHeaderBytes(ReadAt, &s, s.length, bytes)) {
            out.status = s.error ? ArchiveOpenStatus::CannotRead : ArchiveOpenStatus::Damaged;
            out.error = s.error;
            out.format = "7Z";
            return out;
        }
        if (bytes > directoryLimit) {
            out.status = ArchiveOpenStatus::DirectoryTooLarge;
            out.format = "7Z";
            return out;
        }
    }
    if (directoryLimit != NoDirectoryLimit && XarTocOver(head, n, directoryLimit)) {
        out.status = ArchiveOpenStatus::DirectoryTooLarge;
        out.format = "XAR";
        return out;
    }
    r->a = NewLibraryReader(IsZipStart(head, n));
    if (!r->a) {
        out.status = ArchiveOpenStatus::CannotRead;
        return out;
    }
    archive_read_set_callback_data(r->a, &s);
    archive_read_set_read_callback(r->a, SourceRead);
    archive_read_set_seek_callback(r->a, SourceSeek);
    archive_read_set_skip_callback(r->a, SourceSkip);
    if (archive_read_open1(r->a) != ARCHIVE_OK) {
        out.status = s.error                            ? ArchiveOpenStatus::CannotRead
                     : FailedForEncryption(r->a, false) ? ArchiveOpenStatus::Encrypted
                                                        : ArchiveOpenStatus::NotArchive;
        out.error = s.error;
        archive_read_free(r->a);
        r->a = nullptr;
        return out;
    }
    out.status = ArchiveOpenStatus::Ok;
    out.reader = r.release();
    ReaderOpened();
    return out;
}

std::string FormatTitle(struct archive* a) {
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
    for (const auto& f : formats)
        if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == f.code) name = f.name;
    static const struct {
        int code;
        const char* suffix;
    } filters[] = {{ARCHIVE_FILTER_GZIP, ".GZ"},    {ARCHIVE_FILTER_BZIP2, ".BZ2"},
                   {ARCHIVE_FILTER_XZ, ".XZ"},      {ARCHIVE_FILTER_LZMA, ".LZMA"},
                   {ARCHIVE_FILTER_LZIP, ".LZ"},    {ARCHIVE_FILTER_ZSTD, ".ZST"},
                   {ARCHIVE_FILTER_COMPRESS, ".Z"}, {ARCHIVE_FILTER_LZ4, ".LZ4"}};
    for (const auto& f : filters)
        if (archive_filter_count(a) > 1 && archive_filter_code(a, 0) == f.code) name += f.suffix;
    return name;
}

} // namespace

bool SevenZipHeaderBytes(ArchiveReadAt at, void* context, uint64_t length, uint64_t& bytes) {
    unsigned char start[32];
    if (length < sizeof start || !at(context, 0, start, sizeof start) ||
        std::memcmp(start, SevenZipSignature, 6) != 0)
        return false;
    uint64_t offset = 0, size = 0;
    for (int i = 7; i >= 0; --i) {
        offset = offset << 8 | start[12 + i];
        size = size << 8 | start[20 + i];
    }
    bytes = 0;
    if (size == 0) return true; // an empty archive
    if (offset > length - sizeof start || size > length - sizeof start - offset) return false;
    // A packed header's streams are described in its first few hundred bytes.
    unsigned char header[4096];
    const std::size_t have = static_cast<std::size_t>(std::min<uint64_t>(size, sizeof header));
    if (!at(context, sizeof start + offset, header, have)) return false;
    if (header[0] == 0x01) { // the header as it stands
        bytes = size;
        return true;
    }
    if (header[0] != 0x17) return false;
    Bytes b{header + 1, have - 1};
    return PackedHeaderBytes(b, bytes);
}

namespace {

// The reader over an open handle; `owns` gives the handle to the reader.
ArchiveOpenResult OpenOverHandle(int handle, bool owns, std::size_t directoryLimit) {
    ArchiveOpenResult out;
    auto r = std::make_unique<ArchiveReader>();
    ArchiveSource& s = r->source;
    s.handle = handle;
    s.ownsHandle = owns;
    long long length = 0;
    if (const int lengthErr = DosLength(handle, length)) {
        if (owns) DosClose(handle);
        out.status = ArchiveOpenStatus::CannotRead;
        out.error = lengthErr;
        return out;
    }
    s.length = static_cast<uint64_t>(length);
    out = OpenSource(std::move(r), directoryLimit);
    if (!out.reader && owns) DosClose(handle);
    return out;
}

} // namespace

ArchiveOpenResult OpenArchive(const std::string& dosName, std::size_t directoryLimit) {
    ArchiveOpenResult out;
    int handle = 0;
    DosFileKind kind = DosFileKind::Missing;
    const int err = DosOpenUntrusted(dosName, DosOpenMode::Read, handle, kind);
    out.kind = kind;
    if (err) {
        out.error = err;
        out.status = kind != DosFileKind::Missing && kind != DosFileKind::Regular
                         ? ArchiveOpenStatus::NotRegular
                     : err == DosErrFileNotFound ? ArchiveOpenStatus::Missing
                                                 : ArchiveOpenStatus::CannotRead;
        return out;
    }
    out = OpenOverHandle(handle, true, directoryLimit);
    out.kind = kind;
    return out;
}

ArchiveOpenResult OpenArchiveHandle(int handle, std::size_t directoryLimit) {
    ArchiveOpenResult out = OpenOverHandle(handle, false, directoryLimit);
    out.kind = DosFileKind::Regular;
    return out;
}

ArchiveOpenResult OpenArchiveBytes(const void* data, std::size_t size, std::size_t directoryLimit) {
    auto r = std::make_unique<ArchiveReader>();
    static const unsigned char none = 0;
    r->source.memory = data ? static_cast<const unsigned char*>(data) : &none;
    r->source.length = data ? size : 0;
    ArchiveOpenResult out = OpenSource(std::move(r), directoryLimit);
    out.kind = DosFileKind::Regular;
    return out;
}

void CloseArchive(ArchiveReader* reader) {
    if (!reader) return;
    const Utf8Locale utf8;
    if (reader->a) {
        archive_read_free(reader->a);
        ReaderClosed();
    }
    if (reader->source.handle > 0 && reader->source.ownsHandle) DosClose(reader->source.handle);
    delete reader;
}

namespace {

// An LZH header of level 0 or 1 holds the DOS time and date at +15 and its
// level at +20; the header's place is the library's, in the unfiltered file.
uint16_t Le16At(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A CAB file entry (CFFILE): size, folder offset (4 each), folder (2),
// DOS date, DOS time, attributes (2 each), the name ended by a NUL; the
// first stands where the header says (+16), their count at +28. The
// entry of the library's member is the next one of its name (the library
// may pass some by), its slashes backslashes there.
void TakeCabStamp(ArchiveReader* reader, ArchiveEntryInfo& info) {
    ArchiveSource& s = reader->source;
    if (!reader->cabStarted) {
        reader->cabStarted = true;
        unsigned char h[36];
        if (!ReadAt(&s, 0, h, sizeof h) || std::memcmp(h, "MSCF", 4) != 0) return;
        reader->cabNext = static_cast<uint64_t>(Le16At(h + 16)) | uint64_t{Le16At(h + 18)} << 16;
        reader->cabLeft = Le16At(h + 28);
    }
    std::string wanted = info.path;
    std::replace(wanted.begin(), wanted.end(), '/', '\\');
    for (; reader->cabLeft > 0; --reader->cabLeft) {
        unsigned char f[16];
        if (!ReadAt(&s, reader->cabNext, f, sizeof f)) return;
        std::string name;
        uint64_t at = reader->cabNext + sizeof f;
        for (unsigned char c = 1; name.size() <= 1024; ++at) {
            if (!ReadAt(&s, at, &c, 1)) return;
            if (c == 0) break;
            name += static_cast<char>(c);
        }
        if (name.size() > 1024) return;
        reader->cabNext = at + 1;
        if ((Le16At(f + 14) & 0x80) != 0) name = Cp437FromUtf8(name); // a UTF-8 name
        std::replace(name.begin(), name.end(), '/', '\\');
        if (name == wanted) {
            --reader->cabLeft;
            info.dosStamp = true;
            info.dosDate = Le16At(f + 10);
            info.dosTime = Le16At(f + 12);
            return;
        }
    }
}

void TakeDosStamp(ArchiveReader* reader, ArchiveEntryInfo& info) {
    struct archive* a = reader->a;
    if (archive_filter_count(a) > 1) return;
    if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_CAB)
        return TakeCabStamp(reader, info);
    if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_LHA) return;
    const la_int64_t at = archive_read_header_position(a);
    unsigned char h[21];
    if (at < 0 || !ReadAt(&reader->source, static_cast<uint64_t>(at), h, sizeof h) || h[20] > 1 ||
        std::memcmp(h + 2, "-l", 2) != 0)
        return;
    info.dosStamp = true;
    info.dosTime = static_cast<uint16_t>(h[15] | h[16] << 8);
    info.dosDate = static_cast<uint16_t>(h[17] | h[18] << 8);
}

} // namespace

ArchiveNext NextArchiveMember(ArchiveReader* reader, ArchiveEntryInfo& info) {
    const Utf8Locale inUtf8;
    struct archive_entry* e = nullptr;
    const int r = archive_read_next_header(reader->a, &e);
    if (reader->title.empty() && archive_format(reader->a) != 0)
        reader->title = FormatTitle(reader->a);
    if (r == ARCHIVE_EOF) return ArchiveNext::End;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
        return FailedForEncryption(reader->a) ? ArchiveNext::Encrypted : ArchiveNext::Damaged;
    info = ArchiveEntryInfo{};
    const char* utf8 = archive_entry_pathname_utf8(e);
    const char* raw = utf8 ? nullptr : archive_entry_pathname(e);
    info.path = utf8 ? Cp437FromUtf8(utf8) : raw ? std::string(raw) : std::string();
    info.regular = archive_entry_filetype(e) == AE_IFREG;
    info.directory = archive_entry_filetype(e) == AE_IFDIR;
    info.encrypted = EntryEncrypted(e);
    info.sizeKnown = archive_entry_size_is_set(e) != 0;
    info.size = info.sizeKnown ? archive_entry_size(e) : 0;
    info.timeKnown = archive_entry_mtime_is_set(e) != 0;
    info.mtime = info.timeKnown ? archive_entry_mtime(e) : 0;
    TakeDosStamp(reader, info);
    return ArchiveNext::Member;
}

ArchiveData ReadArchiveMemberData(ArchiveReader* reader, std::string& bytes, std::size_t limit) {
    const Utf8Locale utf8;
    bytes.clear();
    char block[16 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(reader->a, block, sizeof block);
        if (n == 0) return ArchiveData::Read;
        if (n < 0)
            return FailedForEncryption(reader->a) ? ArchiveData::Encrypted : ArchiveData::Damaged;
        if (static_cast<std::size_t>(n) > limit - bytes.size()) return ArchiveData::TooLarge;
        bytes.append(block, static_cast<std::size_t>(n));
    }
}

std::string ArchiveFormatTitle(ArchiveReader* reader) {
    return reader ? reader->title : std::string();
}

std::string ArchiveMethodName(ArchiveReader* reader) {
    const Utf8Locale utf8;
    struct archive* a = reader->a;
    const char* formatName = archive_format_name(a);
    const std::string name = formatName ? formatName : "";
    switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_LHA: {
        const std::size_t space = name.find(' ');
        return space == std::string::npos ? "" : name.substr(space + 1);
    }
    case ARCHIVE_FORMAT_CAB: {
        const std::size_t open = name.find('('), close = name.find(')');
        return open == std::string::npos || close == std::string::npos || close < open
                   ? ""
                   : name.substr(open + 1, close - open - 1);
    }
    default:
        return "";
    }
}

bool ArchiveStampTexts(int64_t mtime, std::string& time, std::string& date) {
    const std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    if (!localtime_r(&t, &tm) || tm.tm_year + 1900 < 0 || tm.tm_year + 1900 > 9999) return false;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    time = text;
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900);
    date = text;
    return true;
}

std::string Cp437FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool whole = extra >= 0 && i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; whole && k <= extra; ++k) {
            const unsigned char next =
                static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            whole = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (!whole) {
            out += '?';
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        const int cp = code < 0x80 ? static_cast<int>(code) : UnicodeToCp437(code);
        out += cp < 0 ? '?' : static_cast<char>(cp);
    }
    return out;
}
