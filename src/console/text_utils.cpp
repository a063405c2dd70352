/*
 * Sorts and searches blocks of fixed-length records and supplies small parsing and counting
 * helpers for byte strings. A sort works in two stages: the key bytes decide the order of an array
 * of record numbers, and only then are the records themselves moved. A record search folds the
 * pattern first, then slides over the whole block as one run of bytes and rejects hits that cross
 * from one record into the next. No state is kept between calls; the checks on arguments sit in
 * the public functions, and the helpers in the unnamed namespace rely on them.
 */
#include "console/text_utils.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Byte = unsigned char;

// A non-negative type is itself the length of a text key. The -1 for an unknown negative type
// makes SortRecords refuse the sort.
int KeyWidth(int keyType) {
    switch (keyType) {
    case KeyInt16: return 2;
    case KeyInt32: return 4;
    case KeyFloat32: return 4;
    case KeyFloat64: return 8;
    default: return keyType >= 0 ? keyType : -1;
    }
}

// Starts at the highest byte, so the bytes 34 12 (hex) give 0x1234 whatever the byte order of the
// machine.
uint64_t LoadLittleEndian(const Byte* p, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// A numeric key as a value that orders the way the key type does: NaN
// floats get their own rank above every number so the order stays total.
struct NumericKey {
    int rank = 0; // 0 for numbers, 1 for NaN
    double value = 0;
    long long index = 0;
};

// Both integer types fit a double exactly, so one comparison serves all four key types. The
// default branch reads 8 bytes as a double; SortRecords has turned unknown types away before this
// point.
NumericKey ReadNumericKey(const Byte* p, int keyType) {
    NumericKey k;
    uint64_t raw = LoadLittleEndian(p, KeyWidth(keyType));
    switch (keyType) {
    case KeyInt16: k.value = static_cast<int16_t>(raw); break;
    case KeyInt32: k.value = static_cast<int32_t>(raw); break;
    case KeyFloat32: {
        uint32_t bits = static_cast<uint32_t>(raw);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        k.value = f;
        break;
    }
    default: {
        double d;
        std::memcpy(&d, &raw, sizeof d);
        k.value = d;
        break;
    }
    }
    // A NaN compares false with everything, which would break the ordering std::sort requires.
    // With the value set to 0, all NaN keys are equal to each other and only the rank places them.
    if (std::isnan(k.value)) {
        k.rank = 1;
        k.value = 0;
    }
    return k;
}

// Moves the records so that position i receives the record that stood at
// order[i]: one pass over the cycles of the permutation with one spare record.
void ApplyOrder(Byte* base, std::vector<long long>& order, int recordSize) {
    std::vector<Byte> spare(static_cast<std::size_t>(recordSize));
    const auto n = static_cast<long long>(order.size());
    const auto size = static_cast<std::size_t>(recordSize);
    for (long long start = 0; start < n; ++start) {
        // Skips a record already in place, including those an earlier cycle has settled; moving
        // them again would undo the work.
        if (order[start] == start) continue;
        std::memcpy(spare.data(), base + start * size, size);
        long long j = start;
        while (order[j] != start) {
            long long from = order[j];
            std::memcpy(base + j * size, base + from * size, size);
            order[j] = j;
            j = from;
        }
        std::memcpy(base + j * size, spare.data(), size);
        order[j] = j;
    }
}

std::vector<long long> TextKeyOrder(const Byte* base, long long count, bool descending,
                                    int recordSize, int keyOffset, int keyLength) {
    std::vector<long long> order(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i) order[i] = i;
    const auto size = static_cast<std::size_t>(recordSize);
    const auto len = static_cast<std::size_t>(keyLength);
    auto key = [&](long long i) { return base + i * size + keyOffset; };
    // Descending swaps the operands instead of negating the result, so equal keys still answer
    // false both ways, as std::sort requires.
    if (descending)
        std::sort(order.begin(), order.end(),
                  [&](long long a, long long b) { return std::memcmp(key(b), key(a), len) < 0; });
    else
        std::sort(order.begin(), order.end(),
                  [&](long long a, long long b) { return std::memcmp(key(a), key(b), len) < 0; });
    return order;
}

std::vector<long long> NumericKeyOrder(const Byte* base, long long count, bool descending,
                                       int recordSize, int keyOffset, int keyType) {
    // Each key is decoded once here rather than again in every comparison.
    std::vector<NumericKey> keys(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i) {
        keys[i] = ReadNumericKey(base + i * static_cast<std::size_t>(recordSize) + keyOffset,
                                 keyType);
        keys[i].index = i;
    }
    auto less = [](const NumericKey& a, const NumericKey& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.value < b.value;
    };
    if (descending)
        std::sort(keys.begin(), keys.end(),
                  [&](const NumericKey& a, const NumericKey& b) { return less(b, a); });
    else
        std::sort(keys.begin(), keys.end(), less);
    std::vector<long long> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
    return order;
}

// NUL counts as a blank here, while TextToInt and RemoveBlanks skip only the space character.
bool IsBlankChar(char c) { return c == ' ' || c == '\0'; }


bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern) {
    return MatchesWild(text.substr(at, pattern.size()), pattern);
}

// The bytes as the search compares them: capitals for a-z when case is
// ignored, every byte itself otherwise.
struct ByteFold {
    // Only the searched bytes go through this table, so with case ignored the pattern must already
    // be in capitals; FindRecordText sees to that.
    Byte to[256];
    explicit ByteFold(bool ignoreCase) {
        for (int c = 0; c < 256; ++c)
            to[c] = static_cast<Byte>(ignoreCase ? Upper(static_cast<char>(c)) : static_cast<char>(c));
    }
};

// Horspool's skip table for a pattern in which "?" matches any byte: after
// a mismatch the window moves by the distance from the byte under its last
// cell to that byte's last place in the pattern (or to the last "?").
void SkipTable(std::string_view pattern, std::size_t skip[256]) {
    const std::size_t m = pattern.size();
    std::size_t most = m;
    // The last cell is left out of both loops, so every skip is at least 1 and the search moves
    // on. For "A?CD" the "?" sets the general skip to 2, C gets 1, and A stays at 2 although its
    // own distance is 3, since a longer jump could pass a match on the "?".
    for (std::size_t k = 0; k + 1 < m; ++k)
        if (pattern[k] == '?') most = m - 1 - k;
    for (int c = 0; c < 256; ++c)
        skip[c] = most;
    for (std::size_t k = 0; k + 1 < m; ++k)
        if (pattern[k] != '?') {
            std::size_t& s = skip[static_cast<Byte>(pattern[k])];
            s = std::min(s, m - 1 - k);
        }
}

bool MatchesAt(const Byte* at, std::string_view pattern, const ByteFold& fold) {
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        const Byte p = static_cast<Byte>(pattern[k]);
        if (p != '?' && fold.to[at[k]] != p) return false;
    }
    return true;
}

// The 0-based number of the first of `records` (count records of length
// bytes) holding the pattern within its own bytes, or -1. One pass over the
// block: a match that runs across a record boundary does not count.
long long FirstRecordWith(const Byte* base, std::size_t length, long long count,
                          std::string_view pattern, bool ignoreCase) {
    const std::size_t m = pattern.size();
    if (m > length) return -1;
    if (m == 0) return 0;
    const ByteFold fold(ignoreCase);
    std::size_t skip[256];
    SkipTable(pattern, skip);
    const std::size_t total = length * static_cast<std::size_t>(count);
    for (std::size_t s = 0; s + m <= total; s += skip[fold.to[base[s + m - 1]]]) {
        // With records of 10 bytes and a pattern of 3, a hit at byte 8 ends at byte 10, so 8 / 10
        // and 10 / 10 differ and the search goes on.
        if (MatchesAt(base + s, pattern, fold) && s / length == (s + m - 1) / length)
            return static_cast<long long>(s / length);
    }
    return -1;
}

} // namespace

void SortRecords(void* records, long long count, bool descending, int recordSize, int keyOffset,
                 int keyType) {
    const int width = KeyWidth(keyType);
    // The sum is taken in 64 bits so that a large offset cannot overflow and slip past the check.
    if (records == nullptr || count < 2 || recordSize <= 0 || keyOffset < 0 || width < 0 ||
        keyOffset + static_cast<long long>(width) > recordSize)
        return;
    auto* base = static_cast<Byte*>(records);
    std::vector<long long> order =
        keyType >= 0
            ? TextKeyOrder(base, count, descending, recordSize, keyOffset, keyType)
            : NumericKeyOrder(base, count, descending, recordSize, keyOffset, keyType);
    ApplyOrder(base, order, recordSize);
}

void MoveBytes(const void* source, void* destination, std::size_t count, bool /*backward*/) {
    if (count == 0 || source == nullptr || destination == nullptr) return;
    std::memmove(destination, source, count);
}

int TextToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // 40000 comes back as -25536, and -40000 as 25536.
    uint32_t value = 0; // kept modulo 2^16 so that long digit runs cannot overflow
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') break;
        value = (value * 10 + static_cast<uint32_t>(c - '0')) & 0xFFFFu;
    }
    if (negative) value = (0x10000u - value) & 0xFFFFu;
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsBlankChar);
}

int LeadingBlanks(std::string_view text) {
    int n = 0;
    while (static_cast<std::size_t>(n) < text.size() && IsBlankChar(text[n])) ++n;
    return n;
}

void RemoveBlanks(std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (char c : text) {
        // The quote state changes before the blank is tested. A quote that is never closed keeps
        // all blanks after it.
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) continue;
        out.push_back(c);
    }
    text.swap(out);
}

void ReplaceChar(std::string& text, char a, char b) { std::replace(text.begin(), text.end(), a, b); }

int FirstOfSet(int start, std::string_view text, std::string_view set) {
    // Without this a start of 0 would wrap to the largest size_t below and nothing would be found.
    if (start < 1) start = 1;
    for (std::size_t i = static_cast<std::size_t>(start) - 1; i < text.size(); ++i)
        if (set.find(text[i]) != std::string_view::npos) return static_cast<int>(i + 1);
    return 0;
}

int CountOfSet(std::string_view text, std::string_view set) {
    int n = 0;
    for (char c : text)
        if (set.find(c) != std::string_view::npos) ++n;
    return n;
}

int CountWild(std::string_view text, std::string_view pattern) {
    // An empty pattern would match without moving on, and the loop would never end.
    if (pattern.empty()) return 0;
    int n = 0;
    std::size_t at = 0;
    while (at + pattern.size() <= text.size()) {
        if (MatchesAt(text, at, pattern)) {
            ++n;
            at += pattern.size();
        } else {
            ++at;
        }
    }
    return n;
}

void FindRecordText(const void* records, int recordLength, long long& count, std::string& pattern,
                    bool ignoreCase) {
    // Runs before the arguments are checked, so the caller's pattern is changed even when no
    // search takes place.
    if (ignoreCase)
        for (char& c : pattern) c = Upper(c);
    // The count comes in as the number of the last record, so 9 means ten records. It is saved
    // because count is set to -1 next, the answer for refused arguments.
    const long long last = count;
    count = -1;
    if (records == nullptr || recordLength <= 0 || last < 0) return;
    count = FirstRecordWith(static_cast<const Byte*>(records),
                            static_cast<std::size_t>(recordLength), last + 1, pattern, ignoreCase);
}

int FirstCode(std::string_view text) {
    // The cast keeps bytes above 127 positive; where char is signed, byte 255 would otherwise look
    // like the -1 of an empty text.
    return text.empty() ? -1 : static_cast<unsigned char>(text[0]);
}
