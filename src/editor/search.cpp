/*
 * Finds a text in the loaded listing and gives the line, column and characters of the first match.
 * One left-to-right scan serves the three public matchers, which differ in column limit and in how
 * "?" is treated. The text, the case choice and the extent stay in shared state between calls, so
 * a repeat works only after a Find has filled them.
 */
#include "editor/search.h"
#include "console/screen_help.h"

#include "platform/text_basics.h"

#include <algorithm>

#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/text_basics.h"

namespace {

char Fold(char c, bool ignoreCase) {
    return ignoreCase ? Upper(c) : c;
}

// Does the pattern match the line at 0-based offset `at`?
bool MatchesAt(std::string_view line, size_t at, std::string_view pattern, bool ignoreCase,
               bool wildcard) {
    // There is no bounds check here: the caller must ensure that at + pattern.size() does not pass
    // the end of the line.
    for (size_t i = 0; i < pattern.size(); ++i) {
        char p = pattern[i];
        if (wildcard && p == '?') continue;
        if (Fold(line[at + i], ignoreCase) != Fold(p, ignoreCase)) return false;
    }
    return true;
}

// The limit bounds where a match may start, not where it ends: with limit 5, a three-character
// pattern may still match columns 5-7. Columns count from 1, which leaves 0 free to mean a miss.
int FirstColumn(std::string_view line, std::string_view pattern, bool ignoreCase, size_t limit,
                bool wildcard) {
    // Without the first test an empty pattern would match every non-empty line at column 1.
    if (pattern.empty() || pattern.size() > line.size()) return 0;
    size_t last = std::min(limit, line.size());
    for (size_t at = 0; at + pattern.size() <= line.size() && at < last; ++at)
        if (MatchesAt(line, at, pattern, ignoreCase, wildcard)) return static_cast<int>(at + 1);
    return 0;
}

} // namespace

bool LineMatches(std::string_view line, std::string_view pattern, bool ignoreCase) {
    return FirstColumn(line, pattern, ignoreCase, line.size(), true) != 0;
}

int MatchColumn(std::string_view line, std::string_view pattern, bool ignoreCase, int width) {
    // A negative width cast to size_t would become a huge limit; raised to 0 it gives no match.
    return FirstColumn(line, pattern, ignoreCase, static_cast<size_t>(std::max(width, 0)), false);
}

int WildcardColumn(std::string_view line, std::string_view pattern, bool ignoreCase, int width) {
    return FirstColumn(line, pattern, ignoreCase, static_cast<size_t>(std::max(width, 0)), true);
}

// ---- The Find dialog and the search over the listing ----

namespace {

struct SearchState {
    std::string text; // the kept search text, blanks trimmed
    bool ignoreCase = false;
    int32_t extent = 0; // the line count at the last Find
};
SearchState Kept;

// The dialog: the search text and the ignore-case question. False on Esc.
bool AskSearchText() {
    ScreenHelp help(kHelpSearch);
    // The saved block reaches one row and two columns past the frame, to take in its shadow.
    SavedBlock saved = SaveRect(12, 26, 15, 56);
    FillRect(13, 27, 13, 53, Attr.Normal);
    ShadowFrame(12, 26, 14, 54, 2, Attr.Frame, ShadowAttr);
    PutText("Search", 12, 37, Attr.Frame);
    PutText("  Find What : ", 13, 27, Attr.Normal);
    std::string field(SearchTextWidth, ' ');
    PutText(field, 13, 41, Attr.InputField);
    int used = 0, key = 0;
    // Other keys may end EditField too; field and used live outside the loop, so the typed text
    // survives the next round.
    do {
        EditField(field, used, key, FieldInput::Any, FieldCase::AsTyped,
                  {Attr.InputField, Attr.InputField}, {13, 41});
    } while (key != Key::Enter && key != Key::Esc);
    bool accepted = key == Key::Enter;
    if (accepted) {
        // Blanks at either end cannot be searched for, and a field left blank gives an empty text,
        // which finds nothing.
        Kept.text = TrimBlanks(field);
        PutText(" Ignore Case? ", 14, 29, Attr.Normal);
        PutText("[ ]", 14, 43, Attr.Normal);
        PutText("Y", 14, 44, Attr.Bold);
        PutText("or[N] ", 14, 46, Attr.Normal);
        SetCursor(14, 44, true);
        int answer = Upper(NextKeyCode());
        // Enter counts as yes. Another key, Esc included, means case matters, and the search still
        // runs.
        Kept.ignoreCase = answer == 'Y' || answer == Key::Enter;
        SetCursor(14, 44, false);
    }
    RestoreRect(12, 26, 15, 56, saved);
    return accepted;
}

// Both ends are included; when from is past to, the loop does not run and the result is a miss.
FindResult SearchLines(int32_t from, int32_t to) {
    FindResult r;
    if (Kept.text.empty()) return r;
    const int W = VisibleWidth();
    const int len = static_cast<int>(Kept.text.size());
    for (int32_t n = from; n <= to; ++n) {
        FmsLineText text;
        // The view may point into text, so it is good for this round only; r.text takes its own
        // copy.
        const std::string_view line = PadLine(FmsStore.LineAt(n), text);
        if (!LineMatches(line, Kept.text, Kept.ignoreCase)) continue;
        r.found = true;
        r.line = n;
        // A literal match is preferred to an earlier wildcard one: for "A?C" in "ABC A?C" the
        // column is 5, not 1. In "ABC" alone the literal try gives 0 and the wildcard try gives 1.
        // Column 1 is also the fallback when the match starts beyond the visible width.
        r.column = MatchColumn(line, Kept.text, Kept.ignoreCase, W);
        if (r.column == 0) r.column = WildcardColumn(line, Kept.text, Kept.ignoreCase, W);
        if (r.column == 0) r.column = 1;
        r.text = std::string(line.substr(static_cast<size_t>(r.column - 1), static_cast<size_t>(len)));
        return r;
    }
    return r;
}

void ShowNotFound() {
    const std::string& text = Msg(kStringNotFound);
    NoticeAndWait(text, 10);
}

} // namespace

FindResult FindText(int mode, int32_t topLine) {
    FindResult r;
    if (mode == 1) {
        // Cleared before the dialog, so after Esc there is nothing left to repeat either.
        Kept.text.clear();
        if (AskSearchText()) {
            Kept.extent = FmsStore.Count();
            r = SearchLines(1, Kept.extent);
        }
    } else {
        // Lines removed since the Find are not searched.
        int32_t to = std::min(Kept.extent, FmsStore.Count());
        r = SearchLines(std::max<int32_t>(1, topLine + 1), to);
    }
    if (!r.found) ShowNotFound();
    return r;
}

void ForgetSearchText() {
    // SearchLines returns a miss at once on an empty text, so a repeat only shows the notice until
    // the next Find.
    Kept.text.clear();
}
