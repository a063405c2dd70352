// Tools > List Offline Tagged: writes the loaded listing's lines that carry
// the off-line tag ("{" in columns 14-23) to "Tagged.Lst" in the current
// directory, under a heading line, each trimmed of blanks at both ends and
// followed by an empty line. The listing stays loaded and unchanged.
#pragma once

// The tool itself; the caller saves and restores rows 2-25.
void ListTaggedFiles();
// The Tools menu row: rows 2-25 saved, the tool, rows restored.
void TaggedListCommand();
