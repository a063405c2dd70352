// The key sequences of a terminal description that the key decoder
// matches before its generic forms.
#pragma once

#include "platform/key_decoder.h"

#include <string>

// From the terminal description in use (after the terminal is set up).
KeyTable TerminalKeyTable();
// From the description of `term` (for tests; the one in use stays). Empty
// when the type is not known here.
KeyTable TerminalKeyTableFor(const std::string& term);
