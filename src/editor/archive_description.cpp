#include "editor/archive_description.h"

#include "platform/text_basics.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/host_reader.h"

namespace {

constexpr size_t ReadBlock = 64 * 1024;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// A reader for every format, or for ZIP alone when the first bytes are a
// ZIP signature (most uploads): registering every format costs more than
// reading a small archive.
ArchivePtr NewReader(bool zipOnly = false) {
    ArchivePtr a(archive_read_new());
    if (!a) return a;
    if (zipOnly) {
        archive_read_support_format_zip(a.get());
        return a;
    }
    // The formats boards carried; raw and text formats are left out, so a
    // plain file is never taken for an archive.
    archive_read_support_format_zip(a.get());
    archive_read_support_format_lha(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_format_7zip(a.get());
    archive_read_support_format_cab(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_cpio(a.get());
    archive_read_support_filter_all(a.get());
    return a;
}

// 2 for FILE_ID.DIZ, 1 for DESC.SDI, 0 for other members. Only members at
// the top of the archive count: a description deeper down belongs to
// something else.
int MemberRank(const char* path) {
    if (!path) return 0;
    std::string name = Upper(path);
    while (name.size() > 2 && name.compare(0, 2, "./") == 0) name.erase(0, 2);
    if (name == "FILE_ID.DIZ") return 2;
    if (name == "DESC.SDI") return 1;
    return 0;
}

bool Encrypted(archive_entry* e) {
    return archive_entry_is_encrypted(e) || archive_entry_is_data_encrypted(e) ||
           archive_entry_is_metadata_encrypted(e);
}

// Reads the current member's data, at most the limit and one byte more.
DescriptionKind ReadMember(archive* a, archive_entry* e, std::string& text) {
    if (Encrypted(e)) return DescriptionKind::Encrypted;
    if (archive_entry_size_is_set(e) && archive_entry_size(e) > static_cast<la_int64_t>(DescriptionLimit))
        return DescriptionKind::TooLarge;
    text.clear();
    char block[ReadBlock];
    for (;;) {
        la_ssize_t n = archive_read_data(a, block, sizeof block);
        if (n == 0) break;
        if (n < 0) return archive_read_has_encrypted_entries(a) > 0 ? DescriptionKind::Encrypted
                                                                    : DescriptionKind::Damaged;
        text.append(block, static_cast<size_t>(n));
        if (text.size() > DescriptionLimit) return DescriptionKind::TooLarge;
    }
    return DescriptionKind::Found;
}

// Walks the members until FILE_ID.DIZ; a DESC.SDI met first is read and
// kept in case none follows.
ArchiveDescription Walk(archive* a) {
    ArchiveDescription best;
    best.kind = DescriptionKind::None;
    int bestRank = 0;
    for (;;) {
        archive_entry* e = nullptr;
        int r = archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            if (bestRank == 0) best.kind = DescriptionKind::Damaged;
            break;
        }
        int rank = MemberRank(archive_entry_pathname(e));
        if (rank <= bestRank || archive_entry_filetype(e) != AE_IFREG) continue;
        ArchiveDescription d;
        d.member = archive_entry_pathname(e);
        d.kind = ReadMember(a, e, d.text);
        best = std::move(d);
        bestRank = rank;
        if (rank == 2) break;
    }
    return best;
}

} // namespace

namespace {

// The archive file as libarchive reads it: positional reads into one block
// that is kept, so that the seeks of the ZIP reader (to the central
// directory at the end, back to the member) cost no call when they land in
// it, and a small archive is read with one call.
struct FileSource {
    int fd = -1;
    int64_t size = 0;
    int64_t pos = 0;
    int64_t blockStart = 0;
    int64_t blockLength = 0;
    char block[ReadBlock];
};

la_ssize_t SourceRead(archive* a, void* data, const void** out) {
    auto* s = static_cast<FileSource*>(data);
    if (s->pos >= s->size) return 0;
    if (s->pos < s->blockStart || s->pos >= s->blockStart + s->blockLength) {
        long long n = HostReadAt(s->fd, s->block, sizeof s->block, s->pos);
        if (n < 0) {
            archive_set_error(a, errno, "read error");
            return ARCHIVE_FATAL;
        }
        s->blockStart = s->pos;
        s->blockLength = n;
        if (n == 0) return 0;
    }
    const int64_t at = s->pos - s->blockStart;
    *out = s->block + at;
    s->pos = s->blockStart + s->blockLength;
    return static_cast<la_ssize_t>(s->blockLength - at);
}

la_int64_t SourceSeek(archive*, void* data, la_int64_t offset, int whence) {
    auto* s = static_cast<FileSource*>(data);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
    int64_t to = base + offset;
    if (to < 0) return ARCHIVE_FATAL;
    s->pos = to;
    return to;
}

la_int64_t SourceSkip(archive*, void* data, la_int64_t request) {
    auto* s = static_cast<FileSource*>(data);
    int64_t step = std::max<int64_t>(0, std::min<int64_t>(request, s->size - s->pos));
    s->pos += step;
    return step;
}

} // namespace

ArchiveDescription ReadArchiveDescription(const std::string& hostPath) {
    // Left uninitialised: the block is filled by the reads before it is used
    // (zeroing 64 KiB an archive cost more than reading a small archive).
    auto source = std::make_unique_for_overwrite<FileSource>();
    int error = 0;
    source->fd = HostOpenForReading(hostPath, error);
    if (source->fd < 0) {
        ArchiveDescription d;
        if (error == ENOENT) d.kind = DescriptionKind::Missing;
        return d;
    }
    ArchiveDescription d;
    {
        // A first read shorter than the block is the whole file and tells its size.
        long long first = HostReadAt(source->fd, source->block, sizeof source->block, 0);
        source->blockLength = first > 0 ? first : 0;
        source->size = first >= 0 && static_cast<size_t>(first) < sizeof source->block
                           ? first
                           : HostFileSize(source->fd);
        const bool zip = source->blockLength >= 4 && std::memcmp(source->block, "PK", 2) == 0 &&
                         source->block[2] < 9 && source->block[3] < 9;
        ArchivePtr a = first < 0 || source->size < 0 ? nullptr : NewReader(zip);
        if (!a) {
            d.kind = DescriptionKind::Damaged;
        } else {
            archive_read_set_read_callback(a.get(), SourceRead);
            archive_read_set_seek_callback(a.get(), SourceSeek);
            archive_read_set_skip_callback(a.get(), SourceSkip);
            archive_read_set_callback_data(a.get(), source.get());
            if (archive_read_open1(a.get()) == ARCHIVE_OK) d = Walk(a.get());
        }
    }
    HostClose(source->fd);
    return d;
}

ArchiveDescription ReadArchiveDescription(const void* data, size_t size) {
    ArchivePtr a = NewReader();
    if (!a) return {DescriptionKind::Damaged, "", ""};
    if (archive_read_open_memory(a.get(), data, size) != ARCHIVE_OK) return {};
    return Walk(a.get());
}

std::vector<std::string> DescriptionLines(std::string_view text, size_t most) {
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&]() {
        size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) {
            line.erase(0, first);
            line.erase(line.find_last_not_of(' ') + 1);
            if (lines.size() < most) lines.push_back(line);
        }
        line.clear();
    };
    for (size_t i = 0; i < text.size() && lines.size() < most; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1A) break;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            finish();
        } else {
            line += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
        }
    }
    finish();
    return lines;
}

std::string DescriptionNotice(const ArchiveDescription& d) {
    switch (d.kind) {
    case DescriptionKind::TooLarge: return d.member + " larger than 64 KiB, passed over";
    case DescriptionKind::Encrypted: return d.member + " encrypted, passed over";
    case DescriptionKind::Damaged:
        return (d.member.empty() ? std::string("archive") : d.member) + " damaged, passed over";
    default: return "";
    }
}
