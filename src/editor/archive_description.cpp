#include "editor/archive_description.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

namespace {

constexpr size_t ReadBlock = 16 * 1024;

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

ArchivePtr NewReader() {
    ArchivePtr a(archive_read_new());
    if (!a) return a;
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

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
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

ArchiveDescription ReadArchiveDescription(const std::string& hostPath) {
    ArchivePtr a = NewReader();
    if (!a) return {DescriptionKind::Damaged, "", ""};
    if (archive_read_open_filename(a.get(), hostPath.c_str(), ReadBlock) != ARCHIVE_OK) {
        ArchiveDescription d;
        if (archive_errno(a.get()) == ENOENT) d.kind = DescriptionKind::Missing;
        return d;
    }
    return Walk(a.get());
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
