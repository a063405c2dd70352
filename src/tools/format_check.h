// Tools > Format/Structure FMS...: rewrites the current listing line by
// line into "NewForm.Fms" in the current directory, every line at the
// full record width of the configured description length and, with the
// full check ("FixFMS"), every field normalised (format_line.h). The lines
// come from the loaded listing, which is then unloaded, or else from the
// current listing file. The listing's own file is never written.
#pragma once

#include "console/tool_outcome.h"

// The check without a screen: rewrites the loaded listing, or else the
// current listing file, into "NewForm.Fms"; the full check unless
// request.lengthOnly. The first progress step is "Check/Reformat", the
// others "Checking Format/Structure" and the line number. Status Findings when a line changed (one finding: how
// many), Ok when none did, Failed when nothing was written (the previous
// NewForm.Fms kept; errorText is the notice, or the listing's name and
// " Can Not be Opened"). A loaded listing stays loaded.
void FormatCore(const ToolRequest& request, ToolOutcome& out);
// `tarn-mgr format`: the check of CurFile (or of the loaded listing, then
// unloaded).
bool BatchFormat(const ToolRequest& request, ToolOutcome& out);

// The command; the caller saves and restores screen rows 2-24.
void FormatCheck();
