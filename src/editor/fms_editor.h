// The FMS editor: the full-screen view of the loaded listing, in which the
// sysop scrolls, edits one line, marks, deletes, cuts and pastes blocks of
// up to six lines, tags entries off-line and searches. It runs until Esc
// and leaves the screen and the menus as it found them.
#pragma once

void RunEditor();

// The clipboard view: the six EntryBuffer slots in a band over rows 7-16,
// until a key is pressed. Also reached from View > Clipboard.
void ShowClipboard();
