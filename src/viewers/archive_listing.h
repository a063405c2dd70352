// Layer 4 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses only
// fms, console and platform.
//
// The member directory of archives other than ZIP, read through the
// archive reader (libarchive):
// LZH/LHA, RAR 4 and 5, 7z, CAB, tar and its gzip, bzip2, xz (and other
// compressed) forms, ISO 9660, cpio, ar, xar. The archive is opened by its
// DOS name as a file someone else can write (no link followed, no blocking).
//
// Which kind an archive is goes by its first bytes, never by its extension:
// "PK" is a ZIP (the header walk of zip_directory reads it); ARJ (60 EA),
// ARC (1A and a method byte) and ZOO ("ZOO " and DC A7 C4 FD at 20) are
// named but not read; anything else is offered to libarchive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class ArchiveKind { Zip, Arj, Arc, Zoo, Other };

// The kind of the archive by its first bytes; Zip when it cannot be read
// (the ZIP path then reports it as before).
ArchiveKind ArchiveKindOf(const std::string& path);
ArchiveKind ArchiveKindOfBytes(const unsigned char* head, std::size_t length);
// "ARJ", "ARC", "ZOO"; "" for the others.
const char* ArchiveKindName(ArchiveKind kind);

// One listed member, its fields as the viewer shows them; blank where the
// format does not record them.
struct ArchiveMember {
    char name[12];    // the member's path cut or blank-padded to 12
    int64_t size = 0; // uncompressed size
    bool sizeKnown = false;
    char time[8];   // HH:MM:SS, local time
    char date[10];  // MM-DD-YYYY
    char method[8]; // the compression's name as the format calls it
    bool encrypted = false;
};

enum ArchiveListResult : int {
    ArchiveListOk = 0,        // every member listed
    ArchiveNotRecognised = 1, // not an archive the reader knows, or it cannot be opened
    ArchiveDamaged = 2,       // the directory ends in an error; the table holds what came before
    ArchiveTooMany = 3,       // more members than the limit; the table holds the first ones
    ArchiveEncrypted = 4,     // the directory itself is encrypted
    ArchiveDirectoryTooLarge = 5, // a 7z header or xar table of contents over
                                  // ArchiveViewerDirectoryLimit, not unpacked
};

// The most members listed: a small compressed archive may claim millions
// of empty members. The table then holds the first ones and the count
// goes on, so the viewer can say how many there are.
constexpr std::size_t ArchiveMemberLimit = std::size_t{1} << 20;
// The largest 7z header (or xar table of contents) the viewer lets the
// library unpack: a million members with short names (about 34 MiB of
// header, which the library holds in about 3.3 times that).
constexpr std::size_t ArchiveViewerDirectoryLimit = std::size_t{40} << 20;

// The listed members, compact: the fixed fields packed into rows kept in
// chunks (no copy of the whole table as it grows), the shown part of each
// name (12 bytes at most) in one arena, and each distinct method name once.
// About 24 bytes and the name a member.
class ArchiveTable {
  public:
    std::size_t Size() const { return count_; }
    // The member's fields as the viewer shows them.
    ArchiveMember At(std::size_t index) const;
    // `mtime` is seconds since 1970, or with `dosStamp` the DOS date word
    // times 65536 plus the time word, shown as stored.
    void Add(std::string_view path, bool sizeKnown, int64_t size, bool timeKnown, int64_t mtime,
             std::string_view method, bool encrypted = false, bool dosStamp = false);
    // The member's path as the table keeps it: whole up to 255 bytes while
    // the names kept stay within WholeNamesBudget, else cut at 12.
    std::string_view WholeName(std::size_t index) const;
    // The bytes the table holds (tests, benchmarks).
    std::size_t Bytes() const;
    static constexpr std::size_t WholeNamesBudget = std::size_t(8) << 20;

  private:
    struct Row {
        int64_t size;
        int64_t mtime;
        uint32_t nameAt;
        uint8_t nameLength;
        uint8_t method; // index into methods_
        uint8_t flags;
    };
    static constexpr std::size_t ChunkRows = 16384;
    std::vector<std::unique_ptr<Row[]>> chunks_;
    std::string names_;
    std::vector<std::string> methods_;
    std::size_t count_ = 0;
};

struct ArchiveListing {
    int result = ArchiveNotRecognised;
    std::string format;     // short name for the frame's title: "LZH", "7Z", "TAR.GZ", ...
    uint64_t count = 0;     // members met, the ones past the limit too
    uint64_t total = 0;     // the listed members' known sizes added up
    bool encrypted = false; // some listed member is encrypted
    ArchiveTable members;
};

// Lists the members of the archive at path (a DOS path), at most `limit`.
ArchiveListing ListArchive(const std::string& path, std::size_t limit = ArchiveMemberLimit);
// The same from bytes in memory (the fuzz target).
ArchiveListing ListArchiveBytes(const void* data, std::size_t size,
                                std::size_t limit = ArchiveMemberLimit);
