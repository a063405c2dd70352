// The import command of the batch front: every file of a directory that
// the listing does not name yet becomes an entry, with its size and date
// from the disk and its description from the archive's FILE_ID.DIZ (or
// DESC.SDI), placed by InsertMode as the Add File form places an entry,
// and the listing is written through the write protocol with its backup.
// Nothing is asked: where the menu's import shows each entry in the form,
// the entry is taken as the form would fill it.
#pragma once

#include "console/tool_outcome.h"

// The directory is request.importDir (a DOS path); the listing CurFile;
// every entry added gets request.code as its category code and is listed
// in out.added. Findings: each upload passed over (a link, directory,
// FIFO or device, a name without a DOS form of its own, a size too large
// for the size field, a file swapped or written while it was read, an
// entry without a place) and each description member passed over (larger
// than 64 KiB, encrypted, damaged).
bool BatchImport(const ToolRequest& request, ToolOutcome& out);
