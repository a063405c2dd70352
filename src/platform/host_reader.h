// Reading a host file at byte positions, for a library that reads an
// archive through callbacks (the file services' DOS names are resolved by
// the caller first). The calls go through the fault seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Opens the host file for reading: a descriptor (>= 0), or -1 with `error`
// the host's errno.
int HostOpenForReading(const std::string& hostPath, int& error);
// The size of an open file; -1 when it cannot be told.
int64_t HostFileSize(int fd);
// Up to `count` bytes at `offset`: the number read, 0 at the end, -1 on an error.
long long HostReadAt(int fd, void* buffer, size_t count, int64_t offset);
void HostClose(int fd);
