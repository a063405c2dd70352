#include "viewers/text_viewer.h"
#include "console/screen_help.h"

#include <algorithm>

#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "viewers/text_drawing.h"
#include "viewers/text_movement.h"

namespace {

constexpr int TextAttr = 7;

struct ViewerKey {
    int key;
    void (*move)(TextSource&, TextView&, int);
};

constexpr ViewerKey Keys[] = {
    {Key::Home, ViewHome}, {Key::Up, ViewUp},   {Key::PgUp, ViewPgUp}, {Key::Down, ViewDown},
    {Key::PgDn, ViewPgDn}, {Key::End, ViewEnd}, {Key::Left, ViewLeft}, {Key::Right, ViewRight},
};

struct Window {
    int top, left, height, width;
};

void Draw(TextSource& s, TextView& v, const Window& w) {
    const TextRows text = DrawTextRows(s, v.top, v.shift, w.height, w.width);
    v.atEnd = text.endShown;
    ShowTextRows(text, w.top, w.left, TextAttr);
}

void Browse(TextSource& s, const Window& w) {
    ScreenHelp help(kHelpTextViewer);
    TextView v;
    Draw(s, v, w);
    for (;;) {
        const int key = NextKeyCode();
        if (key == Key::Esc) return;
        for (const ViewerKey& k : Keys)
            if (k.key == key) {
                k.move(s, v, w.height);
                Draw(s, v, w);
            }
    }
}

} // namespace

void ViewTextFile(const std::string& path, int top, int left, int bottom, int right) {
    ViewerFrame(true);
    TextSource s;
    if (FileExists(path) && OpenTextSource(s, path)) {
        const int cursorRow = CursorRow(), cursorCol = CursorCol();
        const bool cursorShown = CursorVisible();
        SetCursor(cursorRow, cursorCol, false);
        const int width = std::clamp(right - left + 1, 1, ScreenCols);
        Browse(s, {top, left, std::max(bottom - top + 1, 1), width});
        CloseTextSource(s);
        SetCursor(cursorRow, cursorCol, cursorShown);
    }
    ViewerFrame(false);
}
