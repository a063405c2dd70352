// The main-menu commands that open the Add File form, the FMS editor and
// the clipboard view.
#pragma once

void AddFileCommand();    // Files > FMS Add File
void EditorCommand();     // Files > FMS Editor
void ReturnWithCommand(); // Record > Return With
void FreshEntryCommand(); // the empty form after Record > Clear Return
void ClipboardCommand();  // View > Clipboard
