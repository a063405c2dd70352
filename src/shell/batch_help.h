// The words of `tarn-mgr help`, `tarn-mgr help COMMAND` and
// `COMMAND --help`; the manual page says the same.
#pragma once

#include <string>
#include <vector>

#include "shell/batch_table.h"

// The synopsis line and the description of one command, as the manual page
// has them; for a command without its own words, the row's summary.
std::string BatchCommandHelp(const BatchCommand& command);
// The list of the commands with their summaries and the common options.
std::string BatchHelpList(const std::vector<BatchCommand>& commands);
// The common options and the exit statuses, as the manual page has them.
std::string BatchCommonHelp();
