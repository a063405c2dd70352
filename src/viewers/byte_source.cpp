/*
 * Bounds reads from memory by subtraction, so that offset + count cannot wrap.
 */
#include "viewers/byte_source.h"

#include <cstring>

bool MemoryByteSource::Read(uint64_t offset, void* out, std::size_t count) {
    if (offset > size_ || count > size_ - offset) return false;
    if (count > 0) std::memcpy(out, data_ + offset, count);
    return true;
}
