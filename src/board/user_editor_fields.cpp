// The user editor's record screen and its field-by-field edit.
//
// Each field has one row in Layout: where its label and value stand, how
// wide its value is, and how it is edited. Values are drawn in attribute 7
// over a blanked area of the value's width; while a record is edited the
// editable areas take the input-field attribute.
#include "board/user_editor_fields.h"
#include "platform/text_basics.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "console/app_state.h"
#include "console/date_editor.h"
#include "console/field_editor.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/refusal_note.h"
#include "console/screen.h"
#include "console/text_utils.h"

namespace {

// How a field is edited (Shown: not editable).
enum class Edit { Shown, Text, Whole, Bytes, Char, Date, Margin, Page };

// `width` is the room the value is shown in, wide enough for the whole of
// any value the field can hold; `input` the cells edited (and painted).
struct FieldRow {
    UserField field;
    MessageId label;
    int row, labelCol, valueCol, width;
    Edit edit;
    int input = width;
};

// In the order the fields are edited, the shown-only fields after them.
constexpr FieldRow Layout[] = {
    {UserField::Name, kFirstLastName, 4, 6, 27, 31, Edit::Text},
    {UserField::CityState, kCityState, 5, 6, 27, 24, Edit::Text},
    {UserField::Password, kPassWord287, 6, 6, 27, 15, Edit::Text},
    {UserField::Security, kSecurity288, 7, 6, 27, 8, Edit::Whole},
    {UserField::BytesDownloadedTotal, kBytesDnloadTotal, 10, 6, 27, 8, Edit::Bytes},
    {UserField::BytesUploadedTotal, kBytesUploadTotal, 11, 6, 27, 8, Edit::Bytes},
    {UserField::FilesDownloadedTotal, kFilesDnloadTotal, 14, 6, 27, 8, Edit::Whole},
    {UserField::FilesUploadedTotal, kFilesUploadTotal, 15, 6, 27, 8, Edit::Whole},
    {UserField::ProtocolPreference, kProtocolPreference, 19, 6, 28, 1, Edit::Char},
    {UserField::SubscriptionDate, kSubscriptionDate, 21, 6, 27, 8, Edit::Date},
    {UserField::MarginWidth, kMarginWidth, 7, 40, 60, 4, Edit::Margin,
     2},                                                            // the command list from 64
    {UserField::PageLength, kPageLength, 8, 40, 60, 3, Edit::Page}, // up to 255
    {UserField::FilesDownloadedToday, kFilesDnLoadsToday, 8, 6, 27, 12, Edit::Shown},
    {UserField::BytesDownloadedToday, kBytesDnloadsToday, 9, 6, 27, 12, Edit::Shown},
    {UserField::DateLastOn, kDateLast, 12, 6, 27, 9, Edit::Shown},
    {UserField::DateLastDirList, kDateLastDirList, 13, 6, 27, 8, Edit::Shown},
    {UserField::TimeUsedLastOn, kTimeUsedLast, 16, 6, 27, 6, Edit::Shown},
    {UserField::TimesLoggedOn, kTimesLogged, 17, 6, 27, 6, Edit::Shown},
    {UserField::LastMessageRead, kLastMessageRead, 18, 6, 27, 6, Edit::Shown},
    {UserField::GraphicsPreference, kGraphicsPreference, 20, 6, 27, 4, Edit::Shown},
    {UserField::WhoEchos, kWhoEchos, 21, 40, 60, 1, Edit::Shown},
};
constexpr int EditedRows = 12; // Layout[0..11]; the twelve toggles follow
constexpr int ToggleCount = 12;
constexpr int ToggleRow = 9, ToggleLabelCol = 40, ToggleCol = 60;
constexpr int ToggleLabel = kPromptBell; // the twelve toggles' labels follow in order
constexpr int EditSteps = EditedRows + ToggleCount;
constexpr int SlotRow = 5, SlotLabelCol = 51, SlotCol = 57, SlotWidth = 12;
constexpr int NoticeRow = 10;

// The password is never shown in clear outside its own edit.
std::string Shown(const UserRecord& rec, const FieldRow& r) {
    if (r.field == UserField::Password)
        return IsBlank(GetText(rec, r.field)) ? "" : std::string(8, '*');
    return DisplayForm(rec, r.field);
}

// A value is shown whole or not at all: one longer than its room (only a
// margin below -999 can be) shows blank rather than cut.
void DrawValue(const std::string& text, int row, int col, int width, int attr) {
    PutText(std::string(static_cast<size_t>(width), ' '), row, col, attr);
    if (TrimBlanks(text).size() <= static_cast<size_t>(width))
        PutText(PadRight(text, width), row, col, attr);
}

// ---- Reading typed numbers ----

// Why a typed value was refused (message numbers).
constexpr int Stored = kNoMessage, NotANumber = kNotANumber, NotAByte = kZeroTo255,
              NotPackable = kYears1980To1999, TooLarge = kTooLargeToStore, NotAToggle = kZeroOrOne,
              NotAMonth = kMonth0112, NotADay = kDay0131;

// A number as typed: an optional sign, then all that from_chars reads as a
// T (blank: 0). Stored, NotANumber for anything else, TooLarge for a value
// beyond T.
template <typename T, typename... Format>
int ParseNumber(const std::string& typed, T& value, Format... format) {
    const std::string t = std::string(TrimBlanks(typed));
    value = 0;
    if (t.empty()) return Stored;
    const char* first = t.data() + ((t[0] == '-' || t[0] == '+') ? 1 : 0);
    const char* last = t.data() + t.size();
    if (first == last || *first == '-' || *first == '+') return NotANumber;
    auto [end, ec] = std::from_chars(first, last, value, format...);
    if (end != last) return NotANumber;
    if (ec == std::errc::result_out_of_range) return TooLarge;
    if (ec != std::errc()) return NotANumber;
    if (t[0] == '-') value = -value;
    return Stored;
}

// A single's text for a field of `width` characters: BASIC's text when it
// fits, else the exponent form with as many digits as fit (12 345 678 is
// offered as 1.23E+07, not cut to a misleading 1.234568).
std::string SingleFieldText(float value, int width) {
    std::string text = SingleText(value);
    for (int digits = 6; static_cast<int>(text.size()) > width && digits >= 0; --digits) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*E", digits, static_cast<double>(value));
        text = buf;
    }
    return text;
}

// ---- One edit session ----

struct Session {
    UserRecord& rec;
    std::string prefs; // the 16-character text form of PreferenceFlags
};

// The text a field is offered with.
std::string Offered(const Session& s, int step) {
    if (step >= EditedRows)
        return std::string(1, s.prefs[static_cast<size_t>(15 - (step - EditedRows))]);
    const FieldRow& r = Layout[step];
    switch (r.edit) {
    case Edit::Whole:
        return PadRight(std::to_string(GetInt(s.rec, r.field)), 8);
    case Edit::Bytes:
        return PadRight(SingleFieldText(GetSingle(s.rec, r.field), 8), 8);
    case Edit::Margin: {
        const std::string t = std::to_string(GetInt(s.rec, r.field));
        return PadRight(TrimBlanks(t.substr(t.size() > 2 ? t.size() - 2 : 0)), 2);
    }
    case Edit::Page:
        return PadRight(std::to_string(GetInt(s.rec, r.field)), r.input);
    default:
        return GetText(s.rec, r.field);
    }
}

// Stores a changed field; when the value cannot be stored the record is
// untouched and the reason returned.
int Store(Session& s, int step, const std::string& typed) {
    if (step >= EditedRows) {
        if (TextToInt(typed) > 1) return NotAToggle;
        s.prefs[static_cast<size_t>(15 - (step - EditedRows))] = typed[0];
        return Stored;
    }
    const FieldRow& r = Layout[step];
    long long whole = 0;
    float single = 0;
    int parsed = Stored;
    switch (r.edit) {
    case Edit::Whole:
        if ((parsed = ParseNumber(typed, whole)) != Stored) return parsed;
        if (whole < std::numeric_limits<int16_t>::min() ||
            whole > std::numeric_limits<int16_t>::max())
            return TooLarge;
        SetInt(s.rec, r.field, static_cast<int>(whole));
        return Stored;
    case Edit::Bytes:
        if ((parsed = ParseNumber(typed, single, std::chars_format::general)) != Stored)
            return parsed;
        return SetSingle(s.rec, r.field, single) ? Stored : TooLarge;
    case Edit::Margin:
        if ((parsed = ParseNumber(typed, whole)) != Stored) return parsed;
        SetInt(s.rec, r.field, static_cast<int>(std::min(whole, 72LL)));
        return Stored;
    case Edit::Page:
        if ((parsed = ParseNumber(typed, whole)) != Stored)
            return parsed == TooLarge ? NotAByte : parsed;
        if (whole < 0 || whole > 255) return NotAByte;
        SetInt(s.rec, r.field, static_cast<int>(whole));
        return Stored;
    default: {
        std::string text = typed; // cells never typed into (NUL) become blanks
        for (char& c : text)
            if (c == '\0') c = ' ';
        SetText(s.rec, r.field, text);
        return Stored;
    }
    }
}

void ShowStep(const Session& s, int step) {
    if (step >= EditedRows) {
        PutText(Offered(s, step), ToggleRow + step - EditedRows, ToggleCol, Attr.InputField);
        return;
    }
    const FieldRow& r = Layout[step];
    DrawValue(Shown(s.rec, r), r.row, r.valueCol, r.width, InteriorAttr);
    PaintRect(r.row, r.valueCol, r.row, r.valueCol + r.input - 1, Attr.InputField);
}

// The subscription date must pack: a month 01-12, a day 01-31 and a year
// 80-99 (1980-1999), two digits each. An empty date (it keeps the stored
// one) passes.
int PackableDate(const std::string& shown) {
    if (IsBlank(shown.substr(0, 2) + shown.substr(3, 2) + shown.substr(6, 2))) return 0;
    auto within = [&](size_t at, const char* low, const char* high) {
        const std::string part = shown.substr(at, 2);
        return std::isdigit(static_cast<unsigned char>(part[0])) &&
               std::isdigit(static_cast<unsigned char>(part[1])) && part >= low && part <= high;
    };
    if (!within(0, "01", "12")) return 1;
    if (!within(3, "01", "31")) return 4;
    if (!within(6, "80", "99")) return 7;
    return 0;
}

void RefusedDate(int failPos) {
    ShowRefusal(Msg(failPos == 1 ? NotAMonth : failPos == 4 ? NotADay : NotPackable));
}

FieldExit EditDateStep(Session& s, int step) {
    const FieldRow& r = Layout[step];
    const std::string before = DisplayForm(s.rec, r.field);
    std::string shown = before;
    // Esc from a refused date leaves with the date as it was.
    const FieldExit leave =
        EditDateText(shown, r.row, r.valueCol, {PackableDate, true, true, RefusedDate});
    // An untouched or emptied date keeps the stored bytes.
    if (shown != before && !IsBlank(shown.substr(0, 2) + shown.substr(3, 2) + shown.substr(6, 2)))
        SetPackedDate(s.rec, 1900 + std::stoi(shown.substr(6, 2)), std::stoi(shown.substr(0, 2)),
                      std::stoi(shown.substr(3, 2)));
    ShowStep(s, step);
    return leave;
}

// One visit of a field: edit it, store what was typed (a value left as it
// was offered keeps the stored bytes), and say where to go.
FieldExit EditStep(Session& s, int step) {
    const bool toggle = step >= EditedRows;
    if (!toggle && Layout[step].edit == Edit::Date) return EditDateStep(s, step);
    const int row = toggle ? ToggleRow + step - EditedRows : Layout[step].row;
    const int col = toggle ? ToggleCol : Layout[step].valueCol;
    const bool numeric =
        toggle || (Layout[step].edit != Edit::Text && Layout[step].edit != Edit::Char);
    const std::string offered = Offered(s, step);
    std::string text = offered;
    int used = 0, key = 0;
    EditField(text, used, key, numeric ? FieldInput::Numeric : FieldInput::Any, FieldCase::Upper,
              {Attr.InputField, Attr.InputField}, {row, col});
    if (text != Upper(offered)) {
        if (const int refused = Store(s, step, text); refused != Stored) {
            ShowStep(s, step);
            ShowRefusal(Msg(refused));
            return FieldExit::Stay;
        }
    }
    ShowStep(s, step);
    return ExitOfKey(key);
}

void PaintEditAreas() {
    for (int i = 0; i < EditedRows; ++i) {
        const FieldRow& r = Layout[i];
        PaintRect(r.row, r.valueCol, r.row, r.valueCol + r.input - 1, Attr.InputField);
    }
    PaintRect(ToggleRow, ToggleCol, ToggleRow + ToggleCount - 1, ToggleCol, Attr.InputField);
}

bool AskSave() {
    // Two columns wider than the text, so that the answer at column 49
    // stands after its "?" instead of over it.
    MessageBox(Msg(kSaveChanges), static_cast<int>(Msg(kSaveChanges).size()) + 2, NoticeRow);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, " ", key, Attr.Normal, Attr.InputField, 11, 48);
    CloseBox();
    return key == 'Y' || key == Key::Enter;
}

} // namespace

void DrawUserLabels() {
    for (const FieldRow& r : Layout)
        PutText(Msg(r.label), r.row, r.labelCol, InteriorAttr);
    for (int bit = 0; bit < ToggleCount; ++bit)
        PutText(Msg(ToggleLabel + bit), ToggleRow + bit, ToggleLabelCol, InteriorAttr);
    PutText(Msg(kRec), SlotRow, SlotLabelCol, InteriorAttr);
}

void DrawUserRecord(const UserRecord& rec, long long slot) {
    for (const FieldRow& r : Layout)
        DrawValue(Shown(rec, r), r.row, r.valueCol, r.width, InteriorAttr);
    for (int bit = 0; bit < ToggleCount; ++bit)
        DrawValue(ToggleDisplay(rec, bit), ToggleRow + bit, ToggleCol, 1, InteriorAttr);
    DrawValue(WithBefore(' ', std::to_string(slot)), SlotRow, SlotCol, SlotWidth, InteriorAttr);
}

bool EditUserRecord(UserRecord& rec) {
    const UserRecord copy = rec;
    Session s{rec, PreferenceText(rec)};
    PaintEditAreas();
    int step = 0;
    for (;;) {
        const FieldExit next = EditStep(s, step);
        if (next == FieldExit::Esc || (next == FieldExit::Forward && step == EditSteps - 1)) break;
        if (next == FieldExit::Forward) ++step;
        if (next == FieldExit::Backward && step > 0) --step;
    }
    if (AskSave()) {
        SetPreferenceText(rec, s.prefs);
        return true;
    }
    rec = copy;
    return false;
}
