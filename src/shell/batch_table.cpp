#include "shell/batch_table.h"

#include "editor/import_batch.h"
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
     "Reconcile the listings with the download directories (FILECOMP.DAT)", BatchReconcile},
    {"sort", "--by=", "Sort the listing into SORTED.FMS (--by date or --by name)", BatchSort},
    {"format", "--length-only", "Check and rewrite the listing's format into NewForm.Fms",
     BatchFormat},
    {"tagged", "", "Write the off-line tagged entries to Tagged.Lst", BatchTaggedList},
    {"download", "--single",
     "Make the downloadable listing: a file per code, or DOWNLOAD.FMS with --single",
     BatchDownload},
    {"datesize", "--apply", "List the date and size differences with the disk (--apply corrects)",
     BatchDateSizeCheck},
    {"codes", "", "Check the category codes: unknown ones listed in CHCKCODE.DAT", BatchCodes},
    {"import", "DIR --code=", "Import the new files of directory DIR into the listing", BatchImport},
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
