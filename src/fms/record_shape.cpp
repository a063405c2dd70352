#include "fms/record_shape.h"

#include "platform/text_basics.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char CR = '\r', LF = '\n';

bool AllBlank(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// The first CR or LF of the record, or `width` when it has none.
int FirstLineEnd(const char* record, int width) {
    for (int i = 0; i < width; ++i)
        if (record[i] == CR || record[i] == LF) return i;
    return width;
}

std::string LongerThan(int visible) {
    return "is longer than " + std::to_string(visible) + " characters";
}

// What is wrong with one record; empty when it is its line and CR LF.
std::string RecordProblem(const char* record, int width, bool last) {
    const int visible = width - 2;
    const int end = FirstLineEnd(record, width);
    if (end == width) {
        // No line end: only the file's last line may lack one, and then
        // only blanks may stand past its text.
        if (!last) return LongerThan(visible);
        int text = width;
        while (text > 0 && record[text - 1] == ' ')
            --text;
        return text <= visible ? std::string() : LongerThan(visible);
    }
    if (record[end] == LF) return "ends in LF, not CR LF";
    if (end + 1 == width) return LongerThan(visible); // its CR is past column W + 1
    if (record[end + 1] != LF) return "ends in CR, not CR LF";
    if (end == visible) return {};
    // A shorter line: the file's last, padded with blanks to its record.
    if (last && AllBlank(record + end + 2, static_cast<size_t>(width - end - 2))) return {};
    return "is " + std::to_string(end) + " characters, not " + std::to_string(visible);
}

// The CR and LF bytes of the data, counted together in one pass.
long long CountLineEndsPlain(const char* data, size_t size) {
    long long n = 0;
    for (size_t i = 0; i < size; ++i)
        n += (data[i] == CR) + (data[i] == LF);
    return n;
}

#if defined(__x86_64__)
// Thirty-two bytes at a time: each CR or LF subtracts -1 from its byte's
// counter, and the counters are summed before any can pass 255.
__attribute__((target("avx2"))) long long CountLineEndsWide(const char* data, size_t size) {
    long long n = 0;
    size_t i = 0;
    const __m256i cr = _mm256_set1_epi8(CR), lf = _mm256_set1_epi8(LF);
    while (i + 32 <= size) {
        __m256i counts = _mm256_setzero_si256();
        for (int k = 0; k < 255 && i + 32 <= size; ++k, i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            const __m256i ends =
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf));
            counts = _mm256_sub_epi8(counts, ends);
        }
        const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
        n += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
             _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    }
    return n + CountLineEndsPlain(data + i, size - i);
}
#endif

long long CountLineEnds(const char* data, size_t size) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide ? CountLineEndsWide(data, size) : CountLineEndsPlain(data, size);
#else
    return CountLineEndsPlain(data, size);
#endif
}

} // namespace

bool CheckRecords(const char* data, int64_t records, int width, bool endsFile, int64_t firstLine,
                  RecordFault& fault) {
    if (records <= 0) return true;
    const size_t w = static_cast<size_t>(width);
    // Whole records of their line and CR LF hold one CR and one LF each,
    // at their end: the counts and the ends tell a sound run at memory
    // speed, and only a faulty one is looked at record by record.
    const int64_t plain = endsFile ? records - 1 : records;
    bool sound = true;
    for (int64_t k = 0; k < plain && sound; ++k) {
        const char* r = data + static_cast<size_t>(k) * w;
        sound = r[w - 2] == CR && r[w - 1] == LF;
    }
    const size_t bytes = static_cast<size_t>(plain) * w;
    // With every record ending in CR LF, one count of both tells that no
    // other CR or LF stands anywhere.
    if (sound && CountLineEnds(data, bytes) == 2 * plain) {
        if (!endsFile) return true;
        std::string problem = RecordProblem(data + bytes, width, true);
        if (problem.empty()) return true;
        fault = {firstLine + plain, std::move(problem)};
        return false;
    }
    for (int64_t k = 0; k < records; ++k) {
        std::string problem =
            RecordProblem(data + static_cast<size_t>(k) * w, width, endsFile && k + 1 == records);
        if (!problem.empty()) {
            fault = {firstLine + k, std::move(problem)};
            return false;
        }
    }
    return true;
}

bool MakeLastRecordWhole(char* record, int width) {
    const int visible = width - 2;
    if (record[visible] == CR && record[visible + 1] == LF) return false;
    int text = FirstLineEnd(record, width);
    if (text == width) {
        text = width;
        while (text > 0 && record[text - 1] == ' ')
            --text;
    }
    if (text > visible) text = visible; // a checked record never has more
    std::memset(record + text, ' ', static_cast<size_t>(visible - text));
    record[visible] = CR;
    record[visible + 1] = LF;
    return true;
}

std::string RecordRefusal(const std::string& file, const RecordFault& fault) {
    return file + " line " + std::to_string(fault.line) + " " + fault.found +
           ": the format check rewrites it";
}
