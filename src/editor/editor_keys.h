// Key reading for the editor's own loops: waits for the next key without
// discarding keys typed ahead, so that a held arrow key loses no steps.
#pragma once

// The next key as a key code (character code, or negative scan code).
int NextEditorKey();

// Letters a-z as A-Z; every other code unchanged.
int UpperKey(int key);
