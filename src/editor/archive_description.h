// The description an uploader put into an archive: its FILE_ID.DIZ member
// (or DESC.SDI), read with libarchive from ZIP, LZH, RAR, 7z, CAB, ARJ and
// tar archives. Only that member is read; the others are passed by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class DescriptionKind {
    NotArchive, // not an archive libarchive knows
    Missing,    // no file by that name (the host path form only)
    None,       // an archive without the member
    Found,
    TooLarge,   // the member is larger than the limit
    Encrypted,
    Damaged,    // the archive or the member cannot be read
};

struct ArchiveDescription {
    DescriptionKind kind = DescriptionKind::NotArchive;
    std::string member; // the member's name as the archive holds it
    std::string text;   // its bytes (CP437), when Found
};

constexpr size_t DescriptionLimit = 64 * 1024;

// The member of the archive at the host path `hostPath`.
ArchiveDescription ReadArchiveDescription(const std::string& hostPath);
// The same from an archive held in memory (tests, fuzzing).
ArchiveDescription ReadArchiveDescription(const void* data, size_t size);

// The lines of a description: split at CR LF, LF or a lone CR, ended by a
// Ctrl-Z, tabs and other control codes made blanks, leading and trailing
// blanks removed, blank lines dropped; at most `most` lines.
std::vector<std::string> DescriptionLines(std::string_view text, size_t most);

// The notice of a member passed over ("FILE_ID.DIZ larger than 64 KiB"),
// empty for the other kinds.
std::string DescriptionNotice(const ArchiveDescription& d);
