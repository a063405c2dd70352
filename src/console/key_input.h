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

// Returned by NextKeyOrResize when the screen changed size; no key has it
// (scan codes stop at 255).
constexpr int ResizeKeyCode = -0x100;

// As NextKeyCode, but a change of the screen's size while it waits comes
// back as ResizeKeyCode, so that a list view redraws in the new size.
// Everything else that waits (boxes, prompts, forms) keeps its rows and
// never sees the change.
// With `clicks`, mouse clicks come back too (Key::MouseClick, the cell
// then in LastClick); without, they are passed over.
int NextKeyOrResize(bool clicks = false);

// As WaitKey (a key typed before is dropped), but a change of the
// screen's size comes back as ResizeKeyCode. Clicks are passed over.
int WaitKeyOrResize();

// Where the last key NextKeyCode, NextKeyOrClick or NextKeyOrResize returned
// came from: the keyboard (or a click), or a turn of the mouse wheel (each
// step gives WheelLines Up or Down keys: the step's first, then the rest).
// A screen that scrolls by the wheel rather than moving its cursor asks.
enum class KeyOrigin { Keyboard, WheelStep, WheelMore };
KeyOrigin LastKeyOrigin();
