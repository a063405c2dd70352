#include "editor/editor_commands.h"

#include "console/app_state.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "editor/add_file_form.h"
#include "editor/entry_placement.h"
#include "editor/fms_editor.h"
#include "fms/listing_store.h"

namespace {

// Loads CurFile when no listing is loaded; false when there is none to
// work on afterwards.
bool EnsureListing() {
    if (Flag(FmsLoaded)) return true;
    if (CurFile.empty()) {
        const std::string& text = Msg(3);
        MessageBox(text, static_cast<int>(text.size()), 10);
        WaitKey();
        MessageBox("", 0, 10);
        return false;
    }
    LoadListing();
    if (Flag(LoadFailed) || !Flag(FmsLoaded)) return false;
    StatusLine();
    return true;
}

// The form over rows 5-17, then the placement of the entry it left.
void FormAndPlacement() {
    SavedBlock rows = SaveRect(2, 1, 24, ScreenCols);
    AddFileForm(5, 3, 17, 77);
    if (Flag(EntryPending)) PlaceEntry();
    SetFlag(EntryPending, false);
    RestoreRect(2, 1, 24, ScreenCols, rows);
    StatusLine();
}

} // namespace

void AddFileCommand() {
    if (EnsureListing()) FormAndPlacement();
}

void EditorCommand() {
    if (EnsureListing()) RunEditor();
    StatusLine();
}

// Return With and the form after Clear Return place their entry as FMS Add
// File does, so the entry they reopen reaches the listing.
void ReturnWithCommand() {
    if (!EnsureListing()) return;
    SetFlag(ReturnWithEntry, true);
    FormAndPlacement();
}

void FreshEntryCommand() {
    if (!EnsureListing()) return;
    SetFlag(ReturnWithEntry, false);
    FormAndPlacement();
}

void ClipboardCommand() { ShowClipboard(); }
