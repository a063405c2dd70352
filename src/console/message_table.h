// MessageTable: the program's 322 user-facing texts, by number (1-322).
// Numbers without a text hold an empty string.
#pragma once

#include <string>

constexpr int MessageCount = 322;
const std::string& Msg(int number); // empty for numbers outside 1-322
