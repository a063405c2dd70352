// Search in the FMS editor: Find (ask for a text, search from line 1) and
// Repeat Last Find (search on from the line after the editor's top line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int SearchTextWidth = 13;

// True when `pattern` occurs anywhere in `line`; "?" in the pattern matches
// any one character; with `ignoreCase` a-z compare as A-Z. An empty pattern
// matches nothing.
bool LineMatches(std::string_view line, std::string_view pattern, bool ignoreCase);

// The first column (1-based, up to `width`) at which the line's characters
// equal the pattern, "?" matching only itself; 0 when there is none.
int MatchColumn(std::string_view line, std::string_view pattern, bool ignoreCase, int width);

// The first column at which the pattern matches with "?" as a wildcard; 0
// when there is none. Used for the highlight when the match exists only
// through a wildcard.
int WildcardColumn(std::string_view line, std::string_view pattern, bool ignoreCase, int width);

struct FindResult {
    bool found = false;
    int32_t line = 0; // the found line
    int column = 0;   // where the matched text starts in the line (1-based)
    std::string text; // the matched characters as they stand in the line
};

// Mode 1: the Find dialog, then lines 1 .. the line count. Mode 2: Repeat
// Last Find, lines topLine + 1 .. the extent of the last Find. A miss (or
// Esc in the dialog) shows "String  not  found" until a key is pressed.
FindResult FindText(int mode, int32_t topLine);

// Empties the search text: it lives only while the editor runs, so a new
// run of the editor starts with nothing to repeat. Ignore case and the
// extent are kept.
void ForgetSearchText();
