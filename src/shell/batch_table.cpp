#include "shell/batch_table.h"

#include "tools/category_check.h"
#include "tools/date_size_check.h"
#include "tools/download_listing.h"
#include "tools/format_check.h"
#include "tools/reconcile.h"
#include "tools/sort_listing.h"
#include "tools/tagged_list.h"

namespace {

// One row per command; each tool's core adds its own.
const std::vector<BatchCommand> Commands = {
    {"reconcile", "--chained --no-report --no-cross-check",
     "reconcile the listings with the download directories (FILECOMP.DAT)", BatchReconcile},
    {"sort", "--by=", "sort the listing into SORTED.FMS (--by=date or --by=name)", BatchSort},
    {"format", "--length-only", "format and structure check into NewForm.Fms", BatchFormat},
    {"tagged", "", "the off-line tagged entries into Tagged.Lst", BatchTaggedList},
    {"download", "--single",
     "the downloadable listing: a file per code, or DOWNLOAD.FMS with --single", BatchDownload},
    {"datesize", "--apply",
     "the date and size differences with the disk (--apply corrects them)", BatchDateSizeCheck},
    {"codes", "", "the category codes check: unknown codes listed in CHCKCODE.DAT", BatchCodes},
};

} // namespace

const std::vector<BatchCommand>& BatchCommands() {
    return Commands;
}

const BatchCommand* FindBatchCommand(const std::string& name) {
    for (const BatchCommand& c : Commands)
        if (name == c.name) return &c;
    return nullptr;
}
