/*
 * Computes the top line, cursor row and view column for the editor's movement keys from the line
 * count and jump size handed in. Moves that could leave the cursor past the last line finish in
 * KeepCursorOnListing. It works from the top line, so the top must be settled first.
 */
#include "editor/fms_editor_move.h"

#include <algorithm>

int32_t LastWindowTop(int32_t count) {
    // With 100 lines the last window starts at 78 and shows 78 to 100; with 10 the sum gives -12,
    // so the top is held at 1.
    return std::max<int32_t>(1, count - (EditorRows - 1));
}

// Keeps the cursor on a line that exists (row 2 for an empty listing).
static void KeepCursorOnListing(EditorPos& p, const EditorExtent& e) {
    int32_t lastRow = e.count - p.top + EditorFirstRow;
    if (p.cursorRow > lastRow)
        p.cursorRow = static_cast<int>(std::max<int32_t>(EditorFirstRow, lastRow));
    p.cursorRow = std::clamp(p.cursorRow, EditorFirstRow, EditorLastRow);
}

void MoveUp(EditorPos& p, const EditorExtent&) {
    if (p.cursorRow == EditorFirstRow && p.top > 1)
        --p.top;
    else if (p.cursorRow > EditorFirstRow)
        --p.cursorRow;
}

void MoveDown(EditorPos& p, const EditorExtent& e) {
    if (p.cursorRow == EditorLastRow && p.top + (EditorRows - 1) < e.count)
        ++p.top;
    else if (p.cursorRow < EditorLastRow && CurrentLine(p) < e.count)
        ++p.cursorRow;
}

void MovePgUp(EditorPos& p, const EditorExtent& e) {
    p.cursorRow = EditorFirstRow;
    p.top = std::max<int32_t>(1, p.top - (e.paged ? EditorRows - 1 : EditorRows));
}

void MovePgDn(EditorPos& p, const EditorExtent& e) {
    p.cursorRow = EditorFirstRow;
    if (p.top < e.count - 2 * (EditorRows - 1) - 2)
        p.top += EditorRows - 1;
    else
        p.top = LastWindowTop(e.count);
}

void MoveJumpDown(EditorPos& p, const EditorExtent& e) {
    if (e.jump < 1 || p.top + e.jump >= e.count) return;
    p.top += e.jump;
    if (e.paged) p.top = std::min(p.top, LastWindowTop(e.count));
    KeepCursorOnListing(p, e);
}

void MoveJumpUp(EditorPos& p, const EditorExtent& e) {
    if (e.jump < 1 || p.top - e.jump <= 1) return;
    p.top -= e.jump;
}

void MoveHome(EditorPos& p, const EditorExtent&) {
    p.cursorRow = EditorFirstRow;
    p.top = 1;
}

void MoveEnd(EditorPos& p, const EditorExtent& e) {
    p.top = LastWindowTop(e.count);
    p.cursorRow = EditorLastRow;
    KeepCursorOnListing(p, e);
}

void MoveRight(EditorPos& p) {
    p.viewCol = std::min(3, p.viewCol + 1);
}
void MoveLeft(EditorPos& p) {
    p.viewCol = std::max(1, p.viewCol - 1);
}

void ClampPos(EditorPos& p, const EditorExtent& e) {
    p.top = std::clamp<int32_t>(p.top, 1, std::max<int32_t>(1, e.count));
    KeepCursorOnListing(p, e);
}
