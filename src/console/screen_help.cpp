// The help box of the screen in front, and the guards that name it.
#include "console/screen_help.h"

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "platform/terminal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

int named = kNoMessage;     // the innermost help named
bool namedCovers = false;   // its screen keeps its help over the shared questions
// WaitKey passes its keys through HelpTakesKey, so without this flag an F1 pressed in the box
// would open a second box instead of reaching the loop that closes the first.
bool showing = false;       // the help box is open: F1 and Esc close it

// Rows 2-24 are 23 rows, less two for the frame, which leaves 21 lines of help.
constexpr int MaxHelpLines = ScreenRows - 4; // inside a frame on rows 2-24
constexpr int MaxInnerWidth = ScreenCols - 6;

struct HelpLine {
    std::string key;  // empty for a plain line
    std::string what;
};

// The first line becomes the title and the others the body. An empty text gives an empty title and
// no lines; a line break at the very end adds one blank line.
std::vector<HelpLine> SplitHelp(const std::string& text, std::string& title) {
    std::vector<HelpLine> lines;
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (first) {
            title = line;
            first = false;
        } else {
            // Only the first bar splits: "F2|Save|all" gives the key "F2" and the text "Save|all".
            const size_t bar = line.find('|');
            if (bar == std::string::npos)
                lines.push_back({{}, line});
            else
                lines.push_back({line.substr(0, bar), line.substr(bar + 1)});
        }
        start = end + 1;
    }
    if (static_cast<int>(lines.size()) > MaxHelpLines) lines.resize(MaxHelpLines);
    return lines;
}

std::string Cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

void DrawHelp(const std::string& title, const std::vector<HelpLine>& lines) {
    size_t keyWidth = 0;
    for (const HelpLine& l : lines) keyWidth = std::max(keyWidth, l.key.size());
    std::vector<std::string> shown;
    size_t width = title.size() + 2;
    const std::string& closes = Msg(kHelpClosesBox);
    width = std::max(width, closes.size());
    for (const HelpLine& l : lines) {
        std::string s = l.key;
        // Texts line up two blanks after the longest key: with a longest key of 5, "F1" gets 5
        // blanks. Plain lines start at the left edge.
        if (!l.key.empty()) s.append(keyWidth - l.key.size() + 2, ' ');
        s += l.what;
        width = std::max(width, s.size());
        shown.push_back(s);
    }
    width = std::min(width, size_t(MaxInnerWidth));
    const int inner = static_cast<int>(width) + 2; // a blank column each side
    const int height = static_cast<int>(shown.size()) + 2;
    // Centred within rows 2-24: 10 lines make a height of 12 and rows 8-19, the full 21 lines a
    // height of 23 and rows 2-24.
    const int top = std::max(2, (ScreenRows - 1 - height) / 2 + 2);
    const int left = (ScreenCols - inner - 2) / 2 + 1;
    const int bottom = top + height - 1, right = left + inner + 1;
    ShadowFrame(top, left, bottom, right, 2, Attr.Frame, ShadowAttr);
    FillRect(top + 1, left + 1, bottom - 1, right - 1, Attr.Normal);
    std::string heading(1, ' ');
    heading += Cut(title, width - 2);
    heading += ' ';
    PutText(heading, top, left + 1 + (inner - static_cast<int>(heading.size())) / 2, Attr.Bold);
    PutText(Cut(closes, width), bottom, right - 1 - static_cast<int>(std::min(closes.size(), width)),
            Attr.Frame);
    for (size_t i = 0; i < shown.size(); ++i) {
        const int row = top + 1 + static_cast<int>(i);
        PutText(Cut(shown[i], width), row, left + 2, Attr.Normal);
        // The key is written a second time over its own cells to make it bold, so `shown` and
        // `lines` must keep the same order.
        if (!lines[i].key.empty()) PutText(Cut(lines[i].key, width), row, left + 2, Attr.Bold);
    }
}

} // namespace

// Each guard keeps the values it replaced, so guards must end in the reverse order of their
// making, as local objects do.
ScreenHelp::ScreenHelp(MessageId help, bool coversQuestions)
    : previous_(named), previousCovers_(namedCovers) {
    named = help;
    namedCovers = coversQuestions;
}

ScreenHelp::~ScreenHelp() {
    named = previous_;
    namedCovers = previousCovers_;
}

// Leaves the name alone while the screen's own help covers its questions. The choice is kept in
// named_, so the destructor undoes only what was done here.
QuestionHelp::QuestionHelp(MessageId help) : named_(!namedCovers), previous_(named) {
    if (named_) named = help;
}

QuestionHelp::~QuestionHelp() {
    if (named_) named = previous_;
}

// Menus count from 0; a number outside the table gets the general pull-down help.
MessageId PullDownHelp(int menu) {
    constexpr MessageId ByMenu[] = {kHelpFilesMenu,  kHelpRecordMenu, kHelpEditMenu,  kHelpSearchMenu,
                                    kHelpViewMenu,   kHelpToolsMenu,  kHelpConfigMenu};
    constexpr int Menus = static_cast<int>(sizeof ByMenu / sizeof ByMenu[0]);
    return menu >= 0 && menu < Menus ? ByMenu[menu] : kHelpPullDown;
}

MessageId CurrentHelp() { return static_cast<MessageId>(named); }

void ShowScreenHelp(MessageId help) {
    // Taken before anything is drawn. The block records the grid's size, so RestoreRect can still
    // place the rows if the terminal is resized while the box is open.
    const SavedBlock screen = SaveRect(1, 1, ScreenRows, ScreenCols);
    const int row = CursorRow(), col = CursorCol();
    const bool visible = CursorVisible();
    std::string title;
    const std::vector<HelpLine> lines = SplitHelp(Msg(help), title);
    DrawHelp(title, lines);
    SetCursor(row, col, false);
    showing = true;
    for (;;) {
        const int key = WaitKey();
        if (key == Key::Esc || key == Key::F1) break;
    }
    showing = false;
    RestoreRect(1, 1, ScreenRows, ScreenCols, screen);
    SetCursor(row, col, visible);
    PresentConsole(); // the wait that goes on may not show the screen again
}

// False hands the key back to PollKey or WaitKey as an ordinary one, which includes F1 when no
// help is named; true means it was used up here.
bool HelpTakesKey(int keyCode) {
    if (keyCode != Key::F1 || showing || named == kNoMessage) return false;
    ShowScreenHelp(static_cast<MessageId>(named));
    return true;
}
