// Reading keys without discarding type-ahead: the field editor, choices and
// pick lists take keys the user typed ahead (a pasted name, a held arrow
// key), unlike WaitKey, which answers only a fresh key.
#pragma once

// Waits until a key is there and returns its code (keys.h); keys already
// waiting are taken in order.
int NextKeyCode();

// Returned by NextKeyOrResize when the screen changed size; no key has it
// (scan codes stop at 255).
constexpr int ResizeKeyCode = -0x100;

// As NextKeyCode, but a change of the screen's size while it waits comes
// back as ResizeKeyCode, so that a list view redraws in the new size.
// Everything else that waits (boxes, prompts, forms) keeps its rows and
// never sees the change.
int NextKeyOrResize();

// As WaitKey (a key typed before is dropped), but a change of the
// screen's size comes back as ResizeKeyCode.
int WaitKeyOrResize();
