// Reading an archive at byte offsets through a window of the file, so that
// walking many small headers costs few reads, and little-endian field reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZipReader {
  public:
    ZipReader() = default;
    ~ZipReader() { Close(); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive for reading only; false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    uint64_t Length() const { return length_; }
    // Copies count bytes from offset; false when the file holds fewer bytes
    // there or a read fails. Nothing outside the file is ever read.
    bool Read(uint64_t offset, void* out, std::size_t count);

  private:
    bool Fill(uint64_t offset);

    int handle_ = 0;
    uint64_t length_ = 0;
    std::vector<unsigned char> window_;
    uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
};

inline uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(Le16(p)) | static_cast<uint32_t>(Le16(p + 2)) << 16;
}
inline uint64_t Le64(const unsigned char* p) {
    return static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4)) << 32;
}
