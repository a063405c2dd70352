// Drawing the editor: the listing rows (grid rows 2 to the one above the
// last; 23 on 25 rows) from the view column on, the cursor bar, the marked
// block, the search highlight and the line number on row 25.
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
    const int last = EditorLastRow(EditorGeometry());
    for (int gridRow = EditorFirstRow; gridRow <= last; ++gridRow) {
        int32_t n = st.pos.top + gridRow - EditorFirstRow;
        const int row = ScreenRowOf(gridRow);
        if (n <= count)
            PutShownPart(EditorLine(n), st.pos.viewCol, row);
        else
            FillRect(row, 1, row, ScreenCols, ListingAttr);
    }
    const int cursor = ScreenRowOf(st.pos.cursorRow);
    PaintRect(cursor, 1, cursor, ScreenCols, Attr.HotKey);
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
                ScreenRowOf(st.highlight.row), col, Attr.InputField);
    st.highlight.on = false;
}

void PaintBlock(const EditorState& st, int32_t last) {
    for (int32_t n = std::max(st.blockFirst, st.pos.top); n <= last; ++n) {
        int gridRow = static_cast<int>(n - st.pos.top) + EditorFirstRow;
        if (gridRow > EditorLastRow(EditorGeometry())) break;
        const int row = ScreenRowOf(gridRow);
        PaintRect(row, 1, row, ScreenCols, Attr.InputField);
    }
}
