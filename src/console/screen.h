// The text screen and the keyboard.
//
// The screen is a grid of cells (a CP437 character byte and an attribute
// byte). Every drawing operation writes only into the grid; cells beyond
// the grid are dropped. The grid reaches the terminal only when the
// program waits for the keyboard (PollKey, WaitKey, KeysWaiting, Pause) or
// ends.
//
// Screens are drawn on rows 1-25, columns 1-80, whatever the terminal's
// size. The grid is as tall as the terminal (24 rows and up) and row
// numbers are laid onto it so: rows 1-23 are grid rows 1-23, row 25 is the
// last grid row and row 24 the one above it, so the status row stays at
// the bottom and frames that run from row 2 to row 24 end above it. A
// rectangle that runs to row 24 or 25 takes in every grid row down to
// where those lie. At 25 rows this is the grid itself; at 24, rows 23 and
// 24 are the same. List views show more lines on a taller grid: grid row
// k is screen row ScreenRowOf(k) (rows 26 and up name the grid rows
// between row 23 and the last two).
#pragma once

#include "platform/terminal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int ScreenRows = 25;
constexpr int ScreenCols = 80;
// Passed as an attribute: change only the characters of the touched cells.
constexpr int KeepAttr = 255;

using Cell = TermCell; // ch, attr

// A place on the screen: row 1-25, column 1-80.
struct ScreenPos {
    int row;
    int col;
};

struct SavedBlock {
    int top = 0, left = 0, bottom = 0, right = 0; // as given to SaveRect
    int gridTop = 0, gridBottom = 0;  // the grid rows they lay on
    int gridRows = 0, gridCols = 0;   // the grid's size when it was saved
    std::vector<Cell> cells; // row-major
};

enum class DisplayKind { Colour, Monochrome };
enum class CursorShape { Underline, Block };

DisplayKind DetectDisplay();

void PutText(std::string_view text, int row, int col, int attr);
void PutTextAtCursor(std::string_view text, int attr);
void FillRect(int top, int left, int bottom, int right, int attr);
void PaintRect(int top, int left, int bottom, int right, int attr);
void DrawFrame(int top, int left, int bottom, int right, int style, int attr);
// From the cursor cell down, one row per text: texts firstLine..firstLine+count-1
// of `lines` (1-based; missing texts show as blanks), each from 1-based
// position `fromPos`, cut or blank-filled to `width` cells.
void PutLines(const std::vector<std::string>& lines, int firstLine, int count, int fromPos,
              int width, int attr);
SavedBlock SaveRect(int top, int left, int bottom, int right);
void RestoreRect(int top, int left, int bottom, int right, const SavedBlock& block);

void SetCursor(int row, int col, bool visible);
void SetCursorShape(CursorShape shape);
int CursorRow();
int CursorCol();
bool CursorVisible();

// Reading the grid back (shadows, tests).
Cell CellAt(int row, int col);
std::string RowText(int row); // the 80 characters of a row

// The grid's size: rows (24 and up) and columns (80 and up).
int ScreenHeight();
int ScreenWidth();
// The grid row that screen row `row` lies on, and the screen row that
// lies on grid row `gridRow`.
int GridRow(int row);
int ScreenRowOf(int gridRow);
// The lines a list view that runs from row 2 to the row above the last
// shows: 23 on 25 rows.
int ListRows();

// Keyboard.
std::string PollKey();  // "" / one char / "\0" + scan code
int WaitKey();          // discards type-ahead, then waits; returns the key code
int KeysWaiting();
int KeyCode(std::string_view keyText); // the code of a PollKey text (0 for "")
bool AltHeld();
void Pause(int ticks);  // 18.2 ticks a second
void Beep();
// Long work (scans, sorts, writes) calls this often, every few hundred
// lines or files: the screen reaches the terminal at most every 100 ms, so
// spinners, counters and notices move while nothing waits for a key.
void PresentWhileWorking();            // the terminal bell (the headless console counts them)
