// Drawing the text viewer's window: the rows of text from a line on, each
// filled from a line buffer as wide as the window.
//
// LF shows the row; the first `shift` characters of a line are skipped (a
// CR among them too); CR blanks the rest of the row and writes on from its
// first column, skipping `shift` characters again; any other byte is shown
// as its glyph; a full row is shown and the rest of its line skipped up to
// and including the next LF; at the end of the file the row is shown as it
// stands and the rows below are blank. A LF without a CR before it ends its
// line as completely as CR LF does.
//
// With a tab width, a tab moves on to the next multiple of it (counted from
// the line's start, skipped characters included) and the cells it passes
// are blank; with 0 it is a glyph like any other code. In UTF-8 a
// well-formed sequence is one character and one cell; a byte that starts
// none is shown as its CP437 glyph.
#pragma once

#include <string>
#include <vector>

#include "viewers/text_source.h"

struct TextLayout {
    int shift = 0;     // characters skipped at the start of every line
    int tabWidth = 0;  // 0: tabs are not expanded
    bool utf8 = false; // characters as UTF-8 sequences
};

struct TextRows {
    std::vector<std::string> rows; // each exactly `width` bytes
    // For each cell of each row, the file offset of the character shown
    // there (a tab's cells all carry the tab's), -1 for a blank left over.
    std::vector<std::vector<long long>> origins;
    bool endShown = false; // the end of the file came within the window
    long long endOffset = 0; // the offset just past the last byte taken
};

// Requires: rows >= 1, width >= 1.
TextRows DrawTextRows(TextSource& s, long long top, const TextLayout& layout, int rows,
                      int width);
TextRows DrawTextRows(TextSource& s, long long top, int shift, int rows, int width);
// The column (from 0, skipped characters included) at which the character
// at `at` stands in the line that starts at `lineStart`.
long long ColumnOf(TextSource& s, long long lineStart, long long at, const TextLayout& layout);
// Writes the rows from (top, left) down, one grid row each (past the rows
// that 24 and 25 are laid on, on a taller screen), in the attribute; the cells whose
// character lies in one of `marked` ([start, end) offsets) in `markAttr`.
void ShowTextRows(const TextRows& text, int top, int left, int attr);
struct MarkedSpan {
    long long start, end;
};
void ShowTextRows(const TextRows& text, int top, int left, int attr,
                  const std::vector<MarkedSpan>& marked, int markAttr);
