/*
 * Opens a host file, tells its size, reads at explicit offsets and closes it; the caller holds the
 * descriptor throughout.
 */
#include "platform/host_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/fault_seam.h"

int HostOpenForReading(const std::string& hostPath, int& error) {
    error = 0;
    int fd = hostcall::Open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error = errno;
    return fd < 0 ? -1 : fd;
}

int64_t HostFileSize(int fd) {
    struct stat st {};
    // Directories, pipes and devices also give -1.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

long long HostReadAt(int fd, void* buffer, size_t count, int64_t offset) {
    for (;;) {
        ssize_t n = hostcall::Pread(fd, buffer, count, static_cast<off_t>(offset));
        // Only an interrupted read is tried again; a short count goes back as it is.
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

void HostClose(int fd) { hostcall::Close(fd); }
