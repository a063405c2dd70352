// The loaded FMS listing (FmsStore), the EntryBuffer through which new and
// moved lines reach it, and the load, write, unload and new-listing flows.
//
// One listing is loaded at a time. Its lines (1 .. Count) are 84-character
// texts (fms_line.h). They live either in ordinary memory or, while the
// EmsStoreInUse flag is set, in expanded-memory pages (ems_store.h) with a
// window of lines in ordinary memory; every operation below works the same
// in both modes, and the rest of the program reads and changes lines only
// through them. Any change to the lines clears FmsWritten: a listing
// written and then changed counts as unwritten again.
//
// The store (listing_store.cpp) never draws, asks or waits: its cores
// return a StoreReport. The operations marked "menu front" below show the
// store's notices and ask its questions; they are defined with the
// commands (listing_commands.cpp) and are what the editor, the tools and
// the shell call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class FileReplace;
struct FileIdentity;

// What a load or write did, for the command that runs it to tell.
struct StoreReport {
    int error = 0;              // file services error number; 0 when it worked
    std::string file;           // the file it concerns
    std::string text;           // the notice as the menu command shows it ("Error 86 occurred - Sharing conflict", "DIR01.FMS Not Written", "Not Enough Available Memory to Load")
    bool changedOnDisk = false; // a write refused because the listing changed on disk since loaded
    bool refused = false;       // the load was refused (memory) and the old listing kept (unless LastLoadLostLines()); an insert refused for want of room
    bool written = false;       // the write put the new listing in place (even when `error` tells of a backup or sync that failed after it)
};
// The sort's work fields of a line; blank or zero elsewhere.
struct FmsSortWork {
    char mark = ' ';
    int32_t numbers[5] = {}; // 32-bit: a listing may hold any number of extended lines
    char text[6] = {' ', ' ', ' ', ' ', ' ', ' '};
};

class FmsListing {
  public:
    int32_t Count() const;
    // Requires: 1 <= index <= Count(). The line: a view of its record of R
    // bytes where the store holds it, as the file holds it (its text, CR
    // LF); the 84-character text is this blank-padded (PadLine). Valid
    // until the lines next change. 84 blanks outside 1 .. Count().
    std::string_view LineAt(int32_t index) const;
    // Ordinary memory: LineAt's record. Empty in expanded memory (see
    // EmsRecordAt) and outside 1 .. Count().
    std::string_view RecordAt(int32_t index) const;
    // Replaces the line; a shorter text is blank-padded, a longer one cut
    // at R (the file keeps no more of it).
    void SetLine(int32_t index, std::string_view text);
    // Inserts the EntryBuffer lines before line `position` (1 .. Count()+1):
    // when ExtLinesPending, slots 5 down to 1 whose text is longer than 3
    // characters after leading blanks, then slot 0 when not empty. Appends
    // the buffer to the shunt file when Shunt is on, then empties it.
    // False (and nothing changed) when the expanded-memory store has no
    // room for the lines. Menu front.
    bool InsertEntry(int32_t position);
    // Shows " Entry Appended to Current FMS", appends every non-empty slot
    // (5 down to 0) at the end, shunts, pauses a second and empties the
    // buffer. Menu front.
    bool AppendEntry();
    // Removes line `position` and the `extra` lines after it.
    void DeleteLines(int32_t position, int32_t extra);

    // Plain line operations for the tools that build or reshape listings.
    // False (nothing changed, and told) when there is no room for the
    // lines. Menu fronts of InsertListingLines.
    bool InsertLine(int32_t position, std::string_view text);
    bool AppendLine(std::string_view text);
    bool InsertLines(int32_t position, const std::vector<std::string>& lines);

    // The sort's work fields of a line (allocated on first use).
    FmsSortWork& SortWork(int32_t index);

    // Bytes held for the lines in ordinary memory.
    int64_t MemoryBytes() const;
};
extern FmsListing FmsStore;

// Six slots: for an entry, slot 0 the entry line and slots 1 .. 5 its
// extended lines, slot 1 the one directly above the entry; for a block on
// the clipboard, slot 5 its first line, then 4, 3, ... `count` is the
// number of slots in use beyond the first (0 .. 5).
constexpr int EntrySlotCount = 6;
struct EntryBufferData {
    std::string slot[EntrySlotCount];
    int count = 0;
};
extern EntryBufferData EntryBuffer;
// Empties the six slots, sets the count to 0 and clears ExtLinesPending.
void ClearEntryBuffer();
// The lines InsertEntry takes from the buffer, in listing order: slots 5
// down to 1 (when ExtLinesPending) whose text is longer than 3 characters
// after leading blanks, then slot 0 when not empty; trailing blanks removed
// and each with its line end.
std::vector<std::string> EntryInsertLines();
// The lines AppendEntry takes: every slot, 5 down to 0, not empty once
// trailing blanks are removed, each with its line end.
std::vector<std::string> EntryAppendLines();
// With Shunt on and a shunt file named: appends the buffer's slots 5 down
// to 0 that are longer than 3 characters to the shunt file (created when
// missing). A failed append is cut back off the file and reported.
StoreReport ShuntEntryCore();
// ShuntEntryCore, telling a failure; false then. Menu front.
bool ShuntEntryBuffer();

// Loads CurFile into FmsStore (ordinary or expanded memory as configured); never draws, asks or waits.
StoreReport LoadListingCore();
// Writes FmsStore to CurFile through the write protocol; never draws, asks or waits. When CurFile
// changed on disk since loaded or last written and `overwriteChanged` is false, writes nothing and
// sets changedOnDisk. With `overwriteChanged` after such a refusal, it writes over the change that
// refusal reported; one made since is refused again.
StoreReport WriteListingCore(bool overwriteChanged);
// The same write protocol for a listing changed outside the store (the
// date/size check's corrected copy of the file): `bytes` become CurFile's
// contents whole, through the same work file, backup, flushes, rename and
// texts. `replace` holds CurFile's lock already, taken before the bytes
// were read; `read` is what CurFile's name held when they were read. A
// name that holds anything else by now is refused as changed on disk
// (changedOnDisk, nothing written). The store's lines are not touched.
StoreReport WriteListingBytesCore(FileReplace& replace, const FileIdentity& read,
                                  std::string_view bytes);
// The backup name a write of CurFile gives its backup: "" with AutoBackup off.
std::string ListingBackupName();
// Writes the loaded lines, as a write would put them in CurFile, to the
// file `name` instead, through the same replace sequence (a work file
// `name` + "$" beside it); CurFile, its backup and the changed state are
// left alone. Never draws, asks or waits.
StoreReport WriteListingCopyCore(const std::string& name);
// The memory need worked out by the last ordinary-memory load, refused or not.
int64_t LastLoadNeed();
// True when the last ordinary-memory load was refused its buffer after the
// old lines were let go: nothing is loaded then.
bool LastLoadLostLines();
// A look at the lines of the next load as it reads them, while each piece
// is fresh in the cache: `watch` is given the number of the first line of
// a run, its records (R bytes each, as LineAt gives them) and their count,
// runs in order from line 1, for every line but the last few, whose
// records the load may still complete (in expanded memory for every line,
// a page at a time once it is checked). A tool that scans
// every line once (the tagged list) thus saves reading the whole listing
// from memory again. The watch is dropped by the load; an empty one drops
// it before.
using LoadWatch = std::function<void(int32_t first, const char* records, int64_t count, int width)>;
void WatchNextLoad(LoadWatch watch);
// Lines 1 .. this number of the last load were given to its watch, as the
// loaded listing holds them; 0 when no watch saw the last load (none was
// set, or nothing was loaded).
int32_t LastLoadWatchedLines();
// Inserts the lines before line `position` (clamped to 1 .. Count()+1);
// refused (nothing changed) when there is no room for them.
StoreReport InsertListingLines(int32_t position, const std::vector<std::string>& lines);

// Loads CurFile (shows its memory need as " MmNeed" on row 25; refuses
// with "Not Enough Available Memory to Load" and keeps the old listing,
// setting LoadFailed). In expanded-memory mode the pages take the lines.
// Menu front of LoadListingCore.
void LoadListing();
// Writes the listing to CurFile: under the listing's sharing lock (86 when
// another program holds it), after asking when the file changed on disk
// since it was loaded or last written, to a work file beside it, flushed,
// then renamed over it in one step; with AutoBackup the old listing first
// gets a second name that then replaces the backup. A failed write keeps
// the previous file and its backup, reports the error and returns false.
// A header in line 1 holding "(name)" makes name the new CurFile.
// Menu front of WriteListingCore.
bool WriteListing();
// True when the loaded lines were changed since they were loaded or last
// written (a listing just loaded and untouched is not changed).
bool ListingChanged();
// Discards the lines; FmsLoaded becomes 0.
void UnloadListing();
// New FMS: asks for a listing name and loads it, with its notices. Menu front.
void NewListing();
// The memory estimate of the listing last loaded (count * 128 + 12560).
int64_t LoadedMemoryEstimate();
// The backup name of a listing: its file name up to the first ".", or
// the whole name when it has none, then "." and the extension; the
// directory stays.
std::string BackupName(const std::string& listing, const std::string& extension);
// The memory need of a listing of `count` lines.
int64_t MemoryNeed(int64_t count);
