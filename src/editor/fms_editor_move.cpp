/*
 * Works out where the window and the cursor go for each movement, changing only the caller's
 * EditorPos. Single steps move the cursor inside the window and shift the top line only at its
 * edge. Moves that could leave the cursor below the last line finish in KeepCursorOnListing. The
 * steps assume a valid position, so ClampPos has to follow a change of line count or window
 * height.
 */
#include "editor/fms_editor_move.h"

#include <algorithm>

int32_t LastWindowTop(int32_t count, int rows) {
    return std::max<int32_t>(1, count - (rows - 1));
}

// Keeps the cursor on a line that exists (row 2 for an empty listing).
static void KeepCursorOnListing(EditorPos& p, const EditorExtent& e) {
    int32_t lastRow = e.count - p.top + EditorFirstRow;
    if (p.cursorRow > lastRow)
        p.cursorRow = static_cast<int>(std::max<int32_t>(EditorFirstRow, lastRow));
    p.cursorRow = std::clamp(p.cursorRow, EditorFirstRow, EditorLastRow(e));
}

void MoveUp(EditorPos& p, const EditorExtent&) {
    if (p.cursorRow == EditorFirstRow && p.top > 1)
        --p.top;
    else if (p.cursorRow > EditorFirstRow)
        --p.cursorRow;
}

void MoveDown(EditorPos& p, const EditorExtent& e) {
    if (p.cursorRow == EditorLastRow(e) && p.top + (e.rows - 1) < e.count)
        ++p.top;
    else if (p.cursorRow < EditorLastRow(e) && CurrentLine(p) < e.count)
        ++p.cursorRow;
}

void ScrollUp(EditorPos& p, const EditorExtent& e) {
    if (p.top <= 1) return;
    --p.top;
    if (p.cursorRow < EditorLastRow(e)) ++p.cursorRow;
}

void ScrollDown(EditorPos& p, const EditorExtent& e) {
    if (p.top + (e.rows - 1) >= e.count) return;
    ++p.top;
    if (p.cursorRow > EditorFirstRow) --p.cursorRow;
}

void MovePgUp(EditorPos& p, const EditorExtent& e) {
    p.cursorRow = EditorFirstRow;
    p.top = std::max<int32_t>(1, p.top - (e.paged ? e.rows - 1 : e.rows));
}

void MovePgDn(EditorPos& p, const EditorExtent& e) {
    p.cursorRow = EditorFirstRow;
    // With 100 lines and 23 rows, top 53 goes to 75, but top 54 goes straight to the last window
    // at 78.
    if (p.top < e.count - 2 * (e.rows - 1) - 2)
        p.top += e.rows - 1;
    else
        p.top = LastWindowTop(e.count, e.rows);
}

void MoveJumpDown(EditorPos& p, const EditorExtent& e) {
    // A jump that would reach the last line is refused, not shortened: with 300 lines and a jump
    // of 200, top 99 goes to 299 and top 100 stays.
    if (e.jump < 1 || p.top + e.jump >= e.count) return;
    p.top += e.jump;
    if (e.paged) p.top = std::min(p.top, LastWindowTop(e.count, e.rows));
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
    p.top = LastWindowTop(e.count, e.rows);
    p.cursorRow = EditorLastRow(e);
    KeepCursorOnListing(p, e);
}

void MoveRight(EditorPos& p) {
    p.viewCol = std::min(3, p.viewCol + 1);
}
void MoveLeft(EditorPos& p) {
    p.viewCol = std::max(1, p.viewCol - 1);
}

void ClampPos(EditorPos& p, const EditorExtent& e) {
    // Fewer rows than before (a smaller window): the line under the cursor
    // stays under it.
    if (p.cursorRow > EditorLastRow(e)) {
        // The top line moves down by as many rows as the cursor moves up, so CurrentLine is
        // unchanged.
        p.top += p.cursorRow - EditorLastRow(e);
        p.cursorRow = EditorLastRow(e);
    }
    p.top = std::clamp<int32_t>(p.top, 1, std::max<int32_t>(1, e.count));
    KeepCursorOnListing(p, e);
}
