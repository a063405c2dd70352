/*
 * Handles texts as plain bytes: trims, compares, joins and pads them, and counts one byte value in
 * a buffer. The trimming functions return views into the caller's text, while those that build a
 * text return a string of their own. CountByte chooses a counter by processor; the wide one hands
 * what is left after its last 32 bytes to the word counter, which finishes with a plain loop, so
 * the size may be any number.
 */
#include "platform/text_basics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Upper(c);
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::string_view TrimBlanksLeft(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks only gives npos, and substr(npos) would throw, hence the empty view.
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimBlanksRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimBlanksRight(TrimBlanksLeft(text));
}

std::string JoinDosPath(std::string_view dir, std::string_view name) {
    // Backslashes go one at a time until the root form is reached: "C:\DOS\" becomes "C:\DOS",
    // while "C:\" stays and gets no second backslash below.
    while (dir.size() > 1 && dir.back() == '\\' && !(dir.size() == 3 && dir[1] == ':'))
        dir.remove_suffix(1);
    std::string path(dir);
    if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
    path += name;
    return path;
}

bool MatchesWild(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

std::string WithBefore(char first, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    out += first;
    out += text;
    return out;
}

std::string PadRight(std::string_view text, int width) {
    // Tested before the casts, where a negative width would become a huge length.
    if (width <= 0) return {};
    std::string s(
        text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(width))));
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}

namespace {

// Eight bytes at a time: a byte of word ^ pattern is zero exactly where
// the byte matched.
long long CountByteWords(const char* data, std::size_t size, char value) {
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    // The product repeats the byte eight times; the cast keeps a negative char from being
    // sign-extended.
    const uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(value);
    long long n = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        uint64_t x = word ^ pattern;
        // Adding 0x7F sets a byte's top bit unless its low seven bits are zero, and gives at most
        // 0xFE, so no carry reaches the next byte. Inverted, a match is 0x80, the rest 0.
        uint64_t zeros = ~(((x & Low7) + Low7) | x | Low7);
        // The shift leaves 1 per match; the product adds them up in the top byte, at most 8.
        n += static_cast<long long>(((zeros >> 7) * 0x0101010101010101ULL) >> 56); // bytes summed
    }
    for (; i < size; ++i)
        n += data[i] == value;
    return n;
}

#if defined(__x86_64__)
// Thirty-two bytes at a time: each match subtracts -1 from its byte's
// counter, and the counters are summed before any can pass 255.
__attribute__((target("avx2"))) long long CountByteWide(const char* data, std::size_t size, char value) {
    long long n = 0;
    std::size_t i = 0;
    const __m256i wanted = _mm256_set1_epi8(value);
    while (i + 32 <= size) {
        __m256i counts = _mm256_setzero_si256();
        for (int k = 0; k < 255 && i + 32 <= size; ++k, i += 32) {
            __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(bytes, wanted));
        }
        // Each 64-bit lane gets the sum of eight counters, at most 8 * 255 = 2040.
        const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
        n += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
             _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    }
    return n + CountByteWords(data + i, size - i, value);
}

#endif

} // namespace

long long CountByte(const char* data, std::size_t size, char value) {
#if defined(__x86_64__)
    // Asked once, on the first call. CountByteWide holds AVX2 instructions and must not run where
    // this is false.
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? CountByteWide(data, size, value) : CountByteWords(data, size, value);
#else
    return CountByteWords(data, size, value);
#endif
}
