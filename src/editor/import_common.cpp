/*
 * Supplies the dialogue steps of an import and the frame it runs in. RunImport calls the import,
 * which prompts, fills EntryBuffer, hands each entry to ImportEntry and asks ContinueImport
 * whether to go on. The steps communicate through shared flags, which RunImport resets after a
 * normal end.
 */
#include "editor/import_common.h"

#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "editor/add_file_form.h"
#include "editor/entry_placement.h"
#include "fms/listing_store.h"

namespace {

constexpr int BoxRow = 10;
constexpr int FieldRow = 25, FieldCol = 10, FieldWidth = 25;

} // namespace

bool AskImportName(const std::string& message, const std::string& start, std::string& text) {
    ShowBox(message, BoxRow);
    std::string field = PadRight(start, FieldWidth);
    int key = 0;
    // Any other key that ends the edit reopens the field with what was typed so far.
    do {
        int used = 0;
        key = 0;
        EditField(field, used, key, FieldInput::Any, FieldCase::AsTyped,
                  {Attr.InputField, Attr.Normal}, {FieldRow, FieldCol});
    } while (key != Key::Enter && key != Key::Esc);
    CloseBox();
    // The text is replaced on Esc too, so callers must test the result before using it.
    text = TrimBlanks(field);
    return key == Key::Enter;
}

void ImportEntry() {
    // Stays set between entries; RunImport clears it when the import ends.
    SetFlag(FormPrefilled, true);
    AddFileForm(5, 3, 17, 77);
    if (Flag(EntryPending)) PlaceEntry();
    // Cleared even after placement, so that the next entry is placed only if its own form leaves
    // it pending.
    SetFlag(EntryPending, false);
}

bool ContinueImport(long long done, long long total, MessageId message) {
    PutText("Cmplt: " + std::to_string(done) + " of " + std::to_string(total) + " ", 25, 37,
            Attr.Normal);
    const std::string& text = Msg(message);
    // Three columns more than the text, so that the answer at column 50
    // stands inside the box, after the question.
    MessageBox(text, static_cast<int>(text.size()) + 3, BoxRow);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 11, 50);
    CloseBox();
    // Every key but N and Esc goes on, Enter included.
    return key != 'N' && key != Key::Esc;
}

void ImportNotice(const std::string& text) {
    NoticeAndWait(text, BoxRow);
}

ProgramEnd RunImport(ProgramEnd (*import)()) {
    const SavedBlock rows = SaveRect(2, 1, 25, ScreenCols);
    const ProgramEnd end = import();
    if (end.requested) return end;
    ClearEntryBuffer();
    SetFlag(FormPrefilled, false);
    SetFlag(ImportEnded, false);
    RestoreRect(2, 1, 25, ScreenCols, rows);
    StatusLine();
    return {};
}
