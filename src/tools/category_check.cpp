/*
 * Checks the category code of each listing line against the known codes and writes the lines with
 * unknown ones to a result file. CheckCodesCore does the work without a screen of its own and
 * reports through optional hooks and a ToolOutcome. BatchCodes is the batch front: it loads the
 * category records, then the listing, and passes both on. The listing itself is shared state, read
 * through FmsStore and the FmsLoaded flag.
 */
#include "tools/category_check.h"

#include "console/app_state.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "fms/tool_listing_load.h"
#include "tools/category_file.h"

const char* const CodeCheckFile = "CHCKCODE.DAT";

namespace {

constexpr int ProgressEvery = 512;
// Findings kept for the front beyond which only their number is told (the
// file holds them all).
constexpr size_t MaxFindings = 100000;

void Failed(ToolOutcome& out, int error, const std::string& text) {
    out.status = ToolStatus::Failed;
    out.error = error;
    out.errorText = text;
}

// Checks every line of the loaded listing; returns the number of unknown
// codes found.
long long CheckListing(const ValidCodes& valid, const CodeCheckHooks& hooks, ResultFile& file,
                       ToolOutcome& out) {
    // The code is taken from the last CodeWidth columns of this width. Padding before the cut
    // matters, as substr throws when its start lies past the end of the line.
    const int width = VisibleWidth();
    const int32_t count = FmsStore.Count();
    long long found = 0;
    for (int32_t i = 1; i <= count; ++i) {
        if (i % ProgressEvery == 0 && hooks.working) hooks.working(i, count);
        std::string line = PadLine(FmsStore.LineAt(i)).substr(0, width);
        // Lines that begin with two blanks are not checked for a code.
        if (line.compare(0, 2, "  ") == 0) continue;
        if (valid.Knows(line.substr(width - CodeWidth))) continue;
        if (hooks.unknown) hooks.unknown(line);
        std::string trimmed = std::string(TrimBlanks(line));
        file.Line(trimmed);
        // The file gets the line first, because the move leaves `trimmed` without a dependable
        // value.
        if (out.findings.size() < MaxFindings) out.findings.push_back(std::move(trimmed));
        ++found;
    }
    out.lines = count;
    // With 100005 unknown codes the list holds 100000 lines and then "... 5 more in CHCKCODE.DAT".
    if (found > static_cast<long long>(MaxFindings))
        out.findings.push_back("... " +
                               std::to_string(found - static_cast<long long>(MaxFindings)) +
                               " more in " + CodeCheckFile);
    return found;
}

} // namespace

void CheckCodesCore(const std::vector<std::string>& records, const CodeCheckHooks& hooks,
                    ToolOutcome& out) {
    // Drops whatever the caller left in `out`, so a caller's own notices must be added after this
    // call.
    out = {};
    const ValidCodes valid(records);
    ResultFile file;
    if (!file.Begin(CodeCheckFile)) {
        Failed(out, file.Error(), ErrorNotice(file.Error()));
        return;
    }
    for (int n : {123, 124, 125})
        file.Line(Msg(n));
    long long found = 0;
    // Without a loaded listing the file is still finished, with just its three heading lines, and
    // the status is Ok.
    if (Flag(FmsLoaded)) {
        found = CheckListing(valid, hooks, file, out);
        if (found == 0) {
            file.Line(Msg(kNoCatagoryCodesFound));
            if (hooks.allKnown) hooks.allKnown();
        }
    } else if (hooks.noListing) {
        hooks.noListing();
    }
    // The file counts as written only once Finish succeeds; on failure the findings are dropped as
    // well.
    if (!file.Finish()) {
        Failed(out, file.Error(), ErrorNotice(file.Error()));
        out.findings.clear();
        return;
    }
    out.written.push_back(CodeCheckFile);
    out.status = found > 0 ? ToolStatus::Findings : ToolStatus::Ok;
}

bool BatchCodes(const ToolRequest& request, ToolOutcome& out) {
    out = {};
    std::vector<std::string> records;
    CategoryRead read;
    LoadCategoryRecords(records, read);
    if (read.error != 0) {
        Failed(out, read.error, CategoryOpenNotice(read.error));
        return false;
    }
    // An empty request keeps the CurFile already set.
    if (!request.listing.empty()) CurFile = request.listing;
    if (!LoadListingForTool(out)) return false;
    CodeCheckHooks hooks;
    if (request.progress)
        hooks.working = [&](int32_t line, int32_t count) {
            request.progress(count > 0 ? static_cast<int>(100LL * line / count) : -1,
                             "Checking category codes");
        };
    CheckCodesCore(records, hooks, out);
    // Goes in front of the findings and leaves the status as it is.
    if (read.cut && out.status != ToolStatus::Failed)
        out.findings.insert(out.findings.begin(), Msg(kFirst100CategoriesRead));
    // Unknown codes still count as a completed run; only Failed returns false.
    return out.status != ToolStatus::Failed;
}
