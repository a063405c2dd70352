// The board's letters and blanks, for every layer: capitals of a-z only
// (the code page's other letters stay as they are, as the board's own
// capitals leave them) and blanks trimmed from the ends of a text.
//
// The trimmed forms are views into the text given: keep the text alive
// while the view is used, or copy it into a std::string.
#pragma once

#include <string>
#include <string_view>

// a-z become A-Z; every other code (other bytes, key codes) stays.
constexpr int Upper(int code) {
    return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
}
constexpr char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string Upper(std::string_view text);
// True when the texts are alike but for the case of a-z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The text without the blanks at both ends, at its start, or at its end.
std::string_view TrimBlanks(std::string_view text);
std::string_view TrimBlanksLeft(std::string_view text);
std::string_view TrimBlanksRight(std::string_view text);

// A DOS directory and a name in it joined by one backslash. The directory's
// trailing backslashes go, but for a root's ("\\", "C:\\"); an empty
// directory (the current one) or a drive alone ("C:", that drive's current
// directory) takes the name directly.
std::string JoinDosPath(std::string_view dir, std::string_view name);

// True when `name` matches `pattern` position by position, a "?" in the
// pattern standing for any one character; the lengths must be equal.
bool MatchesWild(std::string_view name, std::string_view pattern);

// `first`, then the text: the leading blank of a number's text (" 5"), the
// mark before a name ("=NAME"). Built by appending, which GCC 12 does not
// take for an overlapping copy as it does a literal + a temporary string.
std::string WithBefore(char first, std::string_view text);

// The text cut, or filled with blanks on the right, to exactly `width`.
std::string PadRight(std::string_view text, int width);

// The number of bytes equal to `value` (the line ends of a piece of a
// file, counted as fast as the processor allows).
long long CountByte(const char* data, std::size_t size, char value);
