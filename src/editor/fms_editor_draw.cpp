// Drawing the editor: 23 listing rows from the view column on, the cursor
// bar, the marked block, the search highlight and the line number on row 25.
#include <algorithm>
#include <string>
#include <string_view>

#include "console/app_state.h"
#include "console/screen.h"
#include "editor/fms_editor_state.h"
#include "fms/fms_line.h"

namespace {

constexpr int ListingAttr = 0x71; // blue on light grey

// Writes the part of a line shown from view column `from` on a row: its
// first W characters only (never the line end), blanks after them.
void PutShownPart(std::string_view line, int from, int row) {
    const size_t visible = std::min(line.size(), static_cast<size_t>(VisibleWidth()));
    size_t start = static_cast<size_t>(from - 1), shown = 0;
    if (start < visible) {
        shown = std::min(visible - start, static_cast<size_t>(ScreenCols));
        PutText(line.substr(start, shown), row, 1, ListingAttr);
    }
    if (shown < static_cast<size_t>(ScreenCols))
        FillRect(row, static_cast<int>(shown) + 1, row, ScreenCols, ListingAttr);
}

} // namespace

void DrawEditorRows(const EditorState& st) {
    const int32_t count = EditorLineCount();
    for (int row = EditorFirstRow; row <= EditorLastRow; ++row) {
        int32_t n = st.pos.top + row - EditorFirstRow;
        if (n <= count)
            PutShownPart(EditorLine(n), st.pos.viewCol, row);
        else
            FillRect(row, 1, row, ScreenCols, ListingAttr);
    }
    PaintRect(st.pos.cursorRow, 1, st.pos.cursorRow, ScreenCols, Attr.HotKey);
}

// "Line:" with room for the widest line number (ten digits, columns 40-49),
// cleared each time so that no digit of a longer number stays behind.
void ShowEditorLineNumber(int32_t n) {
    PutText("Line:          ", 25, 35, Attr.Normal);
    PutText(std::to_string(n), 25, 40, Attr.Frame);
}

void ShowHighlight(EditorState& st) {
    if (!st.highlight.on) return;
    int col = st.highlight.column - st.pos.viewCol + 1;
    if (col >= 1)
        PutText(st.highlight.text.substr(0, static_cast<size_t>(std::max(0, ScreenCols - col + 1))),
                st.highlight.row, col, Attr.InputField);
    st.highlight.on = false;
}

void PaintBlock(const EditorState& st, int32_t last) {
    for (int32_t n = std::max(st.blockFirst, st.pos.top); n <= last; ++n) {
        int row = static_cast<int>(n - st.pos.top) + EditorFirstRow;
        if (row > EditorLastRow) break;
        PaintRect(row, 1, row, ScreenCols, Attr.InputField);
    }
}
