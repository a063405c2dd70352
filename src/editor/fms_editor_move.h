// Movement model of the FMS editor: which line is on the top row, which
// screen row holds the cursor and which line column is shown in screen
// column 1. Pure arithmetic on the line count, so every key costs the same
// whatever the size of the listing.
#pragma once

#include <cstdint>

// Rows are grid rows: the listing runs from row 2 down to the row above
// the last, 23 rows on a 25-row screen (EditorExtent::rows).
constexpr int EditorFirstRow = 2;
constexpr int EditorRows = 23; // on 25 rows

struct EditorPos {
    int32_t top = 1;   // line shown on row 2
    int cursorRow = 2; // 2 .. the last listing row
    int viewCol = 1;   // 1 .. 3
};

// The line under the cursor.
inline int32_t CurrentLine(const EditorPos& p) {
    return p.top + p.cursorRow - EditorFirstRow;
}

// The listing geometry a move needs. `paged` selects the rules of the
// expanded-memory store (PgUp by one line less than the rows shown,
// Ctrl-PgDn and End never put the top line below the last window).
// `rows` is the listing rows shown (23 on 25 rows); pages move by it.
struct EditorExtent {
    int32_t count = 0;
    int32_t jump = 200;
    bool paged = false;
    int rows = EditorRows;
};

// The grid row of the last listing row.
inline int EditorLastRow(const EditorExtent& e) { return EditorFirstRow + e.rows - 1; }

void MoveUp(EditorPos& p, const EditorExtent& e);
void MoveDown(EditorPos& p, const EditorExtent& e);
void MovePgUp(EditorPos& p, const EditorExtent& e);
void MovePgDn(EditorPos& p, const EditorExtent& e);
void MoveJumpDown(EditorPos& p, const EditorExtent& e); // Ctrl-PgDn
void MoveJumpUp(EditorPos& p, const EditorExtent& e);   // Ctrl-PgUp
void MoveHome(EditorPos& p, const EditorExtent& e);
void MoveEnd(EditorPos& p, const EditorExtent& e);
void MoveRight(EditorPos& p);
// The mouse wheel: the window moves one line while the cursor stays on its
// line, unless that line leaves the window (the cursor then stays on the
// first or last row). Nothing when no line lies beyond the window that way.
void ScrollUp(EditorPos& p, const EditorExtent& e);
void ScrollDown(EditorPos& p, const EditorExtent& e);
void MoveLeft(EditorPos& p);

// Brings a position back inside the listing after lines were removed or
// added: the top line within 1 .. count and the cursor on an existing line.
void ClampPos(EditorPos& p, const EditorExtent& e);

// The top line of the last window (count - rows + 1, not below 1).
int32_t LastWindowTop(int32_t count, int rows = EditorRows);
