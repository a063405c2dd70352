// Tools > Sort FMS Dir: the dialogue and the boxes around the sort's core
// (sort_core.cpp). When "SORTED.FMS" cannot be written the listing stays
// loaded, so that nothing is lost.
#include "tools/sort_listing.h"

#include "console/app_state.h"
#include "console/free_memory_figure.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "tools/sort_parse.h"

#include <string>

namespace {

constexpr int BoxRow = 10;
constexpr int DialogueWidth = 42, NoticeWidth = 40;
constexpr int SpinnerRow = 25, SpinnerCol = 47;
constexpr int PresentEvery = 256;

// The dialogue: true when the sort is to run.
bool AskToSort(SortOrder order) {
    PutText(PadRight(CurFile, 25), 25, 10, Attr.Normal);
    ShowFreeMemory();
    // The order word goes into the text's gap with a blank on each side
    // ("to file an DATED file."), which takes the gap and one column more;
    // the question follows one column further right.
    std::string text = Msg(kAboutProcessCurrentlyLoaded);
    const size_t gap = text.find("an      file");
    if (gap != std::string::npos) text.replace(gap + 2, 6, std::string(" ") + SortOrderWord(order) + " ");
    ShowBox(text, BoxRow, DialogueWidth);
    PutText(SortOrderWord(order), 13, 30, Attr.Frame);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, "Proceed with Sort?  ", key, Attr.Normal, Attr.InputField, 13, 41);
    bool go = key == 'Y' || key == Key::Enter;
    if (go) PutText("Y", 13, 61, Attr.Normal);
    CloseBox();
    return go;
}

// The core's steps on the screen: each in its box at row 10, the spinner
// on row 25 moving with the lines, the free-memory figure refreshed when a
// box closes.
struct SortScreen {
    std::string step;
    int64_t lines = 0;
    bool open = false;
    bool sorting = false; // the step without lines: the sort itself

    void Close() {
        if (!open) return;
        CloseBox();
        ShowFreeMemory();
        open = false;
    }
    void Show(std::string_view text) {
        if (!open || text != step) {
            Close();
            step = text;
            sorting = step == Msg(kDoingActualSort);
            lines = 0;
            ShowBox(step, BoxRow);
            open = true;
            PresentWhileWorking();
            return;
        }
        if (sorting) {
            PresentWhileWorking();
            return;
        }
        ProgressSpinner(++lines, SpinnerRow, SpinnerCol);
        if (lines % PresentEvery == 0) PresentWhileWorking();
    }
};

} // namespace

void SortListing() {
    if (!Flag(FmsLoaded)) {
        NoticeAndWait(Msg(kNoFileLoaded), BoxRow);
        return;
    }
    if (!AskToSort(SortOrderFor(ManagerConfig.InsertMode)) || !ConfirmUnloadChanges()) return;

    SortScreen screen;
    ToolRequest request;
    request.progress = [&screen](int, std::string_view step) { screen.Show(step); };
    ToolOutcome out;
    SortCore(request, out);
    screen.Close();
    if (out.status == ToolStatus::Failed) {
        NoticeAndWait(out.errorText, BoxRow, NoticeWidth);
        return;
    }
    std::string note = Msg(kFMSHasBeenUnloaded275);
    for (const std::string& finding : out.findings)
        note += "  " + finding;
    ShowBox(note, BoxRow, NoticeWidth);
    UnloadListing();
    SetFlag(FmsWritten, false);
    WaitKey();
    CloseBox();
}
