// Tools > Sort FMS Dir: writes the loaded listing, sorted DATED (insert
// mode 1) or ALPHA, to "SORTED.FMS" in the current directory, every entry
// with its extended lines above it, and then unloads the listing. The
// listing's own file is never written.
#pragma once

// The command; the caller saves and restores screen rows 2-25.
void SortListing();
