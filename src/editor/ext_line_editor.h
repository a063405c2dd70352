// The extended line editor: edits one listing line that is not a file
// entry, in a small window. Mode 1 edits an extended description line (two
// leading blanks kept), mode 2 a comment or header line. The line is taken
// from EntryBuffer slot 0 and the edited line goes back there; its code area
// is carried over unchanged. Only Enter leaves the editor.
#pragma once

constexpr int ExtendedLineMode = 1;
constexpr int PlainLineMode = 2;

void EditOtherLine(int top, int left, int bottom, int right, int mode);
