// The work of Tools > Date/Size FMS Check without a screen: the listing
// file read into its table, each download directory compared with it, and
// each difference corrected when the front decides so (a date on the disk
// file, a size in the listing file). The menu front asks its questions,
// shows the compare window through a DateSizeView and writes each size in
// place; the batch front decides every difference alike from its request
// and gathers the sizes, so that the listing is replaced once, whole.
#pragma once

#include "console/file_replace.h"
#include "console/file_services.h"
#include "fms/text_lines.h"
#include "tools/date_size_tables.h"
#include "console/tool_outcome.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the menu front shows and decides while the core works. The hooks
// here show nothing, and Change says to correct.
class DateSizeView {
  public:
    virtual ~DateSizeView() = default;
    // The listing file cannot be opened (as the open service tells it).
    virtual void CannotOpen(const std::string&) {}
    // A notice that ends the check (shown until a key in the menu).
    virtual void Notice(const std::string&) {}
    // A service failed: the check ends, and the menu front ends the program.
    virtual void Fatal(const std::string&) {}
    // Directory k is being read.
    virtual void Directory(int) {}
    virtual void SortBegins() {}
    virtual void SortEnds() {}
    // Every so many files of a directory.
    virtual void Working() {}
    // The 31-character value lines of a file found in the listing.
    virtual void Compared(const std::string&, const std::string&) {}
    // The marked lines of what differs (empty for a value that agrees).
    virtual void Differs(const std::string&, const std::string&) {}
    // Whether to correct the difference just shown.
    virtual bool Change() { return true; }
    // Why a correction was not made (printed at row 14 in the menu).
    virtual void Problem(const std::string&) {}
};

// A loaded line (expanded memory) by its name field, columns 1-13.
struct StoreHead {
    char name[13];
    int32_t line;
};

// A disk date to set once the corrected listing is in place (gathering).
struct PendingDate {
    std::string path;
    std::string date;
};

struct DateSizeRun {
    DateSizeRun(const ToolRequest& request, ToolOutcome& out, DateSizeView& view)
        : request(request), out(out), view(view) {}
    const ToolRequest& request;
    ToolOutcome& out;
    DateSizeView& view;
    int handle = 0;
    TextLines lines;
    ListingTable table;
    bool storeKept = false;  // the listing stays loaded (expanded memory)
    bool storeStale = false; // a correction could not be made in the loaded lines
    bool stopped = false;    // a service failed: the check ends at once
    bool sizeWritten = false;
    // Sizes are kept in the lines as read, not written in place: the
    // listing's sharing lock is taken before it is read and held until the
    // corrected listing replaces it at the close (the write protocol, with
    // its backup when AutoBackup is on). Dates are set after that, so that
    // whatever can fail (a directory, the listing's write) fails before
    // the first change.
    bool gather = false;
    FileReplace replace;
    std::vector<PendingDate> dates;
    // What the listing's name held when it was read, and after each size
    // written in place: a size is written only while the name still holds
    // the file the check has open, unchanged by anyone else.
    FileIdentity readIdentity;
    // The loaded entry lines by name field, then line number: made once,
    // when a size is first corrected in a loaded line that is not at the
    // file line's number.
    std::unique_ptr<StoreHead[]> storeHeads;
    size_t storeHeadCount = 0;
    bool headsBuilt = false;
};

// Reads the listing file into the table; the file stays open for the size
// corrections. False when it cannot be opened or read (told, Failed).
bool DateSizeLoad(DateSizeRun& run);
// The two halves of DateSizeLoad: the file opened (locked when gathering)
// with the room for its lines made, then read into the table.
bool DateSizeOpen(DateSizeRun& run);
bool DateSizeRead(DateSizeRun& run);
// Compares download directory k (1-based) with the table. False when the
// check must end (told, Failed).
bool DateSizeDirectory(DateSizeRun& run, int k);
// Closes the listing file (gathering: writes the corrected listing in its
// place first, then sets the dates); the status set: FailedAfterChange
// when a failure came after something was changed.
void DateSizeClose(DateSizeRun& run);
// The directories in turn, nothing shown; `view` decides each difference.
bool RunDateSize(DateSizeRun& run);
