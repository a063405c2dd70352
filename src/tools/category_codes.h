// The category-code viewer (View > Cat Codes, in the main menu and in the
// FMS editor) and the code check it starts with Alt-C.
#pragma once

#include <string>
#include <vector>

// Reads the category file into `records` (at most MaxCategoryRecords, the
// rest of a longer file passed over with a notice) and returns the count.
// A file that cannot be opened shows "** Check Paths - Cannot open **" and
// its path at row 15, column 21 for about two seconds and gives 0.
int ReadCategories(std::vector<std::string>& records);

// Shows the category file's records in a window over rows 3-13: Up/Down
// scroll, Left/Right shift the text, Home/End, Alt-C checks the loaded
// listing's codes, Esc or Enter leave. Rows 2-24 are restored at the end.
void CategoryViewer();

// Lists the lines of the loaded listing whose category code the records do
// not make valid, on rows 18-24 and in "CHCKCODE.DAT" in the current
// directory (written whole, then put in place).
void CheckCodes(const std::vector<std::string>& records);
