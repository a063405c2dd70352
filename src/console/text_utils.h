// Text and record utilities shared by the listing, tool and editor modules:
// number parsing, blank handling, character-set searches, pattern counting,
// a record sort and a record search.
//
// Texts are byte strings in code page 437; positions count from 1.
// A record array is a contiguous block of fixed-length records, numbered
// from 0. Counts are 64-bit so that any 32-bit count works.
#pragma once

#include "platform/text_basics.h"

#include <cstddef>
#include <string>
#include <string_view>

// Key types of SortRecords: n >= 0 is a text key of n bytes compared as
// unsigned bytes; the negative values are little-endian numbers.
enum SortKeyType : int {
    KeyInt16 = -1,
    KeyInt32 = -2,
    KeyFloat32 = -3,
    KeyFloat64 = -4,
};

// Sorts count records of recordSize bytes in place by the key at keyOffset.
// Ascending unless `descending`. Equal keys
// keep no particular order. A count below 2 leaves the records unchanged,
// and so does a key that does not fit inside the record (or an unknown key
// type). Float keys that are NaN sort after every number (before, when
// descending). O(n log n) on any input.
// Requires: records holds count * recordSize bytes.
void SortRecords(void* records, long long count, bool descending, int recordSize, int keyOffset,
                 int keyType);

// Copies count bytes from source to destination. Overlapping areas stay
// intact in either direction; the backward flag (copy from the last byte to
// the first) is accepted for the callers that move towards higher addresses.
void MoveBytes(const void* source, void* destination, std::size_t count, bool backward);

// 16-bit integer: leading blanks and blanks between digits skipped, an
// optional "-" or "+", then digits up to the first other character. No
// digits give 0; a value outside -32768..32767 keeps only its low 16 bits.
int TextToInt(std::string_view text);

// True when the text is empty or holds only blanks and NUL characters.
bool IsBlank(std::string_view text);

// Number of blanks and NULs at the start of the text.
int LeadingBlanks(std::string_view text);

// Removes every blank outside double quotes (the quotes stay).
void RemoveBlanks(std::string& text);

// Every a becomes b.
void ReplaceChar(std::string& text, char a, char b);

// 1-based position of the first character at or after start (1-based) that
// occurs in set; 0 when none. A start below 1 counts as 1.
int FirstOfSet(int start, std::string_view text, std::string_view set);

// Number of characters of text that occur in set.
int CountOfSet(std::string_view text, std::string_view set);

// Occurrences of pattern in text, left to right without overlapping; "?"
// in the pattern matches any character. An empty pattern counts 0.
int CountWild(std::string_view text, std::string_view pattern);

// Searches records (recordLength bytes each) from the first for one that
// contains pattern anywhere ("?" matches any byte). Looks at count + 1
// records; count returns the 0-based number of the first match, or -1.
// With ignoreCase the letters a-z and A-Z compare equal, and pattern itself
// is turned into capitals. An empty pattern matches the first record looked
// at; a pattern longer than a record matches none.
// Requires: records holds (count + 1) * recordLength bytes.
void FindRecordText(const void* records, int recordLength, long long& count, std::string& pattern,
                    bool ignoreCase);

// Code of the first character (0-255); -1 for an empty text.
int FirstCode(std::string_view text);
