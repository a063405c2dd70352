#include "board/callers_viewer.h"
#include "console/screen_help.h"

#include <string>
#include <vector>

#include "board/callers_log.h"
#include "board/callers_pictures.h"
#include "board/message_status_row.h"
#include "console/app_state.h"
#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"

namespace {

constexpr int TextAttr = 7;
constexpr int LineCol = 9;

// A page runs from row 3 to three rows above the last (rows 3-22, 20
// lines, on 25 rows); its prompt box sits on the page's last three rows.
int PageLines() { return ScreenHeight() - 5; }
int PageRow(int line) { return ScreenRowOf(line + 2); } // line 1 .. PageLines()
int PageBottom() { return PageRow(PageLines()); }
int PromptRow(int below = 0) { return ScreenRowOf(ScreenHeight() - 5 + below); } // 20 on 25 rows

// The last full page of views 1 and 6, kept from one view (and one run of
// the viewer) to the next; empty until the first page change.
std::vector<std::string> KeptPage;

bool KeepsPages(int view) {
    return view == CallersImage || view == CallersStatistics;
}

// The resizes seen when the viewer window was last drawn.
unsigned FrameResizes = 0;

void OpenFrame() {
    ViewerFrame(true);
    FrameResizes = ConsoleResizes();
}

// A blank page; after a resize the whole window is drawn again in the new
// size.
void BlankPage() {
    if (ConsoleResizes() != FrameResizes) {
        RedrawViewerFrame();
        FrameResizes = ConsoleResizes();
        return;
    }
    FillRect(3, 8, PageBottom(), 74, TextAttr);
}

void SmallFrame() {
    ShadowFrame(PromptRow(-1), 60, PromptRow(1), 72, 1, Attr.Normal, ShadowAttr);
}

// The kept page over the current one until a key is pressed.
void ShowKeptPage() {
    const int bottom = PageBottom();
    const SavedBlock saved = SaveRect(3, 8, bottom, 74);
    for (std::size_t i = 0; i < KeptPage.size() && int(i) < PageLines(); ++i)
        PutText(KeptPage[i], PageRow(static_cast<int>(i) + 1), LineCol, TextAttr);
    SmallFrame();
    PutText(Msg(kAnyKey), PromptRow(), 61, Attr.Normal);
    WaitKey();
    RestoreRect(3, 8, bottom, 74, saved);
}

// The prompt at a full page. False when the view is to end (Esc or N);
// otherwise the page is blanked for the next one.
bool PagePrompt(int view) {
    ScreenHelp help(kHelpCallersViews, true);
    for (;;) {
        SmallFrame();
        if (KeepsPages(view)) {
            PutText(Msg(kBufferLabel), PromptRow(1), 63, Attr.Normal);
            PutText("B", PromptRow(1), 64, Attr.Frame);
        }
        std::string answer = "Y";
        int key = 0;
        AskChoice(answer, Msg(kContinue), key, Attr.Normal, Attr.Frame, PromptRow(), 61);
        // A wheel step turns one page: down goes on, up shows the page
        // before where the view keeps one; the step's other keys are dropped.
        const KeyOrigin origin = LastKeyOrigin();
        if (origin == KeyOrigin::WheelMore) continue;
        if (origin == KeyOrigin::WheelStep && key == Key::Up) {
            if (KeepsPages(view)) ShowKeptPage();
            continue;
        }
        if (key == Key::Esc || key == 'N') return false;
        if (key == 'B' && KeepsPages(view)) {
            ShowKeptPage();
            continue;
        }
        BlankPage();
        return true;
    }
}

void EndView(int view) {
    if (!KeepsPages(view)) SmallFrame();
    PutText(Msg(kEndSearch), PromptRow(), 61, Attr.Normal);
    if (KeepsPages(view)) PutText(std::string(8, '\xC4'), PromptRow(1), 63, Attr.Normal);
    WaitKey();
    ViewerFrame(false);
}

// Views 1, 2, 3 and 6: one line a row, a page prompt after 20.
void LineView(CallersLogReader& log, int view) {
    CallersLines lines(log, view);
    // The page being filled: its strings are kept from page to page (and
    // swapped with the kept page's), so a page costs no allocation.
    std::vector<std::string> filling;
    std::size_t filled = 0;
    int counter = 0;
    long long shown = 0;
    std::string line;
    while (lines.Next(line)) {
        ++counter;
        PutText(line, PageRow(counter), LineCol, TextAttr);
        if (KeepsPages(view)) {
            if (filled == filling.size()) filling.emplace_back();
            filling[filled++].assign(line);
        }
        if (counter >= PageLines()) {
            if (!PagePrompt(view)) break;
            if (KeepsPages(view)) {
                filling.resize(filled);
                KeptPage.swap(filling);
            }
            filled = 0;
            counter = 0;
        }
        if (++shown % 16 == 0) PresentWhileWorking();
    }
    EndView(view);
}

// Places the rows of views 4 and 5 on pages of 20 lines.
class GroupPage {
  public:
    explicit GroupPage(int view) : view_(view) {}
    // Makes room for `lines` lines, with the page prompt first when they do
    // not fit below the groups already on the page. False when the view is
    // to end.
    bool Room(std::size_t lines) {
        if (next_ == 1 || next_ + static_cast<int>(lines) - 1 <= PageLines()) return true;
        return NewPage();
    }
    // Writes one line at the next free row; a group longer than a page goes
    // on over the page prompt, its heading shown again. False when the view
    // is to end.
    bool Put(const std::string& text, const std::string& heading) {
        if (next_ > PageLines()) {
            if (!NewPage()) return false;
            Put(heading, heading);
        }
        PutText(text, PageRow(next_), LineCol, TextAttr);
        ++next_;
        return true;
    }

  private:
    bool NewPage() {
        next_ = 1;
        if (PagePrompt(view_)) return true;
        BlankPage();
        return false;
    }
    int view_;
    int next_ = 1; // line of the page (1-PageLines()) of the next free row
};

bool ShowGroup(CallersLogReader& log, const CallerGroup& group, GroupPage& page) {
    if (!page.Room(group.marked.size() + 1) || !page.Put(group.heading, group.heading))
        return false;
    for (long long r : group.marked)
        if (!page.Put(std::string(log.Record(r)), group.heading)) return false;
    return true;
}

// Views 4 and 5: the calls of one caller with their upload or download lines.
void GroupView(CallersLogReader& log, int view) {
    ShowBox(Msg(kEnterNameSearchPrompt), 10);
    std::string text = " ";
    bool cancelled = false;
    std::string name = PromptLine(text, false, 25, 10, 27, cancelled);
    CloseBox();
    if (cancelled) return;
    OpenFrame();
    PutText(Msg(kSearching), 4, 34, TextAttr);
    CallerGroups groups(log, name, view);
    GroupPage page(view);
    CallerGroup group;
    while (groups.Next(group) && ShowGroup(log, group, page))
        PresentWhileWorking();
    EndView(view);
}

const std::vector<std::string>& ViewList() {
    static const std::vector<std::string> items = {
        Msg(kCallersFileImage),   Msg(kUploadedFiles),       Msg(kDownLoadedFiles),
        Msg(kListUploadByCaller), Msg(kListDwnloadByCaller), Msg(kStatisticsCallers)};
    return items;
}

} // namespace

void CallersViewer() {
    SetCursor(2, 30, false);
    int view = 1, key = 0;
    {
        ScreenHelp help(kHelpCallersViews, true);
        // G, which no view's name begins with, leaves the list for the
        // pictures of the log.
        PickList(ViewList(), view, 24, 10, key, {'G', 'g'});
    }
    const std::string& path = ManagerConfig.CallersFile;
    const int handle = OpenBoardFile(path);
    if (handle == 0) return StatusLine();
    const long long size = FileLength(handle);
    SeekFile(handle, size);
    CallersLogReader log(handle, CallerRecordCount(size));
    ShowBoardFileRow(path);
    int pictureError = 0;
    if (key == Key::Esc) {
        Beep();
    } else if (key == 'G' || key == 'g') {
        pictureError = CallersPicturesView(log);
    } else if (view == CallersUploadsByCaller || view == CallersDownloadsByCaller) {
        GroupView(log, view);
    } else {
        OpenFrame();
        LineView(log, view);
    }
    if (int error = pictureError ? pictureError : log.TakeReadError()) {
        BoardFileReport report;
        report.error = error;
        report.file = path;
        TellBoardReport(report);
    }
    CloseFile(handle);
    StatusLine();
}
