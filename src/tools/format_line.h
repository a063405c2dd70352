// The format and structure check's rewrite of one listing line.
//
// A line is taken as two pieces: its text (columns 1 to D + 33) and its
// code area (columns D + 34 to D + 36). The record made of them is always
// D + 38 characters: D + 36 visible, then CR LF. The length check puts the
// pieces back together unchanged; the full check also rewrites them by
// the kind of line:
//   header "\"   text kept, "  ." in the code area
//   comment "*"  text and code area kept
//   extended     text closed up from column 3, "  ." in the code area
//   entry        name closed up and upper-cased ("?" in column 13 when it
//                is no valid file name), size closed up and right-justified,
//                date digits kept and anything else "?", description cut to
//                D, "  ." in a code area that holds nothing
#pragma once

#include <string>
#include <string_view>

// Appends the record for `line` (its visible characters; a line end or
// anything beyond column D + 36 is ignored) to `out`.
void FormatLine(std::string_view line, int descLength, bool fullCheck, std::string& out);
