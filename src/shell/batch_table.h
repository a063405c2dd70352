// The batch commands: one row per command word, holding everything about
// it in one place: its options with what each sets in the request and the
// words the help gives it, the core that runs it, and its help text. The
// command line is read, `--help` and `tarn-mgr help` are printed and the
// manual page's COMMANDS section is checked from these rows alone.
#pragma once

#include <string>
#include <vector>

#include "console/tool_outcome.h"

// One option of a row, or one operand (a name without dashes, "DIR").
struct BatchOption {
    const char* name; // "--by", or the operand's name
    // The word for its value in the synopsis ("date|name", "CODE"); null
    // for a switch. An operand is its own value.
    const char* value;
    // Sets the request from the option (the value is "" for a switch);
    // false when the value is refused.
    bool (*set)(ToolRequest& request, const std::string& value);
};

struct BatchCommand {
    const char* name; // the command word: "sort", "reconcile", ...
    // One line for the command list of `tarn-mgr help`.
    const char* summary;
    // Options beside the common ones, operands first, in synopsis order.
    std::vector<BatchOption> options;
    // The description of `COMMAND --help`, lines ended by '\n'; null gives
    // the summary.
    const char* description;
    // Runs the core. The configuration is read and CurFile set (from
    // --listing or the configuration) before it is called; it reports
    // everything through `out` and returns false when it failed.
    bool (*run)(const ToolRequest& request, ToolOutcome& out);
};

// What the common options set.
struct BatchSettings {
    std::string config = "TARN-MGR.CFG";
    std::string listing;
    bool json = false;
    bool quiet = false;
    bool help = false;
    long long waitMs = 0;
};

// One option every command takes.
struct CommonOption {
    const char* name;  // "--config"
    const char* value; // "FILE", or null for a switch
    const char* help;  // its meaning, for the help and the manual page
    // Sets it; empty when the value is taken, else the complaint.
    std::string (*set)(BatchSettings& settings, const std::string& value);
};

// Every batch command, in the order `tarn-mgr help` lists them.
const std::vector<BatchCommand>& BatchCommands();
// The common options, in the order the help lists them.
const std::vector<CommonOption>& CommonOptions();
