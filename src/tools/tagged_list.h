// Tools > List Offline Tagged: writes the loaded listing's lines that carry
// the off-line tag ("{" in columns 14-23) to "Tagged.Lst" in the current
// directory, under a heading line, each trimmed of blanks at both ends and
// followed by an empty line. The listing stays loaded and unchanged.
#pragma once

#include "console/tool_outcome.h"

#include <functional>

// The work without a screen: writes "Tagged.Lst" from the loaded listing
// through the result file; `step` (may be empty) is called for each line.
// Failed, with the system's text, when no listing is loaded, when it is
// empty, or when the file cannot be written (the old one then stays).
bool WriteTaggedList(const ToolRequest& request, ToolOutcome& out,
                     const std::function<void(long long)>& step);
// `tarn-mgr tagged`: loads the current listing when none is loaded (and
// lets it go afterwards), then writes the list. Ok when it was written.
bool BatchTaggedList(const ToolRequest& request, ToolOutcome& out);

// The tool itself; the caller saves and restores rows 2-25.
void ListTaggedFiles();
// The Tools menu row: rows 2-25 saved, the tool, rows restored.
void TaggedListCommand();
