#include "editor/editor_commands.h"

#include "console/app_state.h"
#include "console/screen.h"
#include "editor/add_file_form.h"
#include "editor/entry_placement.h"
#include "editor/fms_editor.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"

namespace {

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
    if (EnsureLoaded()) FormAndPlacement();
}

void EditorCommand() {
    if (EnsureLoaded()) RunEditor();
    StatusLine();
}

// Return With and the form after Clear Return place their entry as FMS Add
// File does, so the entry they reopen reaches the listing.
void ReturnWithCommand() {
    if (!EnsureLoaded()) return;
    SetFlag(ReturnWithEntry, true);
    FormAndPlacement();
}

void FreshEntryCommand() {
    if (!EnsureLoaded()) return;
    SetFlag(ReturnWithEntry, false);
    FormAndPlacement();
}

void ClipboardCommand() {
    ShowClipboard();
}
