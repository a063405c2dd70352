// The category-code viewer (View > Cat Codes, in the main menu and in the
// FMS editor) and the code check it starts with Alt-C.
#pragma once

#include <string>
#include <vector>

// Shows the category file's records in a window over rows 3-13: Up/Down
// scroll, Left/Right shift the text, Home/End, Alt-C checks the loaded
// listing's codes, Esc or Enter leave. Rows 2-24 are restored at the end.
void CategoryViewer();

// Lists the lines of the loaded listing whose category code the records do
// not make valid, on rows 18-24 and in "CHCKCODE.DAT" in the current
// directory (written whole, then put in place).
void CheckCodes(const std::vector<std::string>& records);
