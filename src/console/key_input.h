// Reading keys without discarding type-ahead: the field editor, choices and
// pick lists take keys the user typed ahead (a pasted name, a held arrow
// key), unlike WaitKey, which answers only a fresh key.
#pragma once

// Waits until a key is there and returns its code (keys.h); keys already
// waiting are taken in order.
int NextKeyCode();
// The cell of the last click (Key::MouseClick) NextKeyCode returned.
void LastClick(int& row, int& col);
