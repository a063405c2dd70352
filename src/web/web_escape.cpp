/*
 * Converts board texts between CP437 and UTF-8 and escapes them for HTML and JSON. CP437 input is
 * looked up byte by byte in one shared table of replacements, with unchanged runs copied whole;
 * UTF-8 input is cut into characters by Utf8Length, whose answer of 0 marks a malformed byte. The
 * Append functions add to the caller's string and leave what it already holds.
 */
#include "web/web_escape.h"

#include <array>

#include "platform/cp437.h"

namespace {

// The UTF-8 of each CP437 code as HTML text, made once: the escaping of a
// long listing is then one table look-up a byte.
struct HtmlTable {
    std::array<std::string, 256> text;
    std::array<bool, 256> plain{}; // copied as it is
    HtmlTable() {
        for (int c = 0; c < 256; ++c) {
            plain[static_cast<size_t>(c)] = c >= 0x20 && c < 0x7F && c != '&' && c != '<' &&
                                            c != '>' && c != '"' && c != '\'';
            std::string& t = text[static_cast<size_t>(c)];
            switch (c) {
            case '&': t = "&amp;"; break;
            case '<': t = "&lt;"; break;
            case '>': t = "&gt;"; break;
            case '"': t = "&quot;"; break;
            case '\'': t = "&#39;"; break;
            default: AppendUtf8(t, Cp437ToUnicode(static_cast<uint8_t>(c)));
            }
        }
    }
};

const HtmlTable& Table() {
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even with several threads.
    static const HtmlTable table;
    return table;
}

// The length of the well-formed UTF-8 character at `at` (1-4), or 0.
size_t Utf8Length(std::string_view t, size_t at) {
    const unsigned char c = static_cast<unsigned char>(t[at]);
    size_t n = 0;
    char32_t cp = 0;
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so none of
    // them counts as a first byte.
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    // A character cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (at + n > t.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(t[at + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    // Two-byte forms need no overlong check, since their first byte starts at C2. E0 80 AF would
    // decode to 2F, below 800, and is refused.
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

void AppendHtml(std::string& out, std::string_view cp437) {
    const HtmlTable& table = Table();
    size_t run = 0; // plain ASCII is copied a run at a time
    for (size_t i = 0; i < cp437.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cp437[i]);
        if (table.plain[c]) continue;
        out.append(cp437.data() + run, i - run);
        out += table.text[c];
        run = i + 1;
    }
    // Copies the plain run after the last replaced byte: for "a<b" the loop adds "a" and the
    // entity, and this adds "b".
    out.append(cp437.data() + run, cp437.size() - run);
}

std::string HtmlOf(std::string_view cp437) {
    std::string out;
    AppendHtml(out, cp437);
    return out;
}

void AppendHtmlUtf8(std::string& out, std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const size_t n = Utf8Length(utf8, i);
        if (n == 0) {
            AppendUtf8(out, 0xFFFD);
            // Only one byte is skipped, so reading picks up again at the next good character: E2
            // 41 gives U+FFFD and then "A".
            ++i;
        } else if (n == 1) {
            // Tabs and line breaks are control characters too and are dropped, so words parted
            // only by them run together.
            if (c >= 0x20 && c != 0x7F) out += Table().text[c];
            ++i;
        } else {
            // Every byte of a longer character is above 127, so none can be one of HTML's special
            // characters.
            out.append(utf8.data() + i, n);
            i += n;
        }
    }
}

void AppendJson(std::string& out, std::string_view cp437) {
    static const char* const Hex = "0123456789abcdef";
    const HtmlTable& table = Table();
    out += '"';
    size_t run = 0; // plain ASCII is copied a run at a time
    for (size_t i = 0; i < cp437.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cp437[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') continue;
        out.append(cp437.data() + run, i - run);
        run = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += table.text[c]; // the Unicode character; no entity is made above 127
        }
    }
    out.append(cp437.data() + run, cp437.size() - run);
    out += '"';
}

std::string Cp437OfUtf8(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8Length(utf8, i);
        if (n <= 1) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            out += n == 1 && c >= 0x20 && c != 0x7F ? static_cast<char>(c) : '?';
            ++i;
            continue;
        }
        // The shift leaves the first byte's value bits: 1F for two bytes, 0F for three, 07 for
        // four.
        char32_t cp = static_cast<unsigned char>(utf8[i]) & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        const int code = UnicodeToCp437(cp);
        // Only codes above 127 are taken, so no control byte can enter the result this way.
        out += code > 127 ? static_cast<char>(code) : '?';
        i += n;
    }
    return out;
}
