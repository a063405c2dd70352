// Typed UTF-8 of any bytes, decoded as the terminal library decodes it and
// mapped to the code page: a character with a code page 437 code (its glyph,
// or a look-alike taken for it) gets a code whose glyph maps back to that
// code, printable ASCII maps to itself, and the decoder drops the rest.
#include "platform/cp437.h"
#include "platform/key_decoder.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <deque>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (!locale) return 0;
    for (int code = 128; code < 256; ++code)
        if (UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))) != code) std::abort();
    std::mbstate_t state{};
    std::u32string typed;
    const char* p = reinterpret_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        wchar_t wc = 0;
        size_t n = std::mbrtowc(&wc, p, left, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) { // skip a bad byte
            state = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        if (n == 0) n = 1;
        p += n;
        left -= n;
        const char32_t c = static_cast<char32_t>(wc);
        const int code = UnicodeToCp437(c);
        if (code >= 0 && (code < 32 || code == 127 || code > 255)) std::abort();
        if (code >= 0 && UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))) != code) std::abort();
        if (c >= 32 && c < 127 && code != static_cast<int>(c)) std::abort();
        typed.push_back(c);
    }
    std::deque<KeyText> out;
    if (DecodeKeys(typed, KeyTable{}, true, out) != typed.size()) std::abort();
    if (out.size() > typed.size()) std::abort();
    for (const KeyText& k : out)
        if (k.empty() || k.size() > 2) std::abort();
    return 0;
}
