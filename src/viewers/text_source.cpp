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

long long SourceReach(TextSource& s, long long offset) {
    if (!Reach(s, offset)) return 0;
    return s.bufferOffset + s.valid - offset;
}

int SourceByte(TextSource& s, long long offset) {
    if (offset >= s.bufferOffset && offset < s.bufferOffset + s.valid)
        return static_cast<unsigned char>(
            s.buffer[static_cast<std::size_t>(offset - s.bufferOffset)]);
    if (!Reach(s, offset)) return -1;
    return static_cast<unsigned char>(s.buffer[static_cast<std::size_t>(offset - s.bufferOffset)]);
}

namespace {

constexpr char LF = '\n';
constexpr long long NoLimit = -1;

// The first LF in [from, limit) (limit NoLimit: up to the end of the file),
// or -1.
long long ScanForward(TextSource& s, long long from, long long limit) {
    for (long long at = from; (limit == NoLimit || at < limit) && Reach(s, at);) {
        const char* start = s.buffer.data() + (at - s.bufferOffset);
        long long end = s.bufferOffset + s.valid;
        if (limit != NoLimit && limit < end) end = limit;
        if (const void* hit = std::memchr(start, LF, static_cast<std::size_t>(end - at)))
            return at + (static_cast<const char*>(hit) - start);
        at = end;
    }
    return -1;
}

// The last LF in [limit, before), or -1.
long long ScanBackward(TextSource& s, long long before, long long limit) {
    for (long long at = before - 1; at >= limit && Reach(s, at);) {
        const char* base = s.buffer.data();
        const long long low = limit > s.bufferOffset ? limit - s.bufferOffset : 0;
        for (long long i = at - s.bufferOffset; i >= low; --i)
            if (base[i] == LF) return s.bufferOffset + i;
        at = s.bufferOffset - 1;
    }
    return -1;
}

} // namespace

long long SourceFindForward(TextSource& s, long long from) {
    const long long known = s.foundFrom, hit = s.foundForward;
    if (known >= 0 && from >= known && (hit < 0 || from <= hit)) return hit;
    if (known >= 0 && from < known) { // only the part before what is known
        const long long before = ScanForward(s, from, known);
        if (before >= 0) return before;
        s.foundFrom = from;
        return hit;
    }
    const long long found = ScanForward(s, from, NoLimit);
    s.foundFrom = from;
    s.foundForward = found;
    return found;
}

long long SourceFindBackward(TextSource& s, long long before) {
    const long long known = s.foundBefore, hit = s.foundBackward;
    if (known >= 0 && before <= known && before > hit) return hit;
    if (known >= 0 && before > known && known > hit) { // only the part after what is known
        const long long after = ScanBackward(s, before, known);
        if (after >= 0) return after;
        s.foundBefore = before;
        return hit;
    }
    const long long found = ScanBackward(s, before, 0);
    s.foundBefore = before;
    s.foundBackward = found;
    return found;
}
