/*
 * Wraps the shared message box for the tools: a box from ToolBox stays until CloseToolBox, while
 * ToolNotice closes its own after a key.
 */
#include "tools/tool_boxes.h"

#include "console/message_box.h"
#include "console/screen.h"

#include <algorithm>

void ToolBox(const std::string& text, int row, int width) {
    int w = width > 0 ? width : std::clamp(static_cast<int>(text.size()), 1, ScreenCols - 4);
    MessageBox(text, w, row);
}

void CloseToolBox() {
    MessageBox("", 0, 0);
}

void ToolNotice(const std::string& text, int row, int width) {
    ToolBox(text, row, width);
    WaitKey();
    CloseToolBox();
}
