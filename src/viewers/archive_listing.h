// Layer 4 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses only
// fms, console and platform.
//
// The member directory of archives other than ZIP, read with libarchive:
// LZH/LHA, RAR 4 and 5, 7z, CAB, tar and its gzip, bzip2, xz (and other
// compressed) forms, ISO 9660, cpio, ar, xar. The archive is read through
// the file services, so DOS paths and drive mappings hold as for any file.
//
// Which kind an archive is goes by its first bytes, never by its extension:
// "PK" is a ZIP (the header walk of zip_directory reads it); ARJ (60 EA),
// ARC (1A and a method byte) and ZOO ("ZOO " and DC A7 C4 FD at 20) are
// named but not read; anything else is offered to libarchive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
};

enum ArchiveListResult : int {
    ArchiveListOk = 0,        // every member listed
    ArchiveNotRecognised = 1, // not an archive libarchive reads, or it cannot be opened
    ArchiveDamaged = 2,       // the directory ends in an error; members holds what came before
    ArchiveTooMany = 3,       // more members than the limit; members holds the first ones
};

// The most members listed: a small compressed archive may claim millions
// of empty members, and the listing's memory stays bounded (about 190 MiB).
constexpr std::size_t ArchiveMemberLimit = 4u << 20;

struct ArchiveListing {
    int result = ArchiveNotRecognised;
    std::string format; // short name for the frame's title: "LZH", "7Z", "TAR.GZ", ...
    std::vector<ArchiveMember> members;
};

// Lists the members of the archive at path (a DOS path), at most `limit`.
ArchiveListing ListArchive(const std::string& path, std::size_t limit = ArchiveMemberLimit);
// The same from bytes in memory (the fuzz target).
ArchiveListing ListArchiveBytes(const void* data, std::size_t size,
                                std::size_t limit = ArchiveMemberLimit);
