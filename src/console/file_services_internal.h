// What the files of the file services share among themselves
// (file_services, file_search, file_lines, file_stamps, file_replace);
// nothing outside them includes it. The public interface is file_services.h.
#pragma once

#include "console/file_services.h"
#include "platform/dos_fs.h"

namespace file_services_internal {

// What the DOS layer tells of a file, as the file services report it.
FileIdentity FromDosId(const DosFileId& d);

// Starts an operation: the last error is cleared.
void Begin();
// Records err (0 keeps the cleared state); true when it is a failure.
bool Failed(int err);

// The read-ahead of ReadLine for a handle dropped: when it seeks or closes.
void DropReadAhead(int handle);
// Before a write through `handle`: the read-ahead of every handle on the
// same file goes, so that no reader serves bytes the write replaces.
void DropReadAheadOfFile(int handle);

} // namespace file_services_internal
