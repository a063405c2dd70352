// Drawing the text viewer's window: the rows of text from a line on, each
// filled from a line buffer as wide as the window.
//
// LF shows the row; the first `shift` characters of a line are skipped (a
// CR among them too); CR blanks the rest of the row and writes on from its
// first column, skipping `shift` characters again; any other byte is shown
// as its glyph (tabs are not expanded); a full row is shown and the rest of
// its line skipped up to and including the next LF; at the end of the file
// the row is shown as it stands and the rows below are blank. A LF without
// a CR before it ends its line as completely as CR LF does.
#pragma once

#include <string>
#include <vector>

#include "viewers/text_source.h"

struct TextRows {
    std::vector<std::string> rows; // each exactly `width` bytes
    bool endShown = false;         // the end of the file came within the window
};

// Requires: rows >= 1, width >= 1.
TextRows DrawTextRows(TextSource& s, long long top, int shift, int rows, int width);
// Writes the rows from (top, left) down in the attribute.
void ShowTextRows(const TextRows& text, int top, int left, int attr);
