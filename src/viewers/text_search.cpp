#include "viewers/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// How many buffer steps pass between two questions to `stop`.
constexpr int StepsBetweenStops = 32;

unsigned char Small(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// How common a byte is in text, roughly (higher: more common), so that the
// scan looks for the needle's least common byte and checks the rest only
// where that byte stands.
int Commonness(unsigned char c) {
    static const char* const byFrequency = " etaoinsrhldcumfpgwybvkxjqz";
    if (c == ' ') return 600; // more common than any letter in both its cases
    const unsigned char small = Small(c);
    for (int i = 0; byFrequency[i]; ++i)
        if (byFrequency[i] == static_cast<char>(small)) return (c == small ? 300 : 200) - i;
    if (c >= '0' && c <= '9') return 190;
    if (c == '.' || c == ',' || c == '-' || c == ':' || c == '/' || c == '\r') return 180;
    return c < 0x80 ? 100 : 50;
}

// The needle, and its least common byte (in both cases when case is
// ignored): candidates are found with memchr and then compared whole.
struct Matcher {
    std::string needle;
    bool fold;
    std::size_t rare = 0;        // index of that byte in the needle
    unsigned char rareA = 0, rareB = 0; // its two cases (the same byte twice without folding)

    explicit Matcher(const TextPattern& p) : needle(p.text), fold(p.ignoreCase) {
        if (fold)
            for (char& c : needle)
                c = static_cast<char>(Small(static_cast<unsigned char>(c)));
        int best = 1 << 30;
        for (std::size_t i = 0; i < needle.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(needle[i]);
            int score = Commonness(c);
            if (fold && Small(c) != c) score += Commonness(Small(c));
            if (fold && c >= 'a' && c <= 'z') score += Commonness(static_cast<unsigned char>(c - 32));
            if (score < best) {
                best = score;
                rare = i;
            }
        }
        if (!needle.empty()) {
            rareA = static_cast<unsigned char>(needle[rare]);
            rareB = rareA;
            if (fold && rareA >= 'a' && rareA <= 'z') rareB = static_cast<unsigned char>(rareA - 32);
        }
    }
    long long Size() const { return static_cast<long long>(needle.size()); }
    bool Equal(const char* at) const {
        if (!fold) return std::memcmp(at, needle.data(), needle.size()) == 0;
        for (std::size_t i = 0; i < needle.size(); ++i)
            if (Small(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(needle[i]))
                return false;
        return true;
    }
    // The first match in `hay` (n bytes), or -1.
    long long First(const char* hay, long long n) const {
        const long long m = Size();
        if (n < m) return -1;
        const char* low = hay + rare;                 // where the rare byte can stand
        const char* high = hay + (n - m) + rare + 1;  // ... up to here
        // The next place of each case at or after p; `high` when there is none.
        auto next = [high](const char* p, unsigned char c) {
            const void* at = std::memchr(p, c, static_cast<std::size_t>(high - p));
            return at ? static_cast<const char*>(at) : high;
        };
        const char* nextA = next(low, rareA);
        const char* nextB = rareB == rareA ? high : next(low, rareB);
        while (nextA < high || nextB < high) {
            const char* hit = std::min(nextA, nextB);
            if (Equal(hit - rare)) return (hit - rare) - hay;
            if (hit == nextA) nextA = next(hit + 1, rareA);
            else nextB = next(hit + 1, rareB);
        }
        return -1;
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
        if (held == 0) return r;
        if (held < m.Size()) { // too little left in the buffer: move it on
            if (s.endInBuffer || SourceByte(s, at + held) < 0) return r;
            held = SourceReach(s, at);
        }
        if (limit >= 0 && held > limit - at + m.Size() - 1) held = limit - at + m.Size() - 1;
        const char* data = SourceData(s, at);
        const long long hit = m.First(data, held);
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
        const char* hay = SourceData(s, lo);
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
