// Tools > Import Dir to FMSAdd: one entry per file of a disk directory,
// started from the file's name, size and date, each through the Add File
// form (Import mode) and placed in the loaded listing.
#pragma once

#include <string>

#include "console/file_services.h"

// EntryBuffer slot 0 for a directory record (D the description length):
// a blank line of D + 38 characters with NAME.EXT in columns 1-12, the
// size from column 14, the date (blanks removed, a one-digit month given
// its "0") in columns 24-31, then CR LF.
std::string DirEntrySlot(const DirRecord& record, int D);

// The command: rows 2-25 saved and restored around the import.
void ImportDirCommand();
