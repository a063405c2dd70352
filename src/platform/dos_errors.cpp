// The program's error numbers for the host's errno values.

#include "platform/dos_fs.h"
#include "platform/dos_fs_internal.h"

#include "platform/fault_seam.h"
#include "platform/text_basics.h"

#include <cerrno>

using namespace dos_internal;

namespace {

struct ErrnoEntry {
    int hostErrno;
    int number;
};

// Searched from the top, with each errno listed once. Several share a number, so the host's exact
// reason cannot be had back: ENOSPC, EDQUOT and EFBIG all become DosErrDiskFull.
constexpr ErrnoEntry kErrnoTable[] = {
    {ENOENT, DosErrFileNotFound},
    {ENOTDIR, DosErrPathNotFound},
    {ELOOP, DosErrPathNotFound},
    {ENAMETOOLONG, DosErrBadFileName},
    {EMFILE, DosErrTooManyHandles},
    {ENFILE, DosErrTooManyHandles},
    {EACCES, DosErrAccessDenied},
    {EPERM, DosErrAccessDenied},
    {EISDIR, DosErrAccessDenied},
    {EEXIST, DosErrFileExists},
    {ENOTEMPTY, DosErrAccessDenied},
    {EBADF, DosErrBadFileNumber},
    {EXDEV, DosErrRenameAcrossDisks},
    {ENOSPC, DosErrDiskFull},
    {EDQUOT, DosErrDiskFull},
    {EFBIG, DosErrDiskFull},
    {EROFS, DosErrWriteProtect},
    {EIO, DosErrDeviceIo},
    {ENXIO, DosErrDeviceUnavailable},
    {ENODEV, DosErrDeviceUnavailable},
    {ENOMEDIUM, DosErrNotReady},
    {EMEDIUMTYPE, DosErrMediaError},
    {EAGAIN, DosErrSharingConflict},
    {ETXTBSY, DosErrSharingConflict},
    {EDEADLK, DosErrLockingConflict},
    {ENOLCK, DosErrLockingConflict},
    {ENOMEM, DosErrOutOfMemory},
    {ENONET, DosErrNetworkNotInstalled},
    {ENETDOWN, DosErrNetworkNotInstalled},
    {EHOSTDOWN, DosErrNotReady},
    {ESTALE, DosErrNotReady},
};

} // namespace

namespace dos_internal {

// Reads errno as it stands, so call it straight after the failed call, before any clean-up that
// may overwrite it. DosListEntries, for one, takes the error first and closes the descriptor
// afterwards.
int LastHostError() { return DosErrorFromErrno(errno); }

} // namespace dos_internal

int DosErrorFromErrno(int hostErrno) {
    for (const ErrnoEntry& e : kErrnoTable)
        if (e.hostErrno == hostErrno) return e.number;
    // An errno outside the table ends here, and so does 0, which has no entry; ReadEntry therefore
    // tests errno before it asks for a number.
    return DosErrUndefined;
}
