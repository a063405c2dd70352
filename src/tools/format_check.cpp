// Tools > Format/Structure FMS...: the dialogue and the screens around the
// check's core (format_core.cpp).
#include "tools/format_check.h"

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"

#include <algorithm>

namespace {

constexpr int BoxRow = 10, NoticeWidth = 40;
constexpr int ProgressRow = 13, CheckCol = 9, WriteCol = 45;
constexpr int CannotOpenWidth = 76;

enum class Check { None, Length, Full };

// The dialogue: the explanation, then the question of the full check.
Check AskCheck() {
    ShowBox(Msg(kChecksLineLengthCorrects) + "  " + Msg(kN43SpaceDescriptionYeilds), 4,
            NoticeWidth);
    ShadowFrame(15, 17, 17, 62, 1, Attr.Frame, ShadowAttr);
    FillRect(16, 18, 16, 61, Attr.Normal);
    PutText(Msg(kCheckAllFieldsY), 16, 18, Attr.Normal);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, " ", key, Attr.InputField, Attr.InputField, 16, 59);
    CloseBox();
    if (key == 'Y' || key == Key::Enter) return Check::Full;
    return key == 'N' ? Check::Length : Check::None;
}

// The work frame, drawn when the core reports its first line; then the
// counters of the lines checked and written, from the step's number.
struct FormatScreen {
    bool framed = false;
    void Show(std::string_view step) {
        if (!framed) {
            ShadowFrame(12, 7, 14, 73, 1, Attr.Frame, ShadowAttr);
            FillRect(13, 8, 13, 72, InteriorAttr);
            PutText(Msg(kCheckReformat), 12, 32, Attr.Normal);
            framed = true;
        }
        if (step == Msg(kCheckReformat)) return;
        const std::string checking = Msg(kCheckingFormatStructure);
        std::string_view number = step.substr(std::min(step.size(), checking.size()));
        PutText(step, ProgressRow, CheckCol, InteriorAttr);
        PutText(Msg(kWritingNewFileS) + std::string(number), ProgressRow, WriteCol, InteriorAttr);
        PresentWhileWorking();
    }
};

// Runs the core with the screen's counters.
ToolOutcome RunCore(bool full) {
    FormatScreen screen;
    ToolRequest request;
    request.lengthOnly = !full;
    request.progress = [&screen](int, std::string_view step) { screen.Show(step); };
    ToolOutcome out;
    FormatCore(request, out);
    return out;
}

// The failure as the check tells it: the listing that cannot be opened as
// the file-open service tells it, a write that failed in its notice.
void TellFailure(const ToolOutcome& out) {
    if (out.error != 0 && out.errorText == CurFile + Msg(kCanNotOpened))
        NoticeAndWait(out.errorText, BoxRow,
                      std::min(static_cast<int>(out.errorText.size()), CannotOpenWidth));
    else
        NoticeAndWait(out.errorText, BoxRow, NoticeWidth);
}

void CheckLoadedListing(bool full) {
    ToolOutcome out = RunCore(full);
    if (out.status == ToolStatus::Failed) {
        TellFailure(out); // the listing stays loaded: nothing is lost
        return;
    }
    ShowBox(Msg(kFMSHasBeenUnloaded), BoxRow, NoticeWidth);
    UnloadListing();
    SetFlag(FmsWritten, false);
    WaitKey();
    CloseBox();
}

void CheckListingFile(bool full) {
    if (CurFile.empty()) {
        NoticeAndWait(Msg(kNoDirectorySpecifiedUse), BoxRow);
        return;
    }
    ToolOutcome out = RunCore(full);
    if (out.status == ToolStatus::Failed) {
        TellFailure(out);
        return;
    }
    SetFlag(FmsWritten, false);
    NoticeAndWait(Msg(kNEWFORMFMSDiskYou), BoxRow, NoticeWidth);
}

} // namespace

void FormatCheck() {
    Check check = AskCheck();
    if (check == Check::None) return;
    if (Flag(FmsLoaded)) {
        if (ConfirmUnloadChanges()) CheckLoadedListing(check == Check::Full);
    } else {
        CheckListingFile(check == Check::Full);
    }
}
