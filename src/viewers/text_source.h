// The text viewer's data source: a file read through one 32 KiB buffer that
// is refilled in 16 KiB halves, so files of any length are shown with the
// same memory. Positions are byte offsets in the file, from 0.
//
// Reading forward past the buffer moves its upper half down and reads the
// next 16 KiB into the upper half; reading backward before it moves the
// lower half up and reads the preceding 16 KiB into the lower half. A short
// read marks the end of the file; a read error counts as the end too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr int TextBufferBytes = 32768;
constexpr int TextHalfBytes = TextBufferBytes / 2;

struct TextSource {
    int handle = 0;
    std::vector<char> buffer;   // TextBufferBytes
    long long bufferOffset = 0; // file offset of buffer[0], a multiple of TextHalfBytes
    int valid = 0;              // bytes of file data in the buffer
    bool endInBuffer = false;   // the file ends at bufferOffset + valid
    long long reads = 0;        // half or whole buffer reads so far (tests, benchmarks)
    // What the last searches found, so that a long line is scanned once and
    // not again on every key: the first LF at or after foundFrom is
    // foundForward, the last LF before foundBefore is foundBackward (-1:
    // none). -2 in foundFrom or foundBefore: nothing known yet.
    long long foundFrom = -2, foundForward = -1;
    long long foundBefore = -2, foundBackward = -1;
};

// Opens the file for reading only and reads its first 32 KiB; false (and
// nothing open) when it cannot be opened.
bool OpenTextSource(TextSource& s, const std::string& path);
void CloseTextSource(TextSource& s);
// Brings the start of the file back into the buffer (reads it again only
// when the buffer no longer starts there).
void RewindTextSource(TextSource& s);

// The byte at offset (0-255), or -1 at or past the end of the file.
int SourceByte(TextSource& s, long long offset);
// Brings `offset` into the buffer: the number of file bytes held from it
// to the buffer's end (0 at or past the end of the file). The bytes from
// `offset` up to at least 16 KiB before it stay in the buffer when it moves
// on by one half, so a scan can look back across the step.
long long SourceReach(TextSource& s, long long offset);
// The buffer's bytes from file offset `offset` (which SourceReach brought in).
inline const char* SourceData(const TextSource& s, long long offset) {
    return s.buffer.data() + (offset - s.bufferOffset);
}

// The offset of the first LF at or after `from`, or -1 when the file ends first.
long long SourceFindForward(TextSource& s, long long from);
// The offset of the last LF before `before`, or -1 when there is none.
long long SourceFindBackward(TextSource& s, long long before);
