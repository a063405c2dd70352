// Layer 4 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses only
// platform.
//
// The one reader of archives through libarchive, for the archive viewer's
// listing and the import's FILE_ID.DIZ alike; no other module calls the
// library. It holds every choice made about it:
// - the formats: ZIP, LZH/LHA, RAR 4 and 5, 7z, CAB, tar, ISO 9660, cpio, ar
//   and xar (raw and text formats are left out, so a plain file is never
//   taken for an archive); a file that starts with a ZIP local header gets
//   the ZIP reader alone;
// - the decompression filters built into the library only: one that would
//   hand the data to an outside program (lrzip, lzop, grzip, or any that
//   lacks its library) is never enabled, so no upload starts a program;
// - the names: legacy headers are read as code page 437, Unicode ones
//   (7z, RAR 5, ZIP's UTF-8 flag) converted to it, so a member's path is
//   CP437 bytes whatever the locale (a character without a CP437 code
//   becomes "?");
// - the stamps: seconds since 1970 shown as the local time; a DOS stamp
//   (LZH levels 0 and 1, CAB) is taken from the header as stored, since the
//   library's trip through time_t moves a time in a spring-forward hour.
//
// - the zone: while a reader is open and TZ is not set, TZ names
//   /etc/localtime (the zone it stands for), so that the library's
//   conversions of DOS stamps do not look the file up again for each
//   member; it is unset when the last reader closes.
//
// The archive is opened by its DOS name through DosOpenUntrusted (never
// through a link, never blocking on a FIFO, a regular file only) and read
// through one data source over that handle: the library never opens a
// name itself. The same source serves bytes held in memory (fuzzing).
//
// A 7z archive keeps its whole directory in one header that the library
// unpacks before the first member: a small archive may hold a header of
// many MiB (a million empty members). Its unpacked size is read from the
// archive's own start header first and an archive whose header is over the
// caller's limit is refused before the library sees it. A xar's table of
// contents is read whole the same way; its sizes stand in the archive's
// first 28 bytes and are held to the same limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"

struct ArchiveReader; // one open archive

enum class ArchiveOpenStatus {
    Ok,
    Missing,           // no file by that name
    NotRegular,        // a link, directory, FIFO or device stands at the name
    CannotRead,        // the open or a read failed (`error` says why)
    NotArchive,        // no format the reader knows
    Encrypted,         // the directory itself is encrypted (a 7z with -mhe)
    DirectoryTooLarge, // a directory the library reads whole (7z, xar) is over the limit
    Damaged,           // a 7z whose start header cannot be read
};

struct ArchiveOpenResult {
    ArchiveOpenStatus status = ArchiveOpenStatus::NotArchive;
    ArchiveReader* reader = nullptr; // set when Ok; CloseArchive ends it
    int error = 0;                   // the file services' error number
    DosFileKind kind = DosFileKind::Missing;
    // The format ("7Z", "XAR") of an archive refused before the library
    // read it (Damaged, DirectoryTooLarge); "" otherwise.
    std::string format;
};

// No limit on the directory a format reads whole.
constexpr std::size_t NoDirectoryLimit = 0;

// Opens the archive named by the DOS name; `directoryLimit` bounds the
// bytes of a directory the library would unpack whole before the first
// member (NoDirectoryLimit: none).
ArchiveOpenResult OpenArchive(const std::string& dosName, std::size_t directoryLimit);
// The same over a handle its caller opened (as DosOpenUntrusted opens) and
// closes after CloseArchive: the archive is read from the file that was
// opened, whatever its name holds by now.
ArchiveOpenResult OpenArchiveHandle(int handle, std::size_t directoryLimit);
// The same over bytes in memory, which must outlive the reader.
ArchiveOpenResult OpenArchiveBytes(const void* data, std::size_t size, std::size_t directoryLimit);
void CloseArchive(ArchiveReader* reader);

// The member the reader stands at.
struct ArchiveEntryInfo {
    std::string path; // CP437
    bool regular = false;
    bool directory = false;
    bool encrypted = false;
    bool sizeKnown = false;
    int64_t size = 0;
    bool timeKnown = false;
    int64_t mtime = 0; // seconds since 1970
    // A stamp the format stores as DOS local date and time (LZH levels 0
    // and 1, CAB): its fields as stored, shown as they are in any time zone.
    bool dosStamp = false;
    uint16_t dosTime = 0, dosDate = 0;
};

enum class ArchiveNext { Member, End, Damaged, Encrypted };

// Moves to the next member (the first on the first call); the data of the
// one before is passed by unread.
ArchiveNext NextArchiveMember(ArchiveReader* reader, ArchiveEntryInfo& info);

enum class ArchiveData { Read, TooLarge, Damaged, Encrypted };
// The current member's bytes, at most `limit` (TooLarge beyond it).
ArchiveData ReadArchiveMemberData(ArchiveReader* reader, std::string& bytes, std::size_t limit);

// The format for a title: "LZH", "7Z", "TAR.GZ", ...; "" before the first
// header was read.
std::string ArchiveFormatTitle(ArchiveReader* reader);
// The current member's method as the format names it: the LHA method
// ("-lh5-"), the CAB folder's compression ("MSZIP"); "" where the format
// has none of its own (a tar's members are not compressed one by one:
// the filter around the whole stream is no member's method) or the
// library does not say.
std::string ArchiveMethodName(ArchiveReader* reader);

// The stamp as local time, "HH:MM:SS" and "MM-DD-YYYY"; false when it
// cannot be told.
bool ArchiveStampTexts(int64_t mtime, std::string& time, std::string& date);

// The path of a member as CP437 from UTF-8 (exposed for tests).
std::string Cp437FromUtf8(std::string_view utf8);

// The unpacked size of a 7z archive's header from its start header and,
// for a packed header, the sizes its streams record; false when the bytes
// are not a 7z start or its header cannot be read. `head` holds the
// archive's first bytes, `at(offset, count, out)` reads any others.
// (Exposed for tests and fuzzing.)
using ArchiveReadAt = bool (*)(void* context, uint64_t offset, void* out, std::size_t count);
bool SevenZipHeaderBytes(ArchiveReadAt at, void* context, uint64_t length, uint64_t& bytes);
