/*
 * Finds the description member in an uploaded archive, reads it within a size limit, and turns it
 * into clean text lines or into a notice saying why it was passed over. The first bytes of the
 * upload choose the route: ARJ, ARC and ZOO are walked and decoded through a ByteSource, and
 * everything else goes to the general archive reader. Both routes rank members the same way,
 * FILE_ID.DIZ above DESC.SDI, and both report through an ArchiveDescription whose text is filled
 * only when its kind is Found. Splitting into lines and wording the notice are separate steps that
 * work on that result.
 */
#include "editor/archive_description.h"

#include "platform/text_basics.h"

#include <algorithm>
#include <cstdio>

#include "viewers/arc_decode.h"
#include "viewers/arc_directory.h"
#include "viewers/archive_listing.h"
#include "viewers/archive_reader.h"
#include "viewers/arj_decode.h"
#include "viewers/arj_directory.h"
#include "viewers/byte_source.h"
#include "viewers/header_walk.h"
#include "viewers/zoo_directory.h"

namespace {

// 2 for FILE_ID.DIZ, 1 for DESC.SDI, 0 for other members. Only members at
// the top of the archive count: a description deeper down belongs to
// something else.
int MemberRank(const std::string& path) {
    // The comparison is made in upper case and after leading "./" parts are dropped, so
    // "./file_id.diz" ranks 2 while "docs/FILE_ID.DIZ" keeps its directory and ranks 0.
    std::string name = Upper(path);
    while (name.size() > 2 && name.compare(0, 2, "./") == 0)
        name.erase(0, 2);
    if (name == "FILE_ID.DIZ") return 2;
    if (name == "DESC.SDI") return 1;
    return 0;
}

// Reads the current member's data, at most the limit.
DescriptionKind ReadMember(ArchiveReader* r, const ArchiveEntryInfo& info, std::string& text) {
    if (info.encrypted) return DescriptionKind::Encrypted;
    // A declared size over the limit is refused before any data is read. When the size is unknown,
    // the limit passed to ReadArchiveMemberData has to catch it.
    if (info.sizeKnown && info.size > static_cast<int64_t>(DescriptionLimit))
        return DescriptionKind::TooLarge;
    switch (ReadArchiveMemberData(r, text, DescriptionLimit)) {
    case ArchiveData::Read:
        return DescriptionKind::Found;
    case ArchiveData::TooLarge:
        // Bytes read before the failure are dropped, so text never accompanies a kind other than
        // Found.
        text.clear();
        return DescriptionKind::TooLarge;
    case ArchiveData::Encrypted:
        text.clear();
        return DescriptionKind::Encrypted;
    case ArchiveData::Damaged:
        break;
    }
    text.clear();
    return DescriptionKind::Damaged;
}

// Walks the members until FILE_ID.DIZ; a DESC.SDI met first is read and
// kept in case none follows.
ArchiveDescription Walk(ArchiveReader* r) {
    ArchiveDescription best;
    best.kind = DescriptionKind::None;
    int bestRank = 0;
    ArchiveEntryInfo info;
    for (;;) {
        const ArchiveNext next = NextArchiveMember(r, info);
        if (next == ArchiveNext::End) break;
        if (next != ArchiveNext::Member) {
            // A walk that breaks off reports its error only when no description member was met; a
            // DESC.SDI already taken stays the answer.
            if (bestRank == 0)
                best.kind = next == ArchiveNext::Encrypted ? DescriptionKind::Encrypted
                                                           : DescriptionKind::Damaged;
            break;
        }
        const int rank = MemberRank(info.path);
        // Rank 0 never exceeds bestRank, so this one test passes over ordinary members and also a
        // second DESC.SDI: the first of two equals wins.
        if (rank <= bestRank || !info.regular) continue;
        ArchiveDescription d;
        d.member = info.path;
        d.kind = ReadMember(r, info, d.text);
        best = std::move(d);
        // The rank is recorded even when the member could not be read. An encrypted DESC.SDI can
        // still be replaced by a later FILE_ID.DIZ, but an unreadable FILE_ID.DIZ ends the search
        // with its own error and no fallback to DESC.SDI.
        bestRank = rank;
        if (rank == 2) break;
    }
    return best;
}

// ---- ARJ, ARC and ZOO: our own walks and decoders ----

// An upload read through the handle its caller opened.
class HandleSource : public ByteSource {
  public:
    explicit HandleSource(int handle) : handle_(handle) {
        long long length = 0;
        // If the length cannot be had it stays 0, and Read then refuses every request for data.
        if (DosLength(handle, length) == DosOk) length_ = static_cast<uint64_t>(length);
    }
    uint64_t Length() const override { return length_; }
    bool Read(uint64_t offset, void* out, std::size_t count) override {
        // The count is compared with what remains after the offset, because offset + count could
        // wrap around.
        if (offset > length_ || count > length_ - offset) return false;
        std::size_t got = 0;
        // Each read seeks first, so it does not depend on where the handle stood, but it does move
        // the handle's position. A short read counts as a failure.
        return DosSeek(handle_, static_cast<long long>(offset)) == DosOk &&
               DosRead(handle_, out, count, got) == DosOk && got == count;
    }

  private:
    int handle_;
    uint64_t length_ = 0;
};

// The kind of an archive that our walks read, by its first bytes; Other
// for the rest.
ArchiveKind EraKindOf(ByteSource& source) {
    unsigned char head[32];
    // A file shorter than 32 bytes is judged by the bytes it has; an empty or unreadable one is
    // left to the general reader as Other.
    const std::size_t have = static_cast<std::size_t>(std::min<uint64_t>(sizeof head, source.Length()));
    if (have == 0 || !source.Read(0, head, have)) return ArchiveKind::Other;
    const ArchiveKind kind = ArchiveKindOfBytes(head, have);
    return kind == ArchiveKind::Arj || kind == ArchiveKind::Arc || kind == ArchiveKind::Zoo
               ? kind
               : ArchiveKind::Other;
}

// A member's data decoded whole, at most the limit. ZOO members are read
// when stored; ZOO's LZW and LZH, and the ARC methods not decoded here,
// are damaged for this purpose (the member cannot be read).
DescriptionKind DecodeEraMember(ArchiveKind kind, ByteSource& source, const WalkedMember& m,
                                std::string& text) {
    if (m.encrypted) return DescriptionKind::Encrypted;
    if (m.size > DescriptionLimit) return DescriptionKind::TooLarge;
    // Packed data larger than twice the limit is no small member's.
    if (m.packedSize > 2 * DescriptionLimit + 1024) return DescriptionKind::Damaged;
    // The checks above bound this allocation to 132096 bytes (2 * 65536 + 1024), whatever packed
    // size the archive declares.
    std::string packed(static_cast<std::size_t>(m.packedSize), '\0');
    if (!packed.empty() && !source.Read(m.dataOffset, packed.data(), packed.size()))
        return DescriptionKind::Damaged;
    const auto* bytes = reinterpret_cast<const unsigned char*>(packed.data());
    if (kind == ArchiveKind::Arj) {
        const ArjDecodeResult r = DecodeArjMember(m.methodCode, bytes, packed.size(), m.size, m.crc,
                                                  text, DescriptionLimit);
        if (r == ArjDecodeResult::Ok) return DescriptionKind::Found;
        return r == ArjDecodeResult::TooLarge ? DescriptionKind::TooLarge : DescriptionKind::Damaged;
    }
    if (kind == ArchiveKind::Arc) {
        const ArcDecodeResult r =
            DecodeArcMember(m.methodCode, bytes, packed.size(), m.size,
                            static_cast<uint16_t>(m.crc), text, DescriptionLimit);
        if (r == ArcDecodeResult::Ok) return DescriptionKind::Found;
        return r == ArcDecodeResult::TooLarge ? DescriptionKind::TooLarge : DescriptionKind::Damaged;
    }
    // What remains is ZOO. Only a stored member (method 0) passes, and only when its packed and
    // declared sizes agree and its CRC-16 matches, since the bytes are then handed over as they
    // are.
    if (m.methodCode != 0 || packed.size() != m.size ||
        ArcCrc16(bytes, packed.size()) != static_cast<uint16_t>(m.crc))
        return DescriptionKind::Damaged;
    text = std::move(packed);
    return DescriptionKind::Found;
}

// The description of an ARJ, ARC or ZOO archive: FILE_ID.DIZ, else DESC.SDI,
// among the members the walk read.
ArchiveDescription EraDescription(ArchiveKind kind, ByteSource& source) {
    const WalkedDirectory d = kind == ArchiveKind::Arj   ? WalkArjDirectory(source)
                              : kind == ArchiveKind::Arc ? WalkArcDirectory(source)
                                                         : WalkZooDirectory(source);
    ArchiveDescription best;
    // This is the answer if no description member turns up. An empty directory is Damaged when the
    // walk stopped on an error and NotArchive when the format was not recognised; once at least
    // one member was listed, the kind starts as None even if the walk stopped early.
    best.kind = d.members.empty() && d.stop != WalkStop::None && d.stop != WalkStop::NotArchive
                    ? DescriptionKind::Damaged
                : d.members.empty() && d.stop == WalkStop::NotArchive ? DescriptionKind::NotArchive
                                                                      : DescriptionKind::None;
    int bestRank = 0;
    for (const WalkedMember& m : d.members) {
        const int rank = MemberRank(m.name);
        if (rank <= bestRank || m.directory) continue;
        best.member = m.name;
        best.text.clear();
        best.kind = DecodeEraMember(kind, source, m, best.text);
        // A decoder may have written part of the member before it failed.
        if (best.kind != DescriptionKind::Found) best.text.clear();
        bestRank = rank;
        if (rank == 2) break;
    }
    return best;
}

// Maps the outcome of opening to a description kind and closes the reader on every path, so the
// caller must not use `opened.reader` afterwards. Walk has to finish before the close, as it reads
// through that reader. NotArchive needs no assignment because it is the default kind.
ArchiveDescription Described(const ArchiveOpenResult& opened) {
    ArchiveDescription d;
    switch (opened.status) {
    case ArchiveOpenStatus::Ok:
        d = Walk(opened.reader);
        break;
    case ArchiveOpenStatus::Missing:
        d.kind = DescriptionKind::Missing;
        break;
    case ArchiveOpenStatus::NotRegular:
        d.kind = DescriptionKind::NotRegular;
        break;
    case ArchiveOpenStatus::CannotRead:
    case ArchiveOpenStatus::Damaged:
        d.kind = DescriptionKind::Damaged;
        break;
    case ArchiveOpenStatus::Encrypted:
        d.kind = DescriptionKind::Encrypted;
        break;
    case ArchiveOpenStatus::DirectoryTooLarge:
        d.kind = DescriptionKind::DirectoryTooLarge;
        break;
    case ArchiveOpenStatus::NotArchive:
        break;
    }
    CloseArchive(opened.reader);
    return d;
}

// The length of the escape sequence that starts at text[i] (an ESC): a CSI
// to its final byte, a string command (OSC, DCS, SOS, PM, APC) to its BEL
// or ST, any other to the byte after the ESC and its intermediates. A
// sequence cut off by the end of the text runs to the end.
size_t EscapeLength(std::string_view text, size_t i) {
    // The result is at least 1, the ESC itself, so the caller moves forward on every call. For ESC
    // "[1;31m" it is 7.
    size_t k = i + 1;
    if (k >= text.size()) return 1;
    const unsigned char kind = static_cast<unsigned char>(text[k]);
    if (kind == '[') {
        for (++k; k < text.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(text[k]);
            if (c >= 0x40 && c <= 0x7E) return k + 1 - i;
            // The offending byte is left out of the length, so a CR or LF inside a broken CSI
            // still ends its line.
            if (c < 0x20 || c > 0x3F) return k - i; // not part of a CSI: it ends there
        }
        return k - i;
    }
    if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
        // Line breaks inside a string command are swallowed with it, and without a terminator the
        // rest of the text goes too.
        for (++k; k < text.size(); ++k) {
            if (text[k] == '\a') return k + 1 - i;
            if (text[k] == '\x1B' && k + 1 < text.size() && text[k + 1] == '\\') return k + 2 - i;
        }
        return k - i;
    }
    // Intermediates are the bytes 0x20 to 0x2F: ESC "(B" has one, then its final byte, and gives
    // 3. If a control code follows instead of a final byte, it is kept for the caller.
    while (k < text.size() && static_cast<unsigned char>(text[k]) >= 0x20 &&
           static_cast<unsigned char>(text[k]) <= 0x2F)
        ++k;
    if (k < text.size() && static_cast<unsigned char>(text[k]) >= 0x30 &&
        static_cast<unsigned char>(text[k]) <= 0x7E)
        ++k;
    return k - i;
}

} // namespace

ArchiveDescription ReadUploadDescription(const std::string& dosName) {
    int handle = 0;
    DosFileKind kind = DosFileKind::Missing;
    const int err = DosOpenUntrusted(dosName, DosOpenMode::Read, handle, kind);
    if (err) {
        ArchiveDescription d;
        // The file kind is tested before the error code, so a directory or link at the name is
        // reported as NotRegular rather than as damage.
        d.kind = kind != DosFileKind::Missing && kind != DosFileKind::Regular
                     ? DescriptionKind::NotRegular
                 : err == DosErrFileNotFound ? DescriptionKind::Missing
                                             : DescriptionKind::Damaged;
        return d;
    }
    ArchiveDescription d = ReadUploadDescription(handle);
    // The overload taking a handle leaves it open, so it is closed here, where it was opened.
    DosClose(handle);
    return d;
}

ArchiveDescription ReadUploadDescription(int handle) {
    HandleSource source(handle);
    const ArchiveKind kind = EraKindOf(source);
    if (kind != ArchiveKind::Other) return EraDescription(kind, source);
    return Described(OpenArchiveHandle(handle, DirectoryLimit));
}

ArchiveDescription ReadArchiveDescription(const void* data, size_t size) {
    // Null data becomes an empty source, which EraKindOf reports as Other without reading.
    MemoryByteSource source(data ? data : "", data ? size : 0);
    const ArchiveKind kind = EraKindOf(source);
    if (kind != ArchiveKind::Other) return EraDescription(kind, source);
    return Described(OpenArchiveBytes(data, size, DirectoryLimit));
}

std::vector<std::string> DescriptionLines(std::string_view text, size_t most) {
    std::vector<std::string> lines;
    std::string line;
    // Ends the current line: it is trimmed and stored unless it is blank or the limit is reached,
    // and the buffer is emptied either way for the next one.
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
        if (c == 0x1B) {
            // One less than the length, because the loop's own ++i steps over the last byte of the
            // sequence.
            i += EscapeLength(text, i) - 1;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            finish();
        } else {
            // Bytes from 0x80 up pass unchanged as CP437 characters; `c` is unsigned so that they
            // do not test as below 0x20.
            line += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
        }
    }
    // Stores a last line that had no line end, including one cut off by Ctrl-Z.
    finish();
    return lines;
}

std::string DescriptionNotice(const ArchiveDescription& d) {
    switch (d.kind) {
    case DescriptionKind::TooLarge:
        // TooLarge is set only for a member, so its name is present. Encrypted and Damaged can
        // also concern the whole archive, and then the member is empty.
        return d.member + " larger than 64 KiB, passed over";
    case DescriptionKind::Encrypted:
        return (d.member.empty() ? std::string("archive") : d.member) + " encrypted, passed over";
    case DescriptionKind::Damaged:
        return (d.member.empty() ? std::string("archive") : d.member) + " damaged, passed over";
    case DescriptionKind::NotRegular:
        return "not a regular file, passed over";
    case DescriptionKind::DirectoryTooLarge:
        // The shift turns bytes into MiB: 2097152 gives 2.
        return "archive directory larger than " + std::to_string(DirectoryLimit >> 20) +
               " MiB, passed over";
    default:
        return "";
    }
}
