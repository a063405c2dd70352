/*
 * Loads a file in pieces of up to 1 MiB into one growing buffer and records its lines as offsets
 * and lengths in that buffer. After each piece SplitTextLines resumes at the start of the
 * unfinished line, so a line spanning two pieces is scanned again and recorded once.
 */
#include "fms/text_lines.h"

#include <algorithm>

#include "console/file_services.h"

namespace {

constexpr char CR = '\r', LF = '\n', CtrlZ = 26;
constexpr long long ChunkBytes = 1 << 20;

void AddLine(std::vector<TextLineSpan>& spans, size_t start, size_t end) {
    spans.push_back({static_cast<int64_t>(start), static_cast<int32_t>(end - start)});
}

} // namespace

size_t SplitTextLines(std::string_view data, size_t from, bool complete,
                      std::vector<TextLineSpan>& spans) {
    size_t start = from;
    const size_t n = data.size();
    for (size_t k = from; k < n; ++k) {
        const char c = data[k];
        if (c != CR && c != LF) continue;
        // Recording the line now would make an LF that opens the next piece count as an extra,
        // empty line.
        if (c == CR && k + 1 == n && !complete) return start;
        AddLine(spans, start, k);
        if (c == CR && k + 1 < n && data[k + 1] == LF) ++k;
        start = k + 1;
    }
    if (!complete || start >= n) return start;
    size_t end = n;
    // For "ab", CR, LF, Ctrl-Z, end drops back to start (4), so no second line is added.
    if (data[end - 1] == CtrlZ) --end;
    if (end > start) AddLine(spans, start, end);
    return n;
}

bool ReadTextLines(int handle, TextLines& out, int64_t maxLines) {
    out.data.clear();
    out.spans.clear();
    const long long length = FileLength(handle);
    if (length < 0) return false;
    SeekFile(handle, 0);
    if (ErrorOccurred()) return false;
    size_t resume = 0;
    long long done = 0;
    while (done < length) {
        const long long piece = std::min(ChunkBytes, length - done);
        out.data.resize(static_cast<size_t>(done + piece));
        ReadBlock(handle, out.data.data() + done, static_cast<size_t>(piece));
        if (ErrorOccurred()) return false;
        done += piece;
        resume = SplitTextLines(out.data, resume, done == length, out.spans);
        // Tested once per piece, so spans can end up with far more than maxLines entries.
        if (maxLines >= 0 && static_cast<int64_t>(out.spans.size()) > maxLines) return true;
    }
    return true;
}
