// The steps the two imports share: the name prompt on row 25, one entry
// through the Add File form in Import mode and its placement, the progress
// figure and the "Continue and Import?" question, and the end.
#pragma once

#include <string>

#include "console/message_table.h"
#include "console/program_end.h"

// Shows `message` in a box at row 10 and edits `text` (starting from
// `start`) in a 25-character field at row 25, column 10, until Enter or
// Esc. False on Esc; otherwise `text` is the trimmed answer. The box is
// closed either way.
bool AskImportName(const std::string& message, const std::string& start, std::string& text);

// The entry in EntryBuffer slot 0 (and its extended lines) through the
// Add File form in Import mode, then placed as a new entry when the form
// left it pending.
void ImportEntry();

// "Cmplt: n of total" on row 25, then the Y/N question (message 31 or 36)
// at row 11, column 50. False when the import must end (N or Esc).
bool ContinueImport(long long done, long long total, MessageId message);

// A box at row 10 until a key.
void ImportNotice(const std::string& text);

// Runs an import as the Tools menu does: rows 2-25 saved and restored
// around it; at its end the buffer is emptied and the form's import flag
// cleared. An import that asks for the end of the program returns at once
// and leaves the screen as it stands.
ProgramEnd RunImport(ProgramEnd (*import)());

