#include "shell/batch_table.h"

#include "tools/date_size_check.h"
#include "tools/reconcile.h"
#include "tools/tagged_list.h"

namespace {

// One row per command; each tool's core adds its own.
const std::vector<BatchCommand> Commands = {
    {"reconcile", "--chained --no-report --no-cross-check", "Reconcile the listings against the download directories (FILECOMP.DAT)", BatchReconcile},
    {"tagged", "", "Write the off-line tagged entries to Tagged.Lst", BatchTaggedList},
    {"datesize", "--apply", "List the date and size differences against the disk (--apply corrects them)", BatchDateSizeCheck},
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
