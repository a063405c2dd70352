// The expanded-memory line store: the listing's lines kept in pages of the
// expanded-memory manager, with a window of lines in ordinary memory.
//
// Page layout: R = DescLength + 38 bytes a line, exactly as in the file;
// L = 16384 div R lines a page; line k (from 1) is in logical page
// (k - 1) div L at byte offset ((k - 1) mod L) * R; the bytes after the
// L-th record of a page hold no line. The handle takes N div L + 3 pages
// (N = lines of the file when it was set up), three spare pages for growth.
// Physical page 0 is the working window; physical page 1 joins it when
// lines move across a page boundary.
//
// FmsStore (listing_store.h) calls these while EmsStoreInUse is set; other
// modules use FmsStore, except for the window fetch of the editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

int EmsLinesPerPage(int descLength); // L
// Pages for a listing of `lines` lines: lines div L + 3.
int32_t EmsPagesFor(int64_t lines, int descLength);

// Driver check, the "Memory Status" window (rows 4-16, columns 42-76) and
// the page allocation for CurFile. Returns the handle, -1 when expanded
// memory is there but UseEms is off (no pages taken), 0 when expanded
// memory cannot be used. A missing driver or a failing call ends the
// program with its text.
int EmsSetup();
int EmsHandle(); // the handle held, 0 when none

// Copies CurFile into the pages (taking more pages first when the file
// has grown beyond those held). Returns 0, the file services' error number
// when the file cannot be opened, or -1 when no pages can be had for it.
// A failing map or read ends the program with its text.
int EmsLoad();
int32_t EmsLineCount(); // N

// Fills the window with lines start .. start + L (shows "Paging" on row
// 25 meanwhile); stops at the first blank line, setting EmsBlankLine.
void EmsFetchWindow(int32_t start);
int32_t EmsWindowStart();
int32_t EmsWindowEnd(); // one past the window's last line
// The line from the window, fetching a window that starts at it when it
// lies outside; 84 characters, blanks beyond N.
std::string EmsLineAt(int32_t line);

// The R bytes of a line (blanks beyond N).
std::string EmsReadLine(int32_t line);
// Stores the first W characters of EntryBuffer slot 0 into the line's
// record; its line end stays as it was. "Opps" when the page cannot be mapped.
void EmsWriteLine(int32_t line);
// Stores the first R characters of an 84-character text into the record.
void EmsWriteText(int32_t line, std::string_view text);

// Inserts the lines before line `position`; false with a message (and
// nothing changed) when the pages held cannot take them.
bool EmsInsertLines(int32_t position, const std::vector<std::string>& lines);
// InsertEntry on the pages: the EntryBuffer lines in the store's order.
bool EmsInsert(int32_t position);
// Removes line `position` and the `extra` lines after it.
void EmsDelete(int32_t position, int32_t extra);

// Writes the N lines to the open file; false on a write error (the error
// is left in the file services for the caller to report).
bool EmsWrite(int fileHandle);
// Gives the pages back to the manager.
void EmsRelease();
// Forgets the listing (N = 0, the window emptied); the pages stay held.
void EmsClear();
