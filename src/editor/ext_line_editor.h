// The extended line editor: edits one listing line that is not a file
// entry, in a small window. Mode 1 edits an extended description line (two
// leading blanks kept), mode 2 a comment or header line. The line is taken
// from EntryBuffer slot 0 and the edited line goes back there; its code area
// is carried over unchanged. Only Enter leaves the editor.
#pragma once

constexpr int ExtendedLineMode = 1;
constexpr int PlainLineMode = 2;

#include <string>

void EditOtherLine(int top, int left, int bottom, int right, int mode);

// The edited line: for an extended line its original indent (at least two
// blanks, fewer when the typed text needs the room), the text, the code
// area and CR LF; for other lines the text padded to D + 33, the code area
// and CR LF.
std::string ComposeOtherLine(const std::string& original, const std::string& text,
                             const std::string& code, int mode, int D);
