// The description an uploader put into an archive: its FILE_ID.DIZ member
// (or DESC.SDI), read through the archive reader from ZIP, LZH, RAR, 7z,
// CAB, tar and the other archives it knows. Only that member is read; the
// others are passed by, so the memory stays the same whatever the count of
// members (a 7z whose header would unpack to more than DirectoryLimit is
// passed over before it is unpacked).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class DescriptionKind {
    NotArchive, // not an archive the reader knows
    Missing,    // no file by that name (the named form only)
    None,       // an archive without the member
    Found,
    TooLarge,          // the member is larger than the limit
    Encrypted,         // the member, or the archive's directory
    Damaged,           // the archive or the member cannot be read
    NotRegular,        // a link, directory, FIFO or device stands at the name
    DirectoryTooLarge, // a directory read whole before its members is over the limit
};

struct ArchiveDescription {
    DescriptionKind kind = DescriptionKind::NotArchive;
    std::string member; // the member's name as the archive holds it
    std::string text;   // its bytes (CP437), when Found
};

constexpr size_t DescriptionLimit = 64 * 1024;
constexpr size_t DirectoryLimit = 2u << 20;

// The member of the archive named by the DOS name `dosName` (a file of a
// directory uploaders can write: opened without following a link, without
// blocking, a regular file only).
ArchiveDescription ReadUploadDescription(const std::string& dosName);
// The same from an upload its caller opened that way (the handle stays
// open): the description comes from the very file whose size and date the
// caller took.
ArchiveDescription ReadUploadDescription(int handle);
// The same from an archive held in memory (tests, fuzzing).
ArchiveDescription ReadArchiveDescription(const void* data, size_t size);

// The lines of a description: split at CR LF, LF or a lone CR, ended by a
// Ctrl-Z, escape sequences removed whole (CSI with its parameters and final
// byte; OSC, DCS, APC, PM and SOS to their terminator; any other ESC with
// the byte after it), tabs, DEL and other control codes made blanks, leading and trailing
// blanks removed, blank lines dropped; at most `most` lines.
std::vector<std::string> DescriptionLines(std::string_view text, size_t most);

// The notice of a member or archive passed over ("FILE_ID.DIZ larger than 64 KiB"),
// empty for the other kinds.
std::string DescriptionNotice(const ArchiveDescription& d);
