// Tools > Format/Structure FMS...: rewrites the current listing line by
// line into "NewForm.Fms" in the current directory, every line at the
// full record width of the configured description length and, with the
// full check ("FixFMS"), every field normalised (format_line.h). The lines
// come from the loaded listing, which is then unloaded, or else from the
// current listing file. The listing's own file is never written.
#pragma once

// The command; the caller saves and restores screen rows 2-24.
void FormatCheck();
