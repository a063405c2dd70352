// Tools > Publish Web Pages: the directory asked for, the site published
// as `tarn-mgr publish DIR` publishes it, and the same summary shown.
#include <string>

#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "platform/cp437.h"
#include "web/web_escape.h"
#include "web/web_publish.h"

namespace {

constexpr int NoticeRow = 10;
constexpr int PromptRow = 25, PromptCol = 10, PromptWidth = 60;

// The directory typed (CP437 on the screen) as the host's UTF-8 path;
// empty after Esc or a blank answer.
std::string AskDirectory(std::string& last) {
    ShowBox("Publish Web Pages into the directory (a path on this machine):", NoticeRow);
    std::string text = PadRight(last, PromptWidth);
    int used = 0, key = 0;
    for (;;) {
        EditField(text, used, key, FieldInput::Any, FieldCase::AsTyped,
                  {Attr.InputField, Attr.Normal}, {PromptRow, PromptCol});
        if (key == Key::Enter || key == Key::Tab || key == Key::Esc) break;
        key = 1; // any other ending key: go on editing where the cursor was
    }
    CloseBox();
    PutText(std::string(PromptWidth, ' '), PromptRow, PromptCol, Attr.Normal);
    if (key == Key::Esc) return "";
    const std::string typed(TrimBlanks(text));
    last = typed;
    std::string path;
    for (unsigned char c : typed) AppendUtf8(path, Cp437ToUnicode(c));
    return path;
}

} // namespace

void PublishWebPages() {
    static std::string lastDir;
    const std::string dir = AskDirectory(lastDir);
    if (dir.empty()) return;
    ShowBox("Publishing the web pages ...", NoticeRow);
    ToolRequest request;
    request.siteDir = dir;
    request.progress = [](int, std::string_view) { PresentWhileWorking(); };
    const PublishReport report = PublishSite(request);
    CloseBox();
    std::string text;
    for (const std::string& line : PublishSummary(report, lastDir)) text += (text.empty() ? "" : ". ") + line;
    NoticeAndWait(text, NoticeRow, 60);
}
