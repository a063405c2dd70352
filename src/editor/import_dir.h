// Tools > Import Dir to FMSAdd: one entry per file of a disk directory,
// started from the file's name, size and date, each through the Add File
// form (Import mode) and placed in the loaded listing.
//
// The directory is one uploaders write, so the scan the menu item and the
// import command share takes nothing on trust: every entry is looked at
// without following it, links, FIFOs, devices, directories and names
// without a DOS form are passed over with what they are, and a file's size
// and date come from the file as it is opened (never through a link,
// never blocking), not from its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/file_services.h"
#include "console/program_end.h"
#include "platform/dos_fs.h"

// EntryBuffer slot 0 for a directory record (D the description length):
// a blank line of D + 38 characters with NAME.EXT in columns 1-12, the
// size from column 14, the date (blanks removed, a one-digit month given
// its "0") in columns 24-31, then CR LF.
std::string DirEntrySlot(const DirRecord& record, int D);
// The same from a file's name, size and date stamp.
std::string UploadSlot(const std::string& name, int64_t size, const DosDateTime& written, int D);

// The description and extended lines an upload's FILE_ID.DIZ gives at most.
constexpr size_t MostDescriptionLines = 6;
// EntryBuffer as the Add File form leaves it for an upload in Import mode:
// the entry of `slot` with category code `code`, the first description
// line in its description field and the next ones, five at most, as its
// extended lines (ExtLinesPending when there are any).
void FillUploadEntry(const std::string& slot, const std::string& code,
                     const std::vector<std::string>& description, int D);

// One entry of an upload directory as the scan found it.
struct Upload {
    std::string name;   // its DOS name; empty when it has none of its own
    std::string shown;  // the name told in a notice: the DOS name, else the host name made printable
    std::string passed; // why it is passed over ("is a link; passed over"); empty for a file to import
};
// The entries of the directory `dir` (a DOS path), in the order of its
// DOS names, those without one after them. 0 or the error number of
// reading the directory (76 when it is missing).
int ScanUploads(const std::string& dir, std::vector<Upload>& uploads);
// Whether a scan's error is that of a directory not found (told as an
// empty one) rather than of one that could not be read.
bool CannotLocate(int err);

// A file of the scan, opened for its entry.
struct OpenedUpload {
    int handle = -1;
    int64_t size = 0;
    DosDateTime written;
    DosFileId id;
};
// Opens `path` (the upload's DOS path) without following a link or
// blocking and takes its size and date from the open file. Empty when
// the file is to be imported (the caller closes it with CloseUpload);
// otherwise why it is passed over, the file closed: something other than
// a regular file now stands there, it cannot be read, or its size does not
// fit the size field ("123456789 bytes do not fit the size field").
std::string OpenUpload(const std::string& path, OpenedUpload& file);
// Empty while `path` still names the regular file that was opened,
// unchanged; else why the file is passed over (swapped or written while
// it was read).
std::string UploadUnchanged(const std::string& path, const OpenedUpload& file);
void CloseUpload(OpenedUpload& file);

// The command: rows 2-25 saved and restored around the import.
ProgramEnd ImportDirCommand();
