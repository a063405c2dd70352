// The headless console: an in-memory screen for tests. Keys come from a
// queue filled by the test, the clock is virtual (Sleep advances it at once)
// and the bell is counted. When the program waits for a key and none is
// queued, the hand-over routine runs (the scenario harness passes control to
// the test there); without one, waiting for a key that can never come is a
// fault of the test and ends the process with a message.
#pragma once

#include "platform/terminal.h"

#include <functional>
#include <string>
#include <vector>

namespace headless {

// Called when the program waits and nothing is queued. It should queue keys
// or change the Alt state; returning with neither is taken as the end of
// input (the process ends with status 3). A change of size counts as input.
void SetHandOver(std::function<void()> handOver);
// A key text; a mouse click is the text MouseClickText (key_decoder.h)
// gives, as the terminal's report of it decodes.
void PushKey(const KeyText& key);
void SetAltHeld(bool down);
// The window's size (80x25 when the console opens). A change ends a wait
// for a key, as a resized window does; the console takes the new size at
// its next present or key read (SyncConsoleSize).
void SetSize(int rows, int cols);
// A poll loop that finds no key this many times in a row is waiting for
// one: the hand-over runs as if the program had blocked.
constexpr int SpinPollLimit = 200000;

// What the program last presented, and the counters.
const TermCell* PresentedGrid(); // PresentedRows() x PresentedCols() cells
int PresentedRows();
int PresentedCols();
TermCursor PresentedCursor();
int Beeps();
int64_t VirtualMs();
// Plain console lines (ConsoleLine) written so far, each ending in '\n'.
const std::string& ConsoleText();

std::unique_ptr<Terminal> MakeHeadlessTerminal();

} // namespace headless
