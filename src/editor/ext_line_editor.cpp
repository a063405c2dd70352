#include "editor/ext_line_editor.h"
#include "console/screen_help.h"

#include "platform/text_basics.h"

#include <algorithm>
#include <string>

#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"

namespace {

// Edits the text in its field until Enter; every other ending key goes
// back to editing.
void EditUntilEnter(std::string& text, int row, int col) {
    int used = 0, key = 0;
    do {
        EditField(text, used, key, FieldInput::Any, FieldCase::AsTyped,
                  {Attr.InputField, Attr.InputField}, {row, col});
    } while (key != Key::Enter);
}

} // namespace

std::string ComposeOtherLine(const std::string& original, const std::string& text,
                             const std::string& code, int mode, int D) {
    if (mode != ExtendedLineMode) return PadRight(text, D + 33) + code + "\r\n";
    // An extended line keeps its indent (at least the two blanks), as far
    // as the typed text leaves room for it.
    const int width = D + 33;
    const int lead = static_cast<int>(original.size() - TrimBlanksLeft(original).size());
    const int typed = static_cast<int>(TrimBlanksRight(text).size());
    const int indent = std::max(2, std::min(lead, width - typed));
    return std::string(indent, ' ') + PadRight(text, width - indent) + code + "\r\n";
}

void EditOtherLine(int top, int left, int bottom, int right, int mode) {
    ScreenHelp help(kHelpLineEditor);
    const int D = ManagerConfig.DescLength;
    SavedBlock saved = SaveRect(top, 1, bottom + 1, ScreenCols);
    FillRect(top + 1, left + 1, bottom - 1, right - 1, Attr.Normal);
    ShadowFrame(top, left, bottom, right, 2, Attr.Frame, ShadowAttr);
    PutText(Msg(kN2LeadingSpacesExtended), top + 1, left + 2, Attr.Frame);

    const std::string& line = EntryBuffer.slot[0];
    std::string text = std::string(TrimBlanks(FieldText(line, 1, D + 33)));
    std::string code = FieldText(line, CodeCol(D), CodeWidth);
    PutText(code, top + 1, left + 72, Attr.InputField);
    PutText("  ", top + 1, left + 1, Attr.InputField);

    text = PadRight(text, D + 31);
    const std::string shown = text;
    EditUntilEnter(text, top + 2, left + 1);

    // An edit that changes nothing leaves the line exactly as it was.
    if (text != shown) EntryBuffer.slot[0] = ComposeOtherLine(line, text, code, mode, D);
    RestoreRect(top, 1, bottom + 1, ScreenCols, saved);
}
