// Tools > Reconcile FMS dsk/dir: compares the names the current listing
// (and up to three listings chained to it) names with the files in the
// configured download directories, and reports in four sections, on screen
// and, when asked, in "FILECOMP.DAT":
//   1. names the listings name more than once;
//   2. file names found in more than one download directory;
//   3. listed names in none of the directories;
//   4. files in the directories that no listing names.
// Sections 3 and 4 run only when the cross-check is confirmed. A loaded
// listing is unloaded once its names are taken (asking first when it holds
// unwritten changes); an unloaded one is only read from its file.
#pragma once

#include "console/tool_outcome.h"

// The tool itself; the caller saves and restores rows 2-24.
void Reconcile();
// The Tools menu row: rows 2-24 saved, the tool, rows restored.
void ReconcileCommand();
// `tarn-mgr reconcile`: the same work with the request's answers (a report
// unless writeReport is false, chains when chained, the cross-check unless
// crossCheck is false); the listing file is read, never loaded. Findings
// when anything but the "No ..." lines was reported.
bool BatchReconcile(const ToolRequest& request, ToolOutcome& out);
