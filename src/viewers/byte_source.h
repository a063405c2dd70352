// A read-only run of bytes with a length and reads at offsets: what the
// header walkers of the older archive formats read from, so that a walk
// never needs the whole archive in memory and a test or a fuzz target can
// hand it bytes directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "viewers/zip_reader.h"

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Length() const = 0;
    // Copies count bytes from offset; false when the source holds fewer
    // bytes there or the read fails.
    virtual bool Read(uint64_t offset, void* out, std::size_t count) = 0;
};

// Bytes already in memory; the caller keeps them alive.
class MemoryByteSource : public ByteSource {
  public:
    MemoryByteSource(const void* data, std::size_t size)
        : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    uint64_t Length() const override { return size_; }
    bool Read(uint64_t offset, void* out, std::size_t count) override;

  private:
    const unsigned char* data_;
    std::size_t size_;
};

// A file read through the file services, a window at a time.
class FileByteSource : public ByteSource {
  public:
    // False when the file cannot be opened (the file services' error
    // number tells why).
    bool Open(const std::string& path) { return reader_.Open(path); }
    uint64_t Length() const override { return reader_.Length(); }
    bool Read(uint64_t offset, void* out, std::size_t count) override {
        return reader_.Read(offset, out, count);
    }

  private:
    ZipReader reader_;
};
