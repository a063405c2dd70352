/*
 * Shows a message over row 25, then puts the whole saved row back.
 */
#include "console/refusal_note.h"

#include "console/app_state.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "platform/program_exit.h"

namespace {

constexpr int NoteRow = 25, NoteCol = 10, NoteWidth = 25;

} // namespace

void ShowRefusal(const std::string& why) {
    Beep();
    const SavedBlock saved = SaveRect(NoteRow, 1, NoteRow, ScreenCols);
    PutText(PadRight(why, NoteWidth), NoteRow, NoteCol, Attr.Bold);
    // KeysWaiting also presents the grid, so the text is sent even when a key is waiting.
    if (KeysWaiting() == 0) WaitForKeyboard();
    RestoreRect(NoteRow, 1, NoteRow, ScreenCols, saved);
}
