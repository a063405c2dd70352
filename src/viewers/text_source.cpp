#include "viewers/text_source.h"

#include <cstring>

#include "console/file_services.h"

namespace {

// Reads `count` bytes of the file at `offset` into the buffer at `at`;
// the number read (0 after a read error).
int ReadInto(TextSource& s, int at, long long offset, int count) {
    ++s.reads;
    SeekFile(s.handle, offset);
    if (ErrorOccurred()) return 0;
    return static_cast<int>(
        ReadBytes(s.handle, s.buffer.data() + at, static_cast<std::size_t>(count)));
}

// Fills the whole buffer from `offset` (a multiple of the half size).
void Load(TextSource& s, long long offset) {
    s.bufferOffset = offset;
    s.valid = ReadInto(s, 0, offset, TextBufferBytes);
    s.endInBuffer = s.valid < TextBufferBytes;
}

// Forward: the upper half moves down, the next 16 KiB come into the upper half.
void ShiftForward(TextSource& s) {
    std::memmove(s.buffer.data(), s.buffer.data() + TextHalfBytes, TextHalfBytes);
    s.bufferOffset += TextHalfBytes;
    const int got = ReadInto(s, TextHalfBytes, s.bufferOffset + TextHalfBytes, TextHalfBytes);
    s.valid = TextHalfBytes + got;
    s.endInBuffer = got < TextHalfBytes;
}

// Backward: the lower half moves up, the preceding 16 KiB come into the lower half.
void ShiftBackward(TextSource& s) {
    const int kept = s.valid < TextHalfBytes ? s.valid : TextHalfBytes;
    std::memmove(s.buffer.data() + TextHalfBytes, s.buffer.data(), static_cast<std::size_t>(kept));
    s.endInBuffer = s.endInBuffer && s.valid <= TextHalfBytes;
    s.bufferOffset -= TextHalfBytes;
    const int got = ReadInto(s, 0, s.bufferOffset, TextHalfBytes);
    if (got < TextHalfBytes) { // the file changed under the viewer: start again here
        Load(s, s.bufferOffset);
        return;
    }
    s.valid = TextHalfBytes + kept;
}

// Makes offset part of the buffer unless the file ends before it; false then.
bool Reach(TextSource& s, long long offset) {
    if (offset < 0) return false;
    while (offset >= s.bufferOffset + s.valid) {
        if (s.endInBuffer) return false;
        if (offset >= s.bufferOffset + TextBufferBytes + TextHalfBytes)
            Load(s, offset / TextHalfBytes * TextHalfBytes);
        else
            ShiftForward(s);
    }
    while (offset < s.bufferOffset) {
        if (offset < s.bufferOffset - TextHalfBytes)
            Load(s, offset / TextHalfBytes * TextHalfBytes);
        else
            ShiftBackward(s);
    }
    return offset < s.bufferOffset + s.valid;
}

} // namespace

bool OpenTextSource(TextSource& s, const std::string& path) {
    s = TextSource{};
    const int handle = OpenForReading(path);
    if (handle <= 0 || ErrorOccurred()) return false;
    s.handle = handle;
    s.buffer.assign(TextBufferBytes, '\0');
    Load(s, 0);
    return true;
}

void CloseTextSource(TextSource& s) {
    if (s.handle > 0) CloseFile(s.handle);
    s.handle = 0;
}

void RewindTextSource(TextSource& s) {
    if (s.bufferOffset != 0) Load(s, 0);
}

int SourceByte(TextSource& s, long long offset) {
    if (offset >= s.bufferOffset && offset < s.bufferOffset + s.valid)
        return static_cast<unsigned char>(
            s.buffer[static_cast<std::size_t>(offset - s.bufferOffset)]);
    if (!Reach(s, offset)) return -1;
    return static_cast<unsigned char>(s.buffer[static_cast<std::size_t>(offset - s.bufferOffset)]);
}

long long SourceFindForward(TextSource& s, long long from, char c) {
    for (long long at = from; Reach(s, at);) {
        const char* start = s.buffer.data() + (at - s.bufferOffset);
        const std::size_t left = static_cast<std::size_t>(s.bufferOffset + s.valid - at);
        if (const void* hit = std::memchr(start, c, left))
            return at + (static_cast<const char*>(hit) - start);
        at = s.bufferOffset + s.valid;
    }
    return -1;
}

long long SourceFindBackward(TextSource& s, long long before, char c) {
    for (long long at = before - 1; at >= 0 && Reach(s, at);) {
        const char* base = s.buffer.data();
        for (long long i = at - s.bufferOffset; i >= 0; --i)
            if (base[i] == c) return s.bufferOffset + i;
        at = s.bufferOffset - 1;
    }
    return -1;
}
