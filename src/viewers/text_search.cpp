#include "viewers/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// How many buffer steps pass between two questions to `stop`.
constexpr int StepsBetweenStops = 32;

const std::array<unsigned char, 256>& Folding() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
        return t;
    }();
    return table;
}

// The pattern and, for a search without case, a scratch copy of the bytes
// searched with their capitals made small.
struct Matcher {
    std::string needle;
    bool fold;
    std::vector<char> scratch;

    explicit Matcher(const TextPattern& p) : needle(p.text), fold(p.ignoreCase) {
        if (fold)
            for (char& c : needle)
                c = static_cast<char>(Folding()[static_cast<unsigned char>(c)]);
    }
    long long Size() const { return static_cast<long long>(needle.size()); }
    // The bytes to search in place of `data`.
    const char* Prepare(const char* data, long long n) {
        if (!fold) return data;
        scratch.resize(static_cast<std::size_t>(n));
        const auto& t = Folding();
        for (long long i = 0; i < n; ++i)
            scratch[static_cast<std::size_t>(i)] =
                static_cast<char>(t[static_cast<unsigned char>(data[i])]);
        return scratch.data();
    }
    // The first match in `hay` (n bytes), or -1.
    long long First(const char* hay, long long n) const {
        if (n < Size()) return -1;
        const void* hit = memmem(hay, static_cast<std::size_t>(n), needle.data(), needle.size());
        return hit ? static_cast<const char*>(hit) - hay : -1;
    }
};

long long CountLineEnds(const char* data, long long n) {
    return std::count(data, data + n, '\n');
}

} // namespace

TextPattern MakePattern(const std::string& typed) {
    TextPattern p;
    p.text = typed;
    p.ignoreCase = std::none_of(typed.begin(), typed.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return p;
}

namespace {

// The first match that starts in [from, limit) (limit -1: to the end).
SearchResult Forward(TextSource& s, long long from, long long limit, const TextPattern& p,
                     const std::function<bool()>& stop) {
    Matcher m(p);
    SearchResult r;
    long long at = from < 0 ? 0 : from; // where the next match may start
    long long counted = at;             // LFs are counted up to here
    for (int step = 1;; ++step) {
        if (limit >= 0 && at >= limit) return r;
        long long held = SourceReach(s, at);
        if (held < m.Size()) return r;
        if (limit >= 0 && held > limit - at + m.Size() - 1) held = limit - at + m.Size() - 1;
        const char* data = SourceData(s, at);
        const long long hit = m.First(m.Prepare(data, held), held);
        if (hit >= 0) {
            // A match found in the overlap with the window before holds no
            // LF (the pattern has none), so nothing counted is taken back.
            if (at + hit > counted)
                r.lineEnds += CountLineEnds(SourceData(s, counted), at + hit - counted);
            r.end = SearchEnd::Found;
            r.offset = at + hit;
            return r;
        }
        const long long end = at + held;
        if (end > counted) r.lineEnds += CountLineEnds(SourceData(s, counted), end - counted);
        counted = std::max(counted, end);
        // A match may begin in the last Size() - 1 bytes and go on past
        // them: the next window starts there, the buffer moved on.
        if (SourceByte(s, end) < 0) return r;
        at = end - (m.Size() - 1);
        if (step % StepsBetweenStops == 0 && stop && stop()) {
            r.end = SearchEnd::Stopped;
            return r;
        }
    }
}

} // namespace

SearchResult SearchForward(TextSource& s, long long from, const TextPattern& p,
                           const std::function<bool()>& stop) {
    return Forward(s, from, -1, p, stop);
}

SearchResult SearchBackward(TextSource& s, long long before, const TextPattern& p,
                            const std::function<bool()>& stop) {
    Matcher m(p);
    SearchResult r;
    long long hi = before; // matches start before this
    for (int step = 1; hi > 0; ++step) {
        SourceReach(s, hi - 1);
        // Matches that start just before hi may run on past the buffer.
        if (s.bufferOffset + s.valid < hi + m.Size() - 1 && !s.endInBuffer)
            SourceReach(s, hi + m.Size() - 2);
        const long long lo = s.bufferOffset;
        const long long bufferEnd = s.bufferOffset + s.valid;
        const long long spanEnd = std::min(bufferEnd, hi + m.Size() - 1);
        const char* hay = m.Prepare(SourceData(s, lo), spanEnd - lo);
        long long last = -1;
        for (long long from = 0;;) {
            const long long hit = m.First(hay + from, spanEnd - lo - from);
            if (hit < 0 || lo + from + hit >= hi) break;
            last = from + hit;
            from = last + 1;
        }
        if (last >= 0) {
            r.lineEnds += CountLineEnds(SourceData(s, lo + last), hi - (lo + last));
            r.end = SearchEnd::Found;
            r.offset = lo + last;
            return r;
        }
        r.lineEnds += CountLineEnds(SourceData(s, lo), hi - lo);
        hi = lo;
        if (step % StepsBetweenStops == 0 && stop && stop()) {
            r.end = SearchEnd::Stopped;
            return r;
        }
    }
    r.lineEnds = 0;
    return r;
}

std::vector<MatchSpan> MatchesIn(TextSource& s, long long from, long long to,
                                 const TextPattern& p) {
    std::vector<MatchSpan> spans;
    if (p.text.empty()) return spans;
    const long long size = static_cast<long long>(p.text.size());
    for (long long at = from; at < to;) {
        const SearchResult r = Forward(s, at, to, p, nullptr);
        if (r.end != SearchEnd::Found || r.offset >= to) break;
        spans.push_back({r.offset, r.offset + size});
        at = r.offset + 1;
    }
    return spans;
}
