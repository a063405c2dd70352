// Texts from the board's files made safe for the published pages: CP437
// to UTF-8 and HTML's special characters as entities, or JSON string
// literals with every control character escaped.
#pragma once

#include <string>
#include <string_view>

#include "platform/cp437.h" // AppendUtf8

// Appends a CP437 text as HTML text (also fit for a quoted attribute):
// & < > " ' as entities, bytes above 127 and the codes 1-31 and 127 as
// the glyphs the board shows for them, 0 as a blank.
void AppendHtml(std::string& out, std::string_view cp437);
std::string HtmlOf(std::string_view cp437);

// Appends a UTF-8 text (a title from the command line) as HTML text: the
// same entities; a byte that is no part of a well-formed UTF-8 character
// becomes U+FFFD, control characters are dropped.
void AppendHtmlUtf8(std::string& out, std::string_view utf8);

// Appends a JSON string literal of a CP437 text: quotes and backslashes
// escaped, bytes below 32 and 127 as \u00XX, bytes above 127 as their
// Unicode characters.
void AppendJson(std::string& out, std::string_view cp437);

// A UTF-8 text (a host path) in CP437, as the batch front's summary and
// JSON take their texts: each character by its CP437 code, "?" for one
// CP437 lacks and for a byte that is not well-formed UTF-8.
std::string Cp437OfUtf8(std::string_view utf8);
