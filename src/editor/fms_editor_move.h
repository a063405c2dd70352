// Movement model of the FMS editor: which line is on the top row, which
// screen row holds the cursor and which line column is shown in screen
// column 1. Pure arithmetic on the line count, so every key costs the same
// whatever the size of the listing.
#pragma once

#include <cstdint>

constexpr int EditorFirstRow = 2;
constexpr int EditorLastRow = 24;
constexpr int EditorRows = EditorLastRow - EditorFirstRow + 1; // 23

struct EditorPos {
    int32_t top = 1;   // line shown on row 2
    int cursorRow = 2; // 2 .. 24
    int viewCol = 1;   // 1 .. 3
};

// The line under the cursor.
inline int32_t CurrentLine(const EditorPos& p) {
    return p.top + p.cursorRow - EditorFirstRow;
}

// The listing geometry a move needs. `paged` selects the rules of the
// expanded-memory store (PgUp by 22 lines, Ctrl-PgDn and End never put the
// top line below the last 23 lines).
struct EditorExtent {
    int32_t count = 0;
    int32_t jump = 200;
    bool paged = false;
};

void MoveUp(EditorPos& p, const EditorExtent& e);
void MoveDown(EditorPos& p, const EditorExtent& e);
void MovePgUp(EditorPos& p, const EditorExtent& e);
void MovePgDn(EditorPos& p, const EditorExtent& e);
void MoveJumpDown(EditorPos& p, const EditorExtent& e); // Ctrl-PgDn
void MoveJumpUp(EditorPos& p, const EditorExtent& e);   // Ctrl-PgUp
void MoveHome(EditorPos& p, const EditorExtent& e);
void MoveEnd(EditorPos& p, const EditorExtent& e);
void MoveRight(EditorPos& p);
void MoveLeft(EditorPos& p);

// Brings a position back inside the listing after lines were removed or
// added: the top line within 1 .. count and the cursor on an existing line.
void ClampPos(EditorPos& p, const EditorExtent& e);

// The top line of the last window (count - 22, not below 1).
int32_t LastWindowTop(int32_t count);
