// Listings for the benchmarks, shaped like a board's: a header line first,
// then entries with the mix a board's listing has (the defaults of
// BenchListingMix):
//   - 18 % of the lines are extended description lines, one to five above
//     their entry;
//   - a comment line about every 400 lines;
//   - dates spread over 26 years (1994 to 2019, two-digit years), each
//     month and day possible;
//   - 100 category codes, C00 to C99;
//   - sizes from a few hundred bytes to a few megabytes;
//   - descriptions of ordinary words, of any length up to the field;
//   - off-line tags as asked.
// The entry on line k is named BenchFileName(k), "F%07d.ZIP", so every
// name is unique and the benchmarks can make the files of any range of
// lines. Every line is a whole record of the description length, and the
// format check's full check leaves every line as it is. The same
// arguments give the same bytes; the file is on the disk when made.
#pragma once

#include "fms/fms_line.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

struct BenchListingMix {
    int extendedPercent = 18; // of the lines, extended description lines
    int commentEvery = 400;   // about one line in so many is a comment (0: none)
    int tagEvery = 0;         // every tagEvery-th entry tagged off-line (0: by the permille)
    int taggedPermille = 0;   // else so many entries in 1,000 tagged, at random
    int codes = 100;          // category codes C00 ... (at most 100)
    int firstYear = 1994;     // dates from this year on ...
    int years = 26;           // ... for so many years
    bool header = true;       // a header line first
    uint64_t seed = 1;
};

// What a listing holds, by kind of line.
struct BenchListingCounts {
    int64_t lines = 0, entries = 0, extended = 0, comments = 0, headers = 0, tagged = 0;
};

inline std::string BenchFileName(int64_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "F%07lld.ZIP", static_cast<long long>(k));
    return name;
}

// The category code of number k: "C00" ... "C99".
inline std::string BenchCode(int k) {
    char code[8];
    std::snprintf(code, sizeof code, "C%02d", k % 100);
    return code;
}

namespace bench_listing {

// A small, fast generator of its own, so that the listings stay the same
// whatever the standard library.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    uint32_t Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

  private:
    uint64_t state_;
};

inline const char* const Words[] = {
    "Utility",    "to",       "view",    "GIF",     "files",   "for",      "DOS",       "the",
    "BBS",        "door",     "game",    "with",    "ANSI",    "graphics", "shareware", "version",
    "update",     "of",       "and",     "a",       "fast",    "archiver", "text",      "editor",
    "modem",      "terminal", "program", "sysop",   "offline", "mail",     "reader",    "QWK",
    "packer",     "music",    "MOD",     "player",  "Sound",   "Blaster",  "VGA",       "demo",
    "registered", "freeware", "new",     "release", "patch",   "fix",      "docs",      "source",
    "C",          "Pascal",   "library", "fonts",   "printer", "driver",   "virus",     "scanner",
    "disk",       "cache",    "menu",    "system",  "network", "FidoNet",  "nodelist",  "weekly",
};
constexpr int WordCount = sizeof Words / sizeof Words[0];

// Words up to `most` characters, at least `least` when they fit.
inline std::string Text(Random& r, int least, int most) {
    const int want = least + r.Below(most - least + 1);
    std::string text = Words[r.Below(WordCount)];
    while (true) {
        const char* word = Words[r.Below(WordCount)];
        const std::size_t next = text.size() + 1 + std::char_traits<char>::length(word);
        if (next > static_cast<std::size_t>(want)) break;
        text += ' ';
        text += word;
    }
    if (text.size() > static_cast<std::size_t>(most)) text.resize(static_cast<std::size_t>(most));
    return text;
}

inline std::string Date(Random& r, const BenchListingMix& mix) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = mix.firstYear + r.Below(mix.years);
    const int month = 1 + r.Below(12);
    int day = 1 + r.Below(days[month - 1]);
    if (month == 2 && day == 29 && year % 4 != 0) day = 28;
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", month, day, (year % 100 + 100) % 100);
    return text;
}

// Sizes spread over the orders of magnitude a board holds: most between
// 10 KB and 2 MB. A tagged size keeps to six digits, as the field holds.
inline std::string Size(Random& r, bool tagged) {
    static const int64_t ranges[] = {1000, 10000, 100000, 1000000, 4000000};
    int64_t size = ranges[r.Below(5)];
    size = size / 4 + static_cast<int64_t>(r.Next()) % size;
    if (tagged) return "{" + std::to_string(size % 1000000) + "}";
    return std::to_string(size);
}

// How many extended lines an entry gets: none mostly, else one to five
// (1: 55 %, 2: 25 %, 3: 12 %, 4: 5 %, 5: 3 %; 1.76 on average), so that
// `percent` of the lines are extended lines.
inline int ExtendedLines(Random& r, int percent) {
    if (percent <= 0) return 0;
    // Entries with extended lines, per 100,000: e / (1 - e) / 1.76.
    const double share = percent / 100.0;
    const auto perHundredThousand = static_cast<int>(share / (1.0 - share) / 1.76 * 100000.0);
    if (r.Below(100000) >= perHundredThousand) return 0;
    const int k = r.Below(100);
    return k < 55 ? 1 : k < 80 ? 2 : k < 92 ? 3 : k < 97 ? 4 : 5;
}

inline std::string Record(const std::string& line, int descLength) {
    return line.substr(0, static_cast<std::size_t>(RecordWidth(descLength)));
}

// The header and the comment lines, as the format check leaves them.
inline std::string HeaderRecord(int descLength) {
    std::string line = WithLineEnd("\\ TARN BBS file listing - all areas", descLength);
    line[static_cast<std::size_t>(descLength + 35)] = '.';
    return Record(line, descLength);
}
inline std::string CommentRecord(Random& r, int descLength) {
    return Record(WithLineEnd("* ---- " + Text(r, 10, descLength) + " ----", descLength),
                  descLength);
}

} // namespace bench_listing

// Appends a listing of exactly `lines` lines to `out`, handing each MiB
// made to `flush` (when given) and clearing it.
template <typename Flush>
BenchListingCounts AppendRealisticListing(std::string& out, int64_t lines, int descLength,
                                          const BenchListingMix& mix, Flush flush) {
    using namespace bench_listing;
    Random r(mix.seed);
    BenchListingCounts n;
    auto put = [&](const std::string& record) {
        out += record;
        ++n.lines;
        if (out.size() >= (1u << 20)) flush(out);
    };
    if (mix.header && lines > 0) {
        put(HeaderRecord(descLength));
        ++n.headers;
    }
    const int codes = mix.codes < 1 ? 1 : mix.codes > 100 ? 100 : mix.codes;
    while (n.lines < lines) {
        if (mix.commentEvery > 0 && r.Below(mix.commentEvery) == 0) {
            put(CommentRecord(r, descLength));
            ++n.comments;
            continue;
        }
        int ext = ExtendedLines(r, mix.extendedPercent);
        if (ext > lines - n.lines - 1) ext = static_cast<int>(lines - n.lines - 1);
        for (int k = 0; k < ext; ++k) {
            put(Record(BuildExtendedLine(Text(r, 12, descLength + 31), descLength), descLength));
            ++n.extended;
        }
        ++n.entries;
        const bool tagged =
            mix.tagEvery > 0 ? n.entries % mix.tagEvery == 0 : r.Below(1000) < mix.taggedPermille;
        n.tagged += tagged;
        const int64_t line = n.lines + 1;
        put(Record(BuildEntryLine({BenchFileName(line), Size(r, tagged), Date(r, mix),
                                   Text(r, 16, descLength), BenchCode(r.Below(codes))},
                                  descLength),
                   descLength));
    }
    return n;
}

inline BenchListingCounts MakeRealisticListing(const std::string& name, int64_t lines,
                                               int descLength, const BenchListingMix& mix = {}) {
    std::ofstream file(name, std::ios::binary);
    std::string block;
    auto flush = [&file](std::string& bytes) {
        file << bytes;
        bytes.clear();
    };
    const BenchListingCounts n = AppendRealisticListing(block, lines, descLength, mix, flush);
    flush(block);
    file.close();
    // On the disk before anything is timed, so that no measurement meets
    // the writeback of the file just made.
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return n;
}

// The listing of `lines` lines with the board's mix above, every
// tagEvery-th entry tagged off-line (0: none).
inline void MakeBenchListing(const std::string& name, int lines, int descLength, int tagEvery = 0) {
    BenchListingMix mix;
    mix.tagEvery = tagEvery;
    MakeRealisticListing(name, lines, descLength, mix);
}
