// The work of Tools > Reconcile FMS dsk/dir without a screen: the listing
// names, the download directories' names, the four sections and the report
// "FILECOMP.DAT". The menu front asks the questions and shows the window
// through a ReconcileView; the batch front runs every step with the
// answers of its request and a view that shows nothing.
#pragma once

#include "console/result_file.h"
#include "tools/reconcile_names.h"
#include "console/tool_outcome.h"

#include <functional>
#include <string>
#include <vector>

// What the menu front shows while the core works. Each hook does nothing
// here, as the batch front wants it.
class ReconcileView {
  public:
    virtual ~ReconcileView() = default;
    // A result line, printed in the window (reported or screen-only).
    virtual void Show(const std::string&) {}
    // A warning at the result row; the menu front waits for a key.
    virtual void Warn(const std::string&) {}
    // A listing that cannot be opened, as the open service tells it.
    virtual void CannotOpen(const std::string&) {}
    // The result window starts again at its top row.
    virtual void Restart() {}
    virtual void Item(long long) {}
    virtual void Sort(const std::function<void()>& sort) { sort(); }
    virtual void FreeMemory() {}
    virtual void Bell() {}
};

struct ReconcileDirectory {
    std::string path;    // trimmed
    std::string pattern; // path + "\*.*"
};

// One run: its answers, what it has read so far and what it reports.
struct ReconcileRun {
    ReconcileRun(const ToolRequest& request, ToolOutcome& out, ReconcileView& view)
        : request(request), out(out), view(view) {}
    const ToolRequest& request;
    ToolOutcome& out;
    ReconcileView& view;
    std::vector<ReconcileDirectory> dirs;
    std::vector<ListedName> names;
    // The disk-name table: each download directory's names, sorted (in
    // configured order; empty for a directory without files). Together
    // they are the table in the order of its name, then its directory.
    std::vector<std::vector<ListedName>> disk;
    ResultFile report;
    bool writing = false;
    // Findings past the first ReconcileFindingsKept while the report is
    // written: the report holds them, the outcome their number.
    long long unkept = 0;
};
constexpr std::size_t ReconcileFindingsKept = 1000;

// The steps, in order; a step that returns false has set `out` Failed.
// The download directories taken from the configuration and the memory
// checked. The directories are read once each, in section 2: a count
// beforehand would read each of them twice.
bool ReconcilePrepare(ReconcileRun& run);
// The listing names read (chained or plain, as the request says) and
// sorted; a loaded listing is unloaded once they are taken.
bool ReconcileReadNames(ReconcileRun& run);
// The report begun, when the request wants one.
bool ReconcileStartReport(ReconcileRun& run);
// Sections 1 and 2; the disk-name table read and sorted. False when a
// directory cannot be read (the report is then not written).
bool ReconcileDuplicates(ReconcileRun& run);
// Sections 3 and 4.
void ReconcileCrossCheck(ReconcileRun& run);
// The report put in place; the status set. False when it failed.
bool ReconcileFinish(ReconcileRun& run);

// Every step with the request's answers and no screen. With a report,
// the outcome keeps its first ReconcileFindingsKept findings and then
// "and N more findings in FILECOMP.DAT"; without one, every finding.
bool RunReconcile(ReconcileRun& run);
