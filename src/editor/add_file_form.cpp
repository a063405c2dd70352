// The Add File form's screen and key handling. The fields are visited in
// the order name, size, date, description, category code, extended lines
// 1 .. 5; each field's ending key decides where the form goes next.
#include "editor/add_file_form.h"
#include "console/screen_help.h"

#include "platform/text_basics.h"

#include <algorithm>

#include "console/app_state.h"
#include "console/date_editor.h"
#include "console/field_editor.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/listing_store.h"

namespace {

enum Field {
    NameField,
    SizeField,
    DateField,
    DescField,
    CodeField,
    Ext1Field,
    Ext5Field = Ext1Field + 4
};
enum class Move { Stay, Next, Prev, Finish, ToName };

constexpr int NameCol = 5, SizeCol = 20, DateCol = 30, DescCol = 25, CodeCol = 72, ExtCol = 4;
constexpr int DescShown = 46, ExtShown = 73;

std::string LastEntry; // the last entry line the form produced

struct Form {
    int top = 5;
    bool edit = false; // edits an existing line: no extended fields
    bool prefilled = false;
    bool returnWith = false;
    bool extShown = true;
    int D = 44;
    FormFields f;
    // A level added with Alt-S while the description is not yet on the
    // screen (a new entry): it is put before the description the sysop
    // types, when the entry is composed, so typing cannot erase it.
    std::string pendingLevel;
};

std::string RightJustified(const std::string& s, size_t width) {
    std::string t = std::string(TrimBlanks(s));
    if (t.size() >= width) return t.substr(0, width);
    return std::string(width - t.size(), ' ') + t;
}

int ExtRow(int k) {
    return 10 + k;
} // extended line k = 1 .. 5

// The columns an extended field takes on the screen: its input limit of
// D + 31 characters, but no wider than the form's inside (columns 4-76),
// so that it never paints over the right frame and the shadow.
int ExtWidth(int d) {
    return std::min(d + 31, ExtShown);
}

std::string ShownDate(const std::string& mmddyy) {
    std::string d = PadRight(mmddyy, 6);
    return d.substr(0, 2) + "-" + d.substr(2, 2) + "-" + d.substr(4, 2);
}

// The date as the form shows it: as it stands on the line until edited.
std::string DateText(const FormFields& f) {
    return f.lineDate.empty() ? ShownDate(f.date) : PadRight(f.lineDate, 8);
}

void DrawFields(const Form& fm) {
    const int T = fm.top;
    PutText(std::string(13, ' '), T + 2, NameCol, Attr.InputField);
    PutText(std::string(8, ' '), T + 2, SizeCol, Attr.InputField);
    PutText(std::string(8, ' '), T + 2, DateCol, Attr.InputField);
    PutText(std::string(DescShown, ' '), T + 4, DescCol, Attr.InputField);
    PutText(std::string(3, ' '), T + 4, CodeCol, Attr.InputField);
    PutText(PadRight(fm.f.name, 13), T + 2, NameCol, Attr.InputField);
    PutText(RightJustified(fm.f.size, 8), T + 2, SizeCol, Attr.InputField);
    PutText(DateText(fm.f), T + 2, DateCol, Attr.InputField);
    PutText(PadRight(fm.f.desc, fm.D), T + 4, DescCol, Attr.InputField);
    PutText(PadRight(fm.f.code, 3), T + 4, CodeCol, Attr.InputField);
    if (!fm.extShown) return;
    for (int k = 1; k <= 5; ++k) {
        PutText(std::string(ExtShown, ' '), ExtRow(k), ExtCol, Attr.InputField);
        const std::string& ext = fm.f.ext[static_cast<size_t>(k - 1)];
        PutText(PadRight(ext.substr(0, std::min<size_t>(ext.size(), ExtWidth(fm.D))), ExtWidth(fm.D)),
                ExtRow(k), ExtCol, Attr.InputField);
    }
}

void DrawForm(const Form& fm, int left, int bottom, int right) {
    const int T = fm.top;
    FillRect(T + 1, left + 1, bottom - 1, right - 1, Attr.Normal);
    ShadowFrame(T, left, bottom, right, 2, Attr.Frame, ShadowAttr);
    PutText(Msg(kFileExtSizeDate), T + 1, 6, Attr.Frame);
    PutText(Msg(kTARNManagerFMSAddFile), T + 1, 44, Attr.Normal);
    PutText(Msg(kDescriptionCat), T + 3, 40, Attr.Frame);
    PutText(Msg(kTabShftTabBetween), T + 5, 4, Attr.Frame);
    if (fm.extShown && T + 11 <= ScreenRows)
        PutText(Msg(kAltSAddsSecurity), T + 11, 34, Attr.Frame);
    DrawFields(fm);
}

void FillForm(Form& fm) {
    const EntryBufferData& eb = EntryBuffer;
    if (fm.prefilled) {
        FieldsFromEntryLine(fm.f, eb.slot[0], fm.D);
    } else if (fm.returnWith && !LastEntry.empty()) {
        FieldsFromEntryLine(fm.f, LastEntry, fm.D);
    } else {
        fm.f.date = "      ";
        return;
    }
    if (fm.extShown && (fm.returnWith || fm.prefilled))
        for (int k = 1; k <= 5; ++k)
            fm.f.ext[k - 1] = ExtFieldFromLine(eb.slot[k], fm.D);
}

// The ending keys every plain field shares.
Move CommonMove(int key) {
    switch (key) {
    case Key::Enter:
    case Key::Tab:
        return Move::Next;
    case Key::ShiftTab:
        return Move::Prev;
    case Key::Esc:
        return Move::Finish;
    // A character ends the edit only when typed into the last cell: the
    // field is full, so the form goes on to the next one.
    default:
        return key >= 32 ? Move::Next : Move::Stay;
    }
}

// Edits one text field afresh and returns its ending key.
int EditText(std::string& value, int width, int numeric, int upper, int row, int col) {
    std::string text = PadRight(value, width);
    int used = 0, key = 0;
    EditField(text, used, key, numeric ? FieldInput::Numeric : FieldInput::Any,
              upper ? FieldCase::Upper : FieldCase::AsTyped, {Attr.InputField, Attr.InputField},
              {row, col});
    value = text;
    return key;
}

// ---- The security insertion (Alt-S in the name field) ----

void InsertSecurity(Form& fm) {
    const int T = fm.top;
    const std::string text = "Security Level to insert:   ";
    ShowBox(text, T + 5);
    std::string level = "   ";
    int used = 0, key = 0;
    do {
        EditField(level, used, key, FieldInput::Numeric, FieldCase::AsTyped,
                  {Attr.InputField, Attr.InputField}, {T + 6, 52});
    } while (key != Key::Enter && key != Key::Esc);
    CloseBox();
    // A level left blank adds nothing, as Esc does.
    if (key != Key::Enter || TrimBlanks(level).empty()) return;
    if (fm.returnWith || fm.prefilled) {
        ApplySecurityLevel(fm.f, level, fm.D);
        PutText(PadRight(fm.f.desc, fm.D), T + 4, DescCol, Attr.InputField);
    } else {
        fm.f.name = WithBefore('=', TrimBlanks(fm.f.name));
        fm.pendingLevel = level;
    }
    PutText(PadRight(fm.f.name, 13), T + 2, NameCol, Attr.InputField);
}

// ---- The date field ----

Move EditDate(Form& fm) {
    std::string shown = DateText(fm.f);
    FieldExit leave = EditDateText(shown, fm.top + 2, DateCol, {DateFailPos});
    fm.f.date = {shown[0], shown[1], shown[3], shown[4], shown[6], shown[7]};
    fm.f.lineDate.clear();
    return leave == FieldExit::Backward  ? Move::Prev
           : leave == FieldExit::Forward ? Move::Next
                                         : Move::Finish;
}

// ---- One visit of each field ----

Move VisitName(Form& fm) {
    int key = EditText(fm.f.name, 13, 0, 1, fm.top + 2, NameCol);
    if (TrimBlanksLeft(fm.f.name).empty()) return Move::Finish;
    if (key == Key::AltS) {
        InsertSecurity(fm);
        return Move::Next;
    }
    if (key == Key::Esc && fm.edit)
        PutText(RightJustified(fm.f.size, 8), fm.top + 2, SizeCol, Attr.InputField);
    Move m = CommonMove(key);
    return m == Move::Prev ? Move::Stay : m;
}

Move VisitSize(Form& fm) {
    std::string shown = RightJustified(fm.f.size, 8);
    int key = EditText(shown, 8, 1, 0, fm.top + 2, SizeCol);
    fm.f.size = TrimBlanks(shown);
    PutText(RightJustified(fm.f.size, 8), fm.top + 2, SizeCol, Attr.InputField);
    return CommonMove(key);
}

Move VisitDesc(Form& fm) {
    return CommonMove(EditText(fm.f.desc, fm.D, 0, 0, fm.top + 4, DescCol));
}

Move VisitCode(Form& fm) {
    Move m = CommonMove(EditText(fm.f.code, 3, 0, 1, fm.top + 4, CodeCol));
    // Edit and Import end at the code; New and Return With go on to the
    // extended lines.
    if (m == Move::Next && fm.prefilled) return Move::Finish;
    return m;
}

Move VisitExt(Form& fm, int k) {
    std::string& value = fm.f.ext[static_cast<size_t>(k - 1)];
    // The part past the shown columns (a long imported line at D 43-46)
    // is kept as it stands behind the edited part.
    const size_t width = static_cast<size_t>(ExtWidth(fm.D));
    std::string rest = value.size() > width ? value.substr(width) : "";
    value.resize(std::min(value.size(), width));
    int key = EditText(value, static_cast<int>(width), 0, 0, ExtRow(k), ExtCol);
    if (!TrimBlanks(rest).empty()) value += rest;
    const bool enterOrTab = key == Key::Enter || key == Key::Tab;
    if (enterOrTab && TrimBlanks(value).empty()) return Move::Finish;
    if (k == 5) {
        if (enterOrTab) return Move::Finish;
        if (key != Key::ShiftTab && key != Key::Esc) return Move::ToName;
    }
    return CommonMove(key);
}

Move Visit(Form& fm, int field) {
    switch (field) {
    case NameField:
        return VisitName(fm);
    case SizeField:
        return VisitSize(fm);
    case DateField:
        return EditDate(fm);
    case DescField:
        return VisitDesc(fm);
    case CodeField:
        return VisitCode(fm);
    default:
        return VisitExt(fm, field - Ext1Field + 1);
    }
}

// ---- Finishing ----

void ComposeResult(const Form& fm) {
    EntryBufferData& eb = EntryBuffer;
    FormFields entry = fm.f;
    if (!fm.pendingLevel.empty()) entry.desc = LevelDescription(fm.pendingLevel, entry.desc, fm.D);
    eb.slot[0] = ComposeEntryLine(entry, fm.D);
    LastEntry = eb.slot[0];
    if (fm.edit) return;
    int n = 0;
    for (int k = 1; k <= 5; ++k)
        if (!TrimBlanks(fm.f.ext[static_cast<size_t>(k - 1)]).empty()) n = k;
    for (int k = 1; k <= 5; ++k)
        eb.slot[k] = k <= n ? ComposeExtLine(fm.f.ext[static_cast<size_t>(k - 1)], fm.D) : "";
    eb.count = n;
    SetFlag(ExtLinesPending, n > 0);
}

} // namespace

const std::string& LastFormEntry() {
    return LastEntry;
}
void ClearLastFormEntry() {
    LastEntry.clear();
}

void AddFileForm(int top, int left, int bottom, int right) {
    ScreenHelp help(kHelpAddFileForm);
    Form fm;
    fm.top = top;
    fm.D = ManagerConfig.DescLength;
    fm.prefilled = Flag(FormPrefilled);
    fm.edit = fm.prefilled && Flag(FormEditsLine);
    fm.returnWith = Flag(ReturnWithEntry) && !fm.prefilled;
    fm.extShown = !fm.edit;
    FillForm(fm);

    SavedBlock saved = SaveRect(top, 1, std::min(bottom + 1, ScreenRows), ScreenCols);
    DrawForm(fm, left, bottom, right);

    const int lastField = fm.extShown ? Ext5Field : CodeField;
    int field = NameField;
    for (;;) {
        Move m = Visit(fm, field);
        if (m == Move::Finish) break;
        if (m == Move::Next) {
            if (field == lastField) break;
            ++field;
        } else if (m == Move::Prev) {
            field = std::max<int>(NameField, field - 1);
        } else if (m == Move::ToName) {
            field = NameField;
        }
    }

    bool named = !TrimBlanks(fm.f.name).empty();
    SetFlag(EntryPending, named);
    SetFlag(ReturnWithEntry, false);
    if (named) ComposeResult(fm);
    RestoreRect(top, 1, std::min(bottom + 1, ScreenRows), ScreenCols, saved);
    SetCursor(1, 1, false);
}
