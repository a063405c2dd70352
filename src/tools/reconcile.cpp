#include "tools/reconcile.h"

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "platform/terminal.h"
#include "tools/reconcile_core.h"
#include "tools/work_display.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int WindowTop = 3, WindowBottom = 22, WindowLeft = 6, WindowRight = 74;
constexpr int ResultCol = 7;
constexpr int ResultAttr = 7, WarningAttr = 15;

// The result window: each line at the next row, and after the last row the
// window cleared and started again at its top. Nothing waits between pages.
// A scan of large directories prints thousands of lines a second, and
// the terminal shows the screen at most every 100 ms: the lines of the
// page are kept and drawn only when the screen may be shown (every
// DrawEveryMs, before a key wait and at the end), so that what is shown
// is the window as it stands then, without drawing every page that
// scrolls by unseen.
class ReconcileWindow : public ReconcileView {
  public:
    void Show(const std::string& text) override { Print(text, ResultAttr); }
    void Warn(const std::string& text) override {
        Draw();
        SetCursor(row_, ResultCol, false);
        Print(text, WarningAttr);
        Draw();
        WaitKey();
    }
    // As the open service shows it: a one-line box at row 10 until a key.
    void CannotOpen(const std::string& name) override {
        Draw();
        const std::string text = name + Msg(kCanNotOpened);
        NoticeAndWait(text, 10);
    }
    void Restart() override {
        Draw();
        row_ = WindowTop;
    }
    void Item(long long n) override {
        if (n % DrawCheckEvery == 0) DrawWhenDue();
        WorkStep(n);
    }
    void Sort(const std::function<void()>& sort) override {
        Draw();
        SortWithDisplay(sort);
    }
    void FreeMemory() override {
        DrawWhenDue();
        ShowFreeMemoryFigure();
    }
    void Bell() override { Beep(); }
    // The lines printed and not yet drawn go on the screen.
    void Draw() {
        if (cleared_) FillRect(WindowTop, WindowLeft, WindowBottom, WindowRight, ResultAttr);
        cleared_ = false;
        for (const Pending& p : pending_)
            PutText(p.text, p.row, ResultCol, p.attr);
        pending_.clear();
        drawnMs_ = ActiveTerminal().NowMs();
    }

  private:
    static constexpr int64_t DrawEveryMs = 50;
    static constexpr long long DrawCheckEvery = 256;
    struct Pending {
        std::string text;
        int row;
        int attr;
    };
    void DrawWhenDue() {
        const int64_t now = ActiveTerminal().NowMs();
        if (now - drawnMs_ >= DrawEveryMs || now < drawnMs_) Draw();
    }
    void Print(const std::string& text, int attr) {
        pending_.push_back(
            {std::string(std::string_view(text).substr(0, WindowRight - ResultCol + 1)), row_,
             attr});
        if (row_ > WindowBottom - 1) {
            // The page is full: what it held is cleared before anything
            // else is drawn.
            pending_.clear();
            cleared_ = true;
            row_ = WindowTop;
        } else {
            ++row_;
        }
        DrawWhenDue();
        PresentWhileWorking();
    }
    int row_ = WindowTop;
    std::vector<Pending> pending_;
    bool cleared_ = false;
    int64_t drawnMs_ = 0;
};

// The two questions into the request; false when the tool is to end.
bool AskQuestions(ToolRequest& request) {
    const SavedBlock saved = SaveRect(10, 1, 16, ScreenCols);
    ShadowFrame(10, 15, 14, 64, 1, Attr.Frame, ShadowAttr);
    FillRect(11, 16, 13, 63, Attr.Normal);
    const MessageId questions[] = {kWriteResultFileDisk, kWouldYouLikeSearch,
                                   kIncludeUpThreeChains};
    for (int i = 0; i < 3; ++i)
        PutText(Msg(questions[i]), 11 + i, 18, Attr.Normal);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 11, 60);
    if (key == Key::Esc) {
        RestoreRect(10, 1, 16, ScreenCols, saved);
        return false;
    }
    request.writeReport = key == 'Y' || key == Key::Enter;
    answer = std::string(1, 'N');
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 13, 60);
    RestoreRect(10, 1, 16, ScreenCols, saved);
    request.chained = key == 'Y';
    return key == 'Y' || key == 'N' || key == Key::Enter;
}

bool CrossCheckWanted() {
    const SavedBlock saved = SaveRect(10, 1, 16, ScreenCols);
    ShadowFrame(10, 15, 13, 64, 1, Attr.Frame, ShadowAttr);
    PutText(Msg(kCheckEachDiskDirectories), 11, 16, Attr.Normal);
    PutText(Msg(kContinueCrossCheckY), 12, 16, Attr.Normal);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 12, 59);
    RestoreRect(10, 1, 16, ScreenCols, saved);
    return key == 'Y' || key == Key::Enter;
}

void ShowComplete() {
    ShadowFrame(12, 15, 14, 64, 1, Attr.Frame, ShadowAttr);
    PutText(Msg(kCheckCompleteViewFILECOMP), 13, 16, Attr.Normal);
}

} // namespace

void Reconcile() {
    if (!Flag(FmsLoaded) && CurFile.empty()) {
        NoticeAndWait(Msg(kNoDirectorySpecifiedUse), 10);
        return;
    }
    if (Flag(FmsLoaded) && !ConfirmUnloadChanges()) return;
    ToolRequest request;
    ToolOutcome out;
    ReconcileWindow window;
    ReconcileRun run(request, out, window);
    if (!ReconcilePrepare(run)) {
        NoticeAndWait(out.errorText, 10);
        return;
    }
    ShadowFrame(2, 5, 23, 75, 2, Attr.Frame, ShadowAttr);
    FillRect(WindowTop, WindowLeft, WindowBottom, WindowRight, ResultAttr);
    if (!AskQuestions(request)) return;
    if (!ReconcileReadNames(run)) return; // the open failure is shown already
    if (!ReconcileStartReport(run)) {
        NoticeAndWait(out.errorText, 10);
        return;
    }
    if (!ReconcileDuplicates(run)) {
        window.Draw();
        NoticeAndWait(out.errorText, 10);
        NoticeAndWait(CurFile + Msg(kUnloadedFromMemory249), 17);
        return;
    }
    window.Draw();
    const bool crossCheck = CrossCheckWanted();
    if (crossCheck) ReconcileCrossCheck(run);
    window.Draw();
    if (!ReconcileFinish(run))
        NoticeAndWait(out.errorText, 10);
    else if (crossCheck)
        ShowComplete();
    NoticeAndWait(CurFile + Msg(kUnloadedFromMemory249), 17);
}

void ReconcileCommand() {
    // Reconcile can return early with its frame still drawn, so the rows are restored here for
    // every path.
    const SavedBlock rows = SaveRect(2, 1, 24, ScreenCols);
    Reconcile();
    RestoreRect(2, 1, 24, ScreenCols, rows);
    StatusLine(); // the listing may be unloaded; the spinner goes
}
