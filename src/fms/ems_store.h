// Layer 3 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses only
// console and platform.
//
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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_services.h"
#include "fms/record_shape.h"

int EmsLinesPerPage(int descLength); // L
// Pages for a listing of `lines` lines: lines div L + 3.
int32_t EmsPagesFor(int64_t lines, int descLength);

// What the driver check and page allocation found, for the status window.
struct EmsSetupReport {
    // How far the set-up got; each stage has its row of the window.
    enum Stage { None, Installed, StatusOk, Version, Frame, Counts, Allocated };
    int stage = None;
    int result = 0;     // the handle, -1 when UseEms is off (no pages taken), 0 when unusable
    std::string fatal;  // set when the program must end with this text
    std::string notice; // why expanded memory is not used (no driver, an early version)
    int major = 0, minor = 0;
    uint16_t segment = 0;
    int32_t unallocated = 0, total = 0;
    int32_t pages = 0;
    int handle = 0;
};
// Driver check and, with UseEms on, the page allocation for CurFile
// (pages still held are given back first); draws nothing. A `fatal`
// report is also kept as the store's fatal failure (EmsFailedFatally).
EmsSetupReport EmsSetupCore();
// The set-up with its "Memory Status" window (rows 4-16, columns 42-76),
// defined with the commands (ems_status.cpp). Returns EmsSetupCore's
// result; a missing driver or a failing call is told with its text and
// gives 0 (EmsFailedFatally is then true). Also sets the tellers through
// which the pages' failures are shown.
int EmsSetup();

// How the store shows what it cannot report by a result: a page operation
// that failed (`fatal`: the pages are given back and the store is of no
// further use), and the window fetch under way ("Paging"). Set by the
// command layer; they only show. Without them a failure is only kept
// (EmsLastFailure) and the operation gives up.
struct EmsTellers {
    void (*failure)(const std::string& text, bool fatal) = nullptr;
    void (*paging)(bool fetching) = nullptr;
};
void SetEmsTellers(const EmsTellers& tellers);
std::string EmsLastFailure();
// True after a failure that leaves the store unusable: no driver, a
// refused allocation at set-up, a page operation that failed (the pages
// given back). No store call ends the program: the front that called
// decides (the menu program ends, a batch command fails with the text).
bool EmsFailedFatally();
// Forgets the last failure (a new run of the program starts clean).
void EmsForgetFailure();
// A number in hexadecimal without leading zeros (at most four digits).
std::string EmsHex(unsigned value);
int EmsHandle(); // the handle held, 0 when none

// Copies CurFile into the pages (taking more pages first when the file
// has grown beyond those held). Returns 0, the file services' error number
// when the file cannot be opened, or -1 when no pages can be had for it.
// A failing map or read is told as fatal (the pages given back); -2 then.
// A file whose lines are not records of R bytes is not loaded (N = 0, the
// pages stay held): EmsNotRecords, and EmsLoadFault tells its first such line.
constexpr int EmsNotRecords = -3;
// `watch`, when given, is shown each page's records once they are checked
// and final (the number of the first line, the records, their count, R),
// in order from line 1, so that a tool that looks at every line once need
// not read the pages again.
using EmsLoadWatch =
    std::function<void(int32_t first, const char* records, int64_t count, int width)>;
int EmsLoad(const EmsLoadWatch& watch = nullptr);
const RecordFault& EmsLoadFault();
// What the listing file was (its identity, size and stamp) when the last
// load measured it through the handle it read: what a later write of the
// listing compares the name with.
const FileIdentity& EmsLoadedFile();
int32_t EmsLineCount(); // N

// Fills the window with lines start .. start + L (the paging teller shows
// "Paging" meanwhile); stops at the first blank line, setting EmsBlankLine.
void EmsFetchWindow(int32_t start);
int32_t EmsWindowStart();
int32_t EmsWindowEnd(); // one past the window's last line
// The line from the window, fetching a window that starts at it when it
// lies outside: a view of its R bytes where its page holds them (84
// blanks beyond N), valid until the lines next change.
std::string_view EmsLineAt(int32_t line);

// The R bytes of a line (blanks beyond N), as a view of the record in its
// page, valid until the lines next change.
std::string_view EmsReadLine(int32_t line);
// The R bytes of a line where its page is mapped, without a copy: valid
// until the lines next change. A reader going through the lines in order
// maps each page once. Empty outside 1 .. N, or when the map fails (told
// as fatal, as for EmsReadLine).
std::string_view EmsRecordAt(int32_t line);
// Stores the first W characters of EntryBuffer slot 0 into the line's
// record; its line end stays as it was. "Opps" is told when the page cannot be mapped.
void EmsWriteLine(int32_t line);
// Stores the first R characters of an 84-character text into the record.
void EmsWriteText(int32_t line, std::string_view text);

// Inserts the lines before line `position`; false (nothing changed, the
// caller tells) when the pages held cannot take them. FmsStore.InsertEntry
// is the entry insert on the pages as in ordinary memory.
bool EmsInsertLines(int32_t position, const std::vector<std::string>& lines);
// True when the pages held take a listing of `lines` lines.
bool EmsHasRoomFor(int64_t lines);
// Removes line `position` and the `extra` lines after it.
void EmsDelete(int32_t position, int32_t extra);

// Writes the N lines to the open file; false on a write error (the error
// is left in the file services for the caller to report) or a failed map
// (told as fatal).
bool EmsWrite(int fileHandle);
// Gives the pages back to the manager (a failing release is told as fatal).
void EmsRelease();
// Forgets the listing (N = 0, the window emptied); the pages stay held.
void EmsClear();
