// How the text viewer reads a file's bytes as characters: a file whose
// first buffer is valid UTF-8 and holds bytes above 127 is shown as UTF-8,
// one cell per character; any other file byte by byte as CP437.
#pragma once

#include <cstddef>

#include "viewers/text_source.h"

// Whether `n` bytes read as UTF-8 that is not plain ASCII. When `complete`
// is false the bytes are the start of a longer file, and a sequence cut
// off at their end still counts as valid.
bool LooksLikeUtf8(const char* bytes, std::size_t n, bool complete);
// Whether the text source's first buffer looks like UTF-8 (as above).
bool SourceLooksLikeUtf8(TextSource& s);

// The well-formed UTF-8 sequence at `at` (lead byte `lead`, already read):
// its length (2-4) and the character; 0 when there is none there.
int DecodeUtf8At(TextSource& s, long long at, int lead, char32_t& c);
// The screen code of a character: its CP437 code, else a stand-in ("?").
int CellForCharacter(char32_t c);
