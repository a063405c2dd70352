// The words of `tarn-mgr help`, `tarn-mgr help COMMAND` and
// `COMMAND --help`, and the manual page's COMMANDS and common options,
// all made from the rows of the batch table.
#pragma once

#include <string>
#include <vector>

#include "shell/batch_table.h"

// "tarn-mgr sort [--by date|name]": the command word, its operands and its
// options in brackets.
std::string BatchSynopsis(const BatchCommand& command);
// The synopsis line and the description of one command, then the common
// options; for a command without a description, its summary.
std::string BatchCommandHelp(const BatchCommand& command);
// The list of the commands with their summaries and the common options.
std::string BatchHelpList(const std::vector<BatchCommand>& commands);
// The common options and the exit statuses.
std::string BatchCommonHelp();

// The manual page's text (roff) of the COMMANDS section, from its ".SH"
// line to the line before the next section, and of the common options of
// the OPTIONS section, from "Common options:" to its first ".PP".
std::string BatchManualCommands(const std::vector<BatchCommand>& commands);
std::string BatchManualCommonOptions();
