// Tools > Import Formated Lines: a text file of lines laid out as listing
// lines, fed one entry at a time through the Add File form (Import mode)
// into the loaded listing. Extended lines (two leading blanks) collect
// above the entry that follows them, at most five.
#pragma once

#include <string>
#include <string_view>

// The most lines an import file may have.
constexpr int ImportLineLimit = 200;
// The longest part of a line that is read; the rest of a longer line is
// passed over.
constexpr int ImportLineWidth = 128;

// Whether a line of the import file is an extended description line.
bool ImportExtendedLine(std::string_view line);
// EntryBuffer slot 0 for an entry line of the import file (D the
// description length): a blank line of D + 38 characters taking the name
// (a marked name, one holding \ * = or /, loses its first character and
// its blanks) in columns 1-12, and the size, date, description and category
// columns of the line, then CR LF.
std::string ImportEntrySlot(std::string_view line, int D);

// The command: rows 2-25 saved and restored around the import.
void ImportLinesCommand();
