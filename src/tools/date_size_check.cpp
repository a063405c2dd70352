#include "tools/date_size_check.h"

#include <string>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/free_memory_figure.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "fms/service_failure.h"
#include "tools/date_size_core.h"

namespace {

constexpr int BoxRow = 10;

// The first question: Auto or Prompt. False on Esc.
bool AskMode(bool& prompt) {
    ShadowFrame(6, 6, 9, 73, 2, Attr.Frame, ShadowAttr);
    FillRect(7, 7, 8, 72, Attr.Normal);
    PutText("TARN - MGR date/size Check", 6, 27, Attr.Frame);
    for (;;) {
        PutText(" Proceed Automatically Or Prompt For File.  [A]uto  [P]rompt    ", 8, 7,
                Attr.Normal);
        // Set anew on each round, so a refused key does not remain as the offered answer.
        std::string answer = "A";
        int key = 0;
        AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 8, 70);
        if (key == Key::Esc) return false;
        // Enter accepts the offered A, so it counts as Auto.
        if (key == 'A' || key == Key::Enter || key == 'P') {
            prompt = key == 'P';
            PutText(prompt ? "P" : "A", 8, 70, Attr.Normal);
            return true;
        }
    }
}

void DrawCompareWindow() {
    ShadowFrame(5, 15, 15, 63, 2, Attr.Frame, ShadowAttr);
    FillRect(6, 16, 14, 62, InteriorAttr);
    PutText("Disk Entry", 7, 35, 4);
    PutText("Fms Entry", 11, 35, 4);
}

// Prompt mode: "[C]hange Entry Or (I)gnore?". True to change. The answer
// stands in the blanks the question leaves for it, inside the box (a
// column of its own at the screen's left would land on the window's
// border).
bool AskChange() {
    const std::string text = "[C]hange Entry Or (I)gnore?   . ";
    ShowBox(text, BoxRow);
    // The question mark falls on column 50 and the full stop on 54; 52 is the middle of the three
    // blanks between them.
    const int answerCol = 52; // the box shows the question from column 24
    int key = 0;
    for (;;) {
        std::string answer = "C";
        AskChoice(answer, " ", key, Attr.Normal, Attr.InputField, 11, answerCol);
        // Other keys, Esc included, do not end the question; Enter means change.
        if (key == 'C' || key == Key::Enter || key == 'I') break;
    }
    CloseBox();
    return key != 'I';
}

// The compare window of the check.
class CheckWindow : public DateSizeView {
  public:
    explicit CheckWindow(bool prompt) : prompt_(prompt) {}
    void CannotOpen(const std::string& name) override {
        const std::string text = name + Msg(kCanNotOpened);
        NoticeAndWait(text, 10);
    }
    void Notice(const std::string& text) override { NoticeAndWait(text, BoxRow); }
    // The services' errors end the program; where that would lose
    // unwritten changes of the loaded listing, the check ends.
    void Fatal(const std::string& text) override { end_ = TellServiceFailure(text); }
    void Directory(int k) override {
        PutText(" Loading Disk Directory  " + std::to_string(k), 5, 28, Attr.Normal);
    }
    void SortBegins() override {
        ShowFreeMemory();
        PutText(Msg(kSortingDots), 25, 34, Attr.Normal);
        PresentWhileWorking();
    }
    void SortEnds() override { PutText(std::string(11, ' '), 25, 34, Attr.Normal); }
    void Working() override { PresentWhileWorking(); }
    void Compared(const std::string& disk, const std::string& listing) override {
        PutText(disk, 8, 24, Attr.Normal);
        PutText(listing, 12, 24, Attr.Normal);
    }
    void Differs(const std::string& date, const std::string& size) override {
        if (!date.empty()) PutText(date, 9, 24, Attr.Frame);
        if (!size.empty()) PutText(size, 13, 24, Attr.Frame);
    }
    bool Change() override { return !prompt_ || AskChange(); }
    void Problem(const std::string& text) override { PutText(text, 14, 24, Attr.InputField); }
    // The end of the program asked for by a service failure: nothing more
    // is drawn, so the screen stays as the failure left it.
    const ProgramEnd& End() const { return end_; }

  private:
    bool prompt_;
    ProgramEnd end_;
};

void EndSearch() {
    ShadowFrame(21, 65, 23, 77, 1, Attr.Normal, ShadowAttr);
    FillRect(22, 66, 22, 76, Attr.Normal);
    PutText(Msg(kEndSearch), 22, 66, Attr.Normal);
    WaitKey();
}

void RunCheck(DateSizeRun& c, const CheckWindow& window, const SavedBlock& rows) {
    DrawCompareWindow();
    const int dirs = static_cast<int>(ManagerConfig.DownloadDirs.size());
    if (dirs == 0) {
        NoticeAndWait(Msg(kCannotFindDirectory), BoxRow);
        RestoreRect(2, 1, 24, ScreenCols, rows);
        return;
    }
    for (int k = 1; k <= dirs; ++k) {
        if (!DateSizeDirectory(c, k)) {
            if (window.End().requested) return;
            RestoreRect(2, 1, 24, ScreenCols, rows);
            return;
        }
        if (k == dirs || KeyCode(PollKey()) == Key::Esc) break;
    }
    EndSearch();
    RestoreRect(2, 1, 24, ScreenCols, rows);
    DateSizeClose(c);
    if (!c.storeKept || c.storeStale) NoticeAndWait(Msg(kChangesNotReflectedLoaded), BoxRow);
}

} // namespace

ProgramEnd DateSizeCheck() {
    if (CurFile.empty()) {
        NoticeAndWait(Msg(kNoDirectorySpecifiedUse), BoxRow);
        return {};
    }
    const SavedBlock rows = SaveRect(2, 1, 24, ScreenCols);
    bool prompt = false;
    if (!AskMode(prompt)) {
        RestoreRect(2, 1, 24, ScreenCols, rows);
        return {};
    }
    SetFlag(DateSizePrompt, prompt);
    PutText(" Loading... ", 9, 34, Attr.Frame);
    PresentWhileWorking();
    ToolRequest request;
    ToolOutcome out;
    CheckWindow window(prompt);
    DateSizeRun c(request, out, window);
    c.storeKept = Flag(FmsLoaded) && Flag(EmsStoreInUse);
    const bool unload = Flag(FmsLoaded) && !c.storeKept;
    if (unload && !ConfirmUnloadChanges()) {
        RestoreRect(2, 1, 24, ScreenCols, rows);
        return {};
    }
    // The listing file is opened, and the room for its lines made, before
    // the loaded lines are let go: when it cannot be opened, or memory for
    // it cannot be had, the loaded copy stays. It is read once they are
    // gone, so that the loaded lines and the lines read are never held at
    // once.
    bool loaded = DateSizeOpen(c);
    if (loaded && unload) UnloadListing();
    loaded = loaded && DateSizeRead(c);
    RestoreRect(2, 1, 24, ScreenCols, rows);
    if (loaded) RunCheck(c, window, rows);
    if (c.handle > 0) CloseFile(c.handle);
    if (window.End().requested) return window.End();
    StatusLine();
    return {};
}
