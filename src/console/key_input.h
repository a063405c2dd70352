// Reading keys without discarding type-ahead: the field editor, choices and
// pick lists take keys the user typed ahead (a pasted name, a held arrow
// key), unlike WaitKey, which answers only a fresh key.
#pragma once

// Waits until a key is there and returns its code (keys.h); keys already
// waiting are taken in order. Mouse clicks are passed over: a screen that
// has no use for them goes on as if there had been none.
int NextKeyCode();
// The same, with clicks: Key::MouseClick, its cell then in LastClick.
int NextKeyOrClick();
// The cell of the last click NextKeyOrClick returned.
void LastClick(int& row, int& col);
