// Layer 5 of 6 (platform, console, fms, tools/viewers, editor/board, shell): uses tools,
// viewers, fms, console and platform.
//
// The Add File form: the window in which one FMS entry is typed (name,
// size, date, description, category code and up to five extended lines).
// It also edits an existing entry line (the editor's Line Editor), reopens
// the last entry typed (Return With) and shows an imported entry for
// confirmation. The mode comes from StateFlags: ReturnWithEntry for Return
// With; FormPrefilled with FormEditsLine for Edit; FormPrefilled alone for
// Import; none for a new entry. The result is left in the EntryBuffer, with
// EntryPending set when the form ended with a name.
#pragma once

#include <array>
#include <string>

// Runs the form in the window rows top .. bottom, columns left .. right.
void AddFileForm(int top, int left, int bottom, int right);

// The last entry line the form produced (what Return With offers).
const std::string& LastFormEntry();
void ClearLastFormEntry();

// The values of the form's fields.
struct FormFields {
    std::string name;               // up to 13 characters
    std::string size;               // up to 8 characters, blanks removed
    std::string date;               // six characters MMDDYY, or six blanks
    std::string desc;               // up to DescLength characters
    std::string code;               // up to 3 characters
    std::array<std::string, 5> ext; // extended lines 1 .. 5
    // The date columns as read from a line, written back as they stood
    // until the date editor accepts a date: a malformed date the sysop did
    // not touch keeps every character.
    std::string lineDate;
};

// Filling fields from lines (D is the description length).
void FieldsFromEntryLine(FormFields& f, const std::string& line, int D);
std::string ExtFieldFromLine(const std::string& line, int D);

// Composing: the entry line and an extended line, each D + 38 characters
// with their carriage return and line feed.
std::string ComposeEntryLine(const FormFields& f, int D);
std::string ComposeExtLine(const std::string& text, int D);

// The date as edited on screen ("MM-DD-YY", 8 characters): 0 when it is
// acceptable (a valid date, or all blanks), otherwise the 1-based position
// of the first part that fails (1 month, 4 day, 7 year).
int DateFailPos(const std::string& shown);

// The security insertion: "=" before the name and the level before the
// description, the description cut to leave room for it.
void ApplySecurityLevel(FormFields& f, const std::string& level, int D);
// The description half of it: the level (blanks removed), one blank, then
// the description trimmed and cut to D - d - 1 characters.
std::string LevelDescription(const std::string& level, const std::string& desc, int D);
