// Tools > Date/Size FMS Check: compares the date and size of every file in
// the download directories that the current listing names with the
// listing's date and size, and corrects them automatically or after asking:
// a differing date on the disk file (set to the listing's date at 12:00; a
// two-digit year 80-99 is 1980-1999, 00-79 is 2000-2079), a differing size
// in columns 14-21 of the listing file's line, written in place.
#pragma once

#include "console/program_end.h"
#include "console/tool_outcome.h"

// Asks for the end of the program when a directory or date service fails
// (see TellServiceFailure).
ProgramEnd DateSizeCheck();
// `tarn-mgr datesize`: every difference listed (the listing's line, then
// "<>" and the disk file's path, size and date), nothing changed; with
// `apply`, every difference corrected as the Auto answer corrects it.
// Findings when a difference was found.
bool BatchDateSizeCheck(const ToolRequest& request, ToolOutcome& out);
