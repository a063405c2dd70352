// The text viewer's search on files of any bytes, checked against a model
// that holds the whole file in memory: the first match at or after a
// point, the last one before it, and the line ends counted on the way; and
// the drawing with tab stops and UTF-8 on the same file ends and gives
// rows as wide as the window.
//
// Input: byte 0 the pattern's length (1-16), byte 1 how often the text is
// repeated to make the file (so that files pass the 32 KiB buffer), bytes
// 2-3 the start point (a share of the file's length); then the pattern,
// then the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "viewers/text_drawing.h"
#include "viewers/text_search.h"
#include "viewers/text_source.h"
#include "viewers/text_utf8.h"

namespace {

char Small(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchAt(const std::string& file, std::size_t at, const TextPattern& p) {
    if (at + p.text.size() > file.size()) return false;
    for (std::size_t i = 0; i < p.text.size(); ++i) {
        const char a = file[at + i], b = p.text[i];
        if (p.ignoreCase ? Small(a) != Small(b) : a != b) return false;
    }
    return true;
}

long long Lines(const std::string& file, long long from, long long to) {
    return std::count(file.begin() + from, file.begin() + to, '\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const std::size_t length = 1 + data[0] % 16;
    if (size < 4 + length) return 0;
    const TextPattern p = MakePattern(std::string(reinterpret_cast<const char*>(data + 4), length));
    const std::string text(reinterpret_cast<const char*>(data + 4 + length), size - 4 - length);
    std::string file;
    for (int i = 0; i <= data[1] % 64 && !text.empty(); ++i)
        file += text;
    {
        std::ofstream out("S.TXT", std::ios::binary | std::ios::trunc);
        out << file;
    }
    const long long start =
        static_cast<long long>(file.size()) * (data[2] | data[3] << 8) / 65535;
    TextSource s;
    if (!OpenTextSource(s, "S.TXT")) std::abort();

    long long forward = -1, backward = -1;
    for (long long at = start; at < static_cast<long long>(file.size()) && forward < 0; ++at)
        if (MatchAt(file, static_cast<std::size_t>(at), p)) forward = at;
    for (long long at = start - 1; at >= 0 && backward < 0; --at)
        if (MatchAt(file, static_cast<std::size_t>(at), p)) backward = at;

    const SearchResult f = SearchForward(s, start, p, nullptr);
    if (f.offset != forward || (f.end == SearchEnd::Found) != (forward >= 0)) std::abort();
    if (forward >= 0 && f.lineEnds != Lines(file, start, forward)) std::abort();
    const SearchResult b = SearchBackward(s, start, p, nullptr);
    if (b.offset != backward || (b.end == SearchEnd::Found) != (backward >= 0)) std::abort();
    if (backward >= 0 && b.lineEnds != Lines(file, backward, start)) std::abort();

    TextLayout layout;
    layout.tabWidth = 8;
    layout.utf8 = SourceLooksLikeUtf8(s);
    layout.shift = data[0] % 20;
    const TextRows rows = DrawTextRows(s, 0, layout, 25, 80);
    if (rows.rows.size() != 25 || rows.origins.size() != 25) std::abort();
    for (std::size_t r = 0; r < rows.rows.size(); ++r)
        if (rows.rows[r].size() != 80 || rows.origins[r].size() != 80) std::abort();
    CloseTextSource(s);
    return 0;
}
