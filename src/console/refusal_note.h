// Why a typed value was refused, told on row 25 for a moment: the beep,
// then the reason over the row's left part until the next key (which is
// kept for the field), then the row as it was.
#pragma once

#include <string>

void ShowRefusal(const std::string& why);
