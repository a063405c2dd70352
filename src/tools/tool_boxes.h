// The message boxes of the maintenance tools: a box at a row, as wide as
// its text or of a given width, and the notice that waits for a key.
#pragma once

#include <string>

// Opens a box with its top border on `row`; width 0 makes it as wide as
// the text (wrapped when the text is wider than the screen).
void ToolBox(const std::string& text, int row, int width = 0);
void CloseToolBox();
// Shows the box, waits for a key and closes it.
void ToolNotice(const std::string& text, int row, int width = 0);
