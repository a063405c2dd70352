// Layer 4 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses only
// fms, console and platform.
//
// The category codes check: the lines of the loaded listing whose category
// code the category file does not make valid, listed in "CHCKCODE.DAT" in
// the current directory. The core works without a screen; the viewer's
// Alt-C (category_codes.h) and the batch command `codes` are its fronts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/tool_outcome.h"

extern const char* const CodeCheckFile; // "CHCKCODE.DAT"

// What the check tells its front as it goes; either may be empty.
struct CodeCheckHooks {
    // A line with an unknown code, as the listing holds it (D + 36
    // characters), when it is found.
    std::function<void(const std::string& line)> unknown;
    // Every few hundred lines: the line reached and the listing's count.
    std::function<void(int32_t line, int32_t count)> working;
    // No listing is loaded: called once the file's headings are written,
    // before the file is put in place.
    std::function<void()> noListing;
    // Every code of the loaded listing is known: called before the file
    // is put in place.
    std::function<void()> allKnown;
};

// Writes "CHCKCODE.DAT" (its three heading lines; then every line of the
// loaded listing with an unknown code, blanks at both ends removed, or
// "No Catagory Codes Found that are not in DIR.CAT"; with no listing
// loaded only the headings) through the one replace sequence. Status:
// Findings when a code was unknown (each such line is a finding), Ok when
// none was or no listing is loaded, Failed when the file could not be
// written (the previous one then stays).
void CheckCodesCore(const std::vector<std::string>& records, const CodeCheckHooks& hooks,
                    ToolOutcome& out);

// `tarn-mgr codes`: reads the category file and loads CurFile when no
// listing is loaded, then checks. A category file or listing that cannot
// be read fails with its notice and writes nothing.
bool BatchCodes(const ToolRequest& request, ToolOutcome& out);
