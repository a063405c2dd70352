#include "shell/batch_table.h"

#include "editor/import_batch.h"

namespace {

// One row per command; each tool's core adds its own.
const std::vector<BatchCommand> Commands = {
    {"import", "DIR", "Import the new files of directory DIR into the listing", BatchImport},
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
