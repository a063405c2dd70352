// Texts from the board's files as HTML and JSON: nothing of them can
// become markup or break a string, and CP437 art keeps its glyphs.
#include <gtest/gtest.h>

#include "web/web_escape.h"

namespace {

struct Case {
    std::string in, out;
};

TEST(WebEscape, HtmlTextTurnsMarkupIntoEntitiesAndCp437IntoUtf8) {
    const Case cases[] = {
        {"plain text 123", "plain text 123"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"<img src=x onerror=\"alert('x')\">", "&lt;img src=x onerror=&quot;alert(&#39;x&#39;)&quot;&gt;"},
        {"A&B", "A&amp;B"},
        {"&amp;", "&amp;amp;"},
        {"\xC4\xC4\xB3\xDB\xB0\xB1\xB2", "\u2500\u2500\u2502\u2588\u2591\u2592\u2593"}, // box, blocks, shades
        {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},
        {"\x01\x7F", "\u263A\u2302"},   // the PC's pictures, never control codes
        {std::string("a\0b", 3), "a b"},
        {"\x82t\xE9", "\u00E9t\u0398"}, // CP437 letters
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlOf(c.in), c.out) << c.in;
}

TEST(WebEscape, JsonStringsEscapeQuotesBackslashesAndEveryControlCharacter) {
    const Case cases[] = {
        {"NAME.ZIP", "\"NAME.ZIP\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\BBS", "\"C:\\\\BBS\""},
        {"tab\there", "\"tab\\u0009here\""},
        {"\r\n\x1b\x7F", "\"\\u000d\\u000a\\u001b\\u007f\""},
        {std::string("\0", 1), "\"\\u0000\""},
        {"</script>", "\"</script>\""},
        {"\xDB\xB0", "\"\u2588\u2591\""},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendJson(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(WebEscape, Utf8TitlesKeepTheirLettersAndLoseWhatIsNotText) {
    const Case cases[] = {
        {"Caf\u00e9 <BBS>", "Caf\u00e9 &lt;BBS&gt;"},
        {"\u2603 snow \U0001F600", "\u2603 snow \U0001F600"},
        {"bad \xFF byte", "bad \uFFFD byte"},
        {"cut \xE2\x98", "cut \uFFFD\uFFFD"},
        {"overlong \xC0\xBC", "overlong \uFFFD\uFFFD"},   // "<" in two bytes is no "<"
        {"surrogate \xED\xA0\x80", "surrogate \uFFFD\uFFFD\uFFFD"},
        {"bell\x07 tab\t", "bell tab"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendHtmlUtf8(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(WebEscape, HostPathsBecomeCp437ForTheBatchSummary) {
    const Case cases[] = {
        {"/var/www/board", "/var/www/board"},
        {"/srv/caf\u00e9/\u2554\u2550", "/srv/caf\x82/\xC9\xCD"},
        {"/srv/\u2603/x", "/srv/?/x"},         // no CP437 form
        {"/srv/\xFF\x01/x", "/srv/?" "?/x"},   // not UTF-8; a control code
    };
    for (const Case& c : cases) EXPECT_EQ(Cp437OfUtf8(c.in), c.out) << c.in;
}

} // namespace
