// Text lines of the file services: ReadLine, the one reader of lines, with
// its read-ahead; the two ways the tools read a file line by line through
// it (line_reading.h); and CountLines, which counts lines as ReadLine reads
// them. A line ends at CR LF, LF or a lone CR.

#include "console/file_services.h"
#include "console/file_services_internal.h"
#include "console/line_reading.h"

#include "platform/dos_fs.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace file_services_internal;

namespace {

constexpr char CR = '\r';

constexpr char LF = '\n';

constexpr char CtrlZ = 26;

// ReadLine reads ahead: a piece of the file, at least ReadAheadBytes long,
// is kept per handle and lines are served from it, so that a line costs no
// system call. A handle's piece is dropped when it seeks, writes or closes;
// ReadLine moves the handle's position exactly as a read of the line would.
constexpr std::size_t ReadAheadBytes = 256 * 1024;

struct ReadAhead {
    long long start = 0; // file position of bytes[0]
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, room = 0;
    bool atEnd = false;            // the bytes reach the end of the file
    uint64_t device = 0, file = 0; // the file they came from
    long long textAt = -1;         // a position known to hold a byte that is not a LF
    std::size_t lineLength = 0;    // of the line served last from the piece
};

std::unordered_map<int, ReadAhead> g_readAhead;

// The piece last used, so that a run of lines from one file finds it at once.
int g_lastReadHandle = 0;

ReadAhead* g_lastRead = nullptr;

ReadAhead& PieceOf(int handle) {
    if (handle != g_lastReadHandle || !g_lastRead) {
        g_lastRead = &g_readAhead[handle];
        g_lastReadHandle = handle;
    }
    return *g_lastRead;
}

// The `count` bytes of the file from `position` (fewer at its end), from
// the handle's piece or from a new piece read there.
bool ReadAt(int handle, long long position, std::string_view& out, std::size_t count) {
    ReadAhead& ra = PieceOf(handle);
    const long long end = ra.start + static_cast<long long>(ra.size);
    const bool inside = position >= ra.start && position <= end;
    if (!inside || (end - position < static_cast<long long>(count) && !ra.atEnd)) {
        const std::size_t want = std::max(count, ReadAheadBytes);
        if (ra.room < want) {
            ra.bytes = std::make_unique_for_overwrite<char[]>(want);
            ra.room = want;
        }
        std::size_t got = 0;
        if (Failed(DosSeek(handle, position)) || Failed(DosRead(handle, ra.bytes.get(), want, got))) {
            DropReadAhead(handle);
            return false;
        }
        ra.size = got;
        ra.start = position;
        ra.atEnd = got < want;
        DosFileIdentity(handle, ra.device, ra.file);
    }
    out = std::string_view(ra.bytes.get(), ra.size).substr(static_cast<std::size_t>(position - ra.start), count);
    return true;
}

// The bytes LineEnd reads: `count` rounded up to whole steps of 32.
constexpr std::size_t ScanStep = 32;
constexpr std::size_t ScanBytes(std::size_t count) {
    return (count + ScanStep - 1) / ScanStep * ScanStep;
}

#if defined(__SSE2__)
// One bit for each of the 32 bytes at p that is a CR or a LF.
inline uint32_t LineEndBits(const char* p) {
    const __m128i cr = _mm_set1_epi8(CR), lf = _mm_set1_epi8(LF);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const auto lowBits = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(low, cr), _mm_cmpeq_epi8(low, lf))));
    const auto highBits = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(high, cr), _mm_cmpeq_epi8(high, lf))));
    return lowBits | highBits << 16;
}
#else
inline uint32_t LineEndBits(const char* p) {
    uint32_t bits = 0;
    for (unsigned k = 0; k < ScanStep; ++k)
        if (p[k] == CR || p[k] == LF) bits |= 1u << k;
    return bits;
}
#endif

// The first line end (CR or LF) among the first `count` bytes at p, or
// null. Like LineEndsAt it reads whole steps of 32 bytes, ScanBytes(count)
// from p, so the caller makes sure they are there. One pass, two SSE2
// vectors a step (every x86-64 has them): a listing's lines are short, and
// a call of memchr for each kind of line end costs more than the scan.
inline const char* LineEnd(const char* p, std::size_t count) {
    for (std::size_t i = 0; i < count; i += ScanStep) {
        if (const uint32_t bits = LineEndBits(p + i)) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(bits));
            return at < count ? p + at : nullptr;
        }
    }
    return nullptr;
}

// True when the first line end at p is at p[length]; reads
// ScanBytes(length + 1) bytes. The lines of a listing have one length, so
// ReadLine tries the length of the line before first: the test of the
// bytes then does not decide where the next line starts, and the lines of
// a run are looked at side by side rather than one after the other.
inline bool LineEndsAt(const char* p, std::size_t length) {
    uint32_t before = 0;
    std::size_t i = 0;
    for (; i + ScanStep <= length; i += ScanStep)
        before |= LineEndBits(p + i);
    const uint32_t last = LineEndBits(p + i);
    const auto at = static_cast<unsigned>(length - i);
    return (before | (last & ((1u << at) - 1))) == 0 && (last >> at & 1u) != 0;
}

// The position after the line end at `end` (file position `at`): a CR LF
// is one line end; a lone CR or LF ends the line by itself.
long long AfterLineEnd(long long at, char end, char following) {
    return at + (end == CR && following == LF ? 2 : 1);
}

// True when nothing but line feeds, and a Ctrl-Z ending the data, is left
// in the file from `position`: they end the file rather than make lines of
// their own, as CountLines counts them.
bool OnlyLineFeedsLeft(int handle, long long position) {
    ReadAhead& ra = PieceOf(handle);
    if (position < ra.textAt) return false;
    char buffer[4096];
    for (long long at = position;;) {
        std::size_t got = 0;
        if (DosSeek(handle, at) != DosOk || DosRead(handle, buffer, sizeof buffer, got) != DosOk) return false;
        for (std::size_t i = 0; i < got; ++i) {
            if (buffer[i] == LF) continue;
            if (buffer[i] == CtrlZ && i + 1 == got && got < sizeof buffer) return true;
            PieceOf(handle).textAt = at + static_cast<long long>(i);
            return false;
        }
        if (got < sizeof buffer) return true;
        at += static_cast<long long>(got);
    }
}

// The common case of ReadLine, from the piece last used: the line's end
// and the byte after it are there. The line is left in the piece, and the
// handle moved past its line end. False when the general way must serve.
inline bool LineAt(int handle, long long start, std::size_t width, std::string_view& line,
                   long long& after) {
    if (handle != g_lastReadHandle || !g_lastRead) return false;
    ReadAhead& ra = *g_lastRead;
    if (start < ra.start || static_cast<std::size_t>(start - ra.start) + ScanBytes(width + 2) > ra.size)
        return false;
    const char* p = ra.bytes.get() + (start - ra.start);
    std::size_t length = ra.lineLength;
    if (length > width || !LineEndsAt(p, length)) {
        const char* end = LineEnd(p, width + 1);
        if (!end) return false;
        length = static_cast<std::size_t>(end - p);
        ra.lineLength = length;
    }
    if (length == 0 && *p == LF) return false; // an empty line may be the file's last LFs
    line = std::string_view(p, length);
    after = AfterLineEnd(start + static_cast<long long>(length), p[length], p[length + 1]);
    return true;
}

inline bool LineInPiece(int handle, long long start, std::size_t width, std::string_view& line) {
    long long after = 0;
    if (!LineAt(handle, start, width, line, after)) return false;
    // The handle was just told its position, so the seek cannot fail.
    DosSeek(handle, after);
    return true;
}

bool LineInPiece(int handle, long long start, std::size_t width, std::string& line) {
    std::string_view view;
    if (!LineInPiece(handle, start, width, view)) return false;
    line.assign(view);
    return true;
}

} // namespace

namespace file_services_internal {

void DropReadAhead(int handle) {
    if (handle == g_lastReadHandle) g_lastRead = nullptr;
    g_readAhead.erase(handle);
}

// Before a write through `handle`: the pieces of every handle on the same
// file go, so that no reader serves bytes the write replaces.
void DropReadAheadOfFile(int handle) {
    DropReadAhead(handle);
    if (g_readAhead.empty()) return;
    uint64_t device = 0, file = 0;
    if (DosFileIdentity(handle, device, file) != DosOk) return;
    for (auto it = g_readAhead.begin(); it != g_readAhead.end();) {
        if (it->second.device == device && it->second.file == file) {
            if (it->first == g_lastReadHandle) g_lastRead = nullptr;
            it = g_readAhead.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace file_services_internal

long long CountLines(const std::string& name, int bufferSize) {
    Begin();
    if (bufferSize < 256) {
        Failed(DosErrBufferTooSmall);
        return -1;
    }
    int handle = -1;
    if (Failed(DosOpen(name, DosOpenMode::Read, handle))) return -1;
    // Pieces of any size give the same count; a huge buffer is not allocated.
    std::string buffer(static_cast<std::size_t>(std::min(bufferSize, 1 << 20)), '\0');
    long long crs = 0;
    long long loneLfs = 0; // LFs not right after a CR: each ends a line by itself
    long long tailLfs = 0; // of them, those after the last byte that is not a LF
    int lastNotLf = -1;    // the last byte that is not a LF, -1 before any
    char before = 0;       // the byte before the piece
    while (true) {
        std::size_t got = 0;
        if (Failed(DosRead(handle, buffer.data(), buffer.size(), got))) {
            DosClose(handle);
            return -1;
        }
        const char* data = buffer.data();
        crs += CountByte(data, got, CR);
        for (const char* lf = data; (lf = static_cast<const char*>(std::memchr(lf, LF, got - static_cast<std::size_t>(lf - data))));) {
            if ((lf == data ? before : lf[-1]) != CR) ++loneLfs;
            ++lf;
        }
        std::size_t i = got;
        while (i > 0 && data[i - 1] == LF) --i;
        const auto trailing = static_cast<long long>(got - i);
        if (i > 0) {
            lastNotLf = static_cast<unsigned char>(data[i - 1]);
            tailLfs = trailing - (lastNotLf == CR && trailing > 0 ? 1 : 0);
        } else if (got > 0) {
            tailLfs += trailing - (before == CR ? 1 : 0);
        }
        if (got > 0) before = data[got - 1];
        if (got < buffer.size()) break;
    }
    Failed(DosClose(handle));
    // LFs that only end the file (after the last line end) are no line.
    return crs + loneLfs - tailLfs + (lastNotLf >= 0 && lastNotLf != CR ? 1 : 0);
}

void ReadLine(int handle, int bufferWidth, std::string& line) {
    Begin();
    line.clear();
    if (bufferWidth < 1) {
        Failed(handle > 0 ? DosErrInvalidParameter : DosErrBadFileNumber);
        return;
    }
    long long start = 0;
    if (const int error = DosTell(handle, start)) {
        Failed(error);
        return;
    }
    const auto width = static_cast<std::size_t>(bufferWidth);
    if (LineInPiece(handle, start, width, line)) return;
    // One byte beyond the buffer tells a line of exactly its width from a
    // longer one. A huge buffer reads no more than the file still holds.
    std::size_t want = width + 1;
    long long length = 0;
    if (want > 65536 && DosLength(handle, length) == DosOk)
        want = static_cast<std::size_t>(std::clamp<long long>(length - start, 0, static_cast<long long>(want)));
    std::string_view data;
    if (!ReadAt(handle, start, data, want)) return;
    if (data.empty()) {
        Failed(DosErrInputPastEnd);
        return;
    }
    const std::size_t end = data.find_first_of("\r\n");
    if (end == 0 && data[0] == LF && OnlyLineFeedsLeft(handle, start)) {
        long long length = 0;
        if (!Failed(DosLength(handle, length))) Failed(DosSeek(handle, length));
        Failed(DosErrInputPastEnd);
        return;
    }
    if (end != std::string::npos && end <= width) {
        const char ending = data[end];
        line.assign(data.substr(0, end));
        const long long at = start + static_cast<long long>(end);
        std::string_view after;
        if (end + 1 < data.size()) after = data.substr(end + 1, 1);
        else if (ending == CR && !ReadAt(handle, at + 1, after, 1)) return;
        Failed(DosSeek(handle, AfterLineEnd(at, ending, after.empty() ? 0 : after[0])));
        return;
    }
    if (data.size() <= width) { // the last line, without CR
        Failed(DosSeek(handle, start + static_cast<long long>(data.size())));
        if (data.back() == CtrlZ) data.remove_suffix(1);
        // Line feeds after the last CR LF end the file rather than make a
        // line of their own, as CountLines counts them.
        if (data.find_first_not_of(LF) == std::string_view::npos) {
            Failed(DosErrInputPastEnd);
            return;
        }
        line.assign(data);
        return;
    }
    Failed(DosSeek(handle, start + static_cast<long long>(width)));
    Failed(DosErrBufferTooSmall);
    line.assign(data.substr(0, width));
}

std::string ReadLine(int handle, int bufferWidth) {
    std::string line;
    ReadLine(handle, bufferWidth, line);
    return line;
}

// ---- The tools' line readers ----

namespace {

// After the last piece of a line: true unless a read failed. The end of the
// file met after a line's first piece (a Ctrl-Z, line feeds) ends only it.
bool LineRead() {
    return !ErrorOccurred() || LastError() == DosErrInputPastEnd;
}

} // namespace

bool ReadLineCut(int handle, int width, std::string& line, std::string& rest) {
    // The common case, a whole line from the read-ahead, as ReadLine would
    // serve it but with fewer calls: a listing's lines come here a million
    // at a time.
    long long start = 0;
    if (width >= 1 && DosTell(handle, start) == DosOk &&
        LineInPiece(handle, start, static_cast<std::size_t>(width), line)) {
        Begin();
        return true;
    }
    ReadLine(handle, width, line);
    const int error = LastError();
    if (error == 0) return true;
    if (error == DosErrInputPastEnd) return false;
    while (LastError() == DosErrBufferTooSmall)
        ReadLine(handle, width, rest);
    return LineRead();
}

bool ReadLineView(int handle, int width, std::string_view& line, std::string& spill) {
    // The handle's position read and moved in place: one call into the
    // platform for the line, not two.
    long long* position = width >= 1 ? DosPositionOf(handle) : nullptr;
    if (position && LineAt(handle, *position, static_cast<std::size_t>(width), line, *position)) {
        Begin();
        return true;
    }
    // The rest of a line longer than the width is read and passed over.
    static std::string passedOver;
    const bool read = ReadLineCut(handle, width, spill, passedOver);
    line = spill;
    return read;
}

bool ReadWholeLine(int handle, int width, std::string& line, std::string& piece, std::size_t keep) {
    ReadLine(handle, width, line);
    if (LastError() == DosErrInputPastEnd) return false;
    if (line.size() > keep) line.resize(keep);
    while (LastError() == DosErrBufferTooSmall) {
        ReadLine(handle, width, piece);
        if (line.size() < keep) line.append(piece, 0, keep - line.size());
    }
    return LineRead();
}
