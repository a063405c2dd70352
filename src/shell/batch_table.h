// The batch commands: one row per command word, naming the core that runs
// it and the options it takes beside the common ones.
#pragma once

#include <string>
#include <vector>

#include "console/tool_outcome.h"

struct BatchCommand {
    const char* name;     // the command word: "sort", "reconcile", ...
    // Options of this command beside the common ones, blank-separated
    // ("--chained --no-report --no-cross-check"); "--by=" takes a value.
    const char* options;
    // One line for the command list of `tarn-mgr help`.
    const char* summary;
    // Runs the core. The configuration is read and CurFile set (from
    // --listing or the configuration) before it is called; it reports
    // everything through `out` and returns false when it failed.
    bool (*run)(const ToolRequest& request, ToolOutcome& out);
};

// Every batch command, in the order `tarn-mgr help` lists them.
const std::vector<BatchCommand>& BatchCommands();
// The row of a command word, or nullptr.
const BatchCommand* FindBatchCommand(const std::string& name);
