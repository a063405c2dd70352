// Searching the text viewer's file for a plain text, forward or backward,
// through the viewer's own buffer (the file is never read whole). Letters
// are matched without regard to case unless the typed text holds a capital.
// A long search asks `stop` every few hundred KiB whether to give up.
#pragma once

#include <functional>
#include <string>

#include "viewers/text_source.h"

struct TextPattern {
    std::string text;        // as typed; never empty when searched for
    bool ignoreCase = false; // no capital in it: a and A match alike
};
TextPattern MakePattern(const std::string& typed);

enum class SearchEnd { Found, NotFound, Stopped };
struct SearchResult {
    SearchEnd end = SearchEnd::NotFound;
    long long offset = -1; // where the match starts
    long long lineEnds = 0; // LFs between the start point and the match (Found)
};

// The first match that starts at or after `from`; lineEnds counts the LFs
// in [from, offset).
// Requires: the pattern at most 16 KiB long.
SearchResult SearchForward(TextSource& s, long long from, const TextPattern& p,
                           const std::function<bool()>& stop);
// The last match that starts before `before`; lineEnds counts the LFs in
// [offset, before).
SearchResult SearchBackward(TextSource& s, long long before, const TextPattern& p,
                            const std::function<bool()>& stop);
// The [start, end) offsets of the matches that start in [from, to).
struct MatchSpan {
    long long start, end;
};
std::vector<MatchSpan> MatchesIn(TextSource& s, long long from, long long to,
                                 const TextPattern& p);
