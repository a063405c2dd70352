// MessageTable: the program's user-facing texts, by number (1-MessageCount).
// Numbers without a text hold an empty string.
#pragma once

#include <string>

constexpr int MessageCount = 329;
const std::string& Msg(int number); // empty for numbers outside 1-MessageCount
