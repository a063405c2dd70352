#include "fms/listing_commands.h"

#include "console/app_state.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "fms/listing_store.h"
#include "platform/program_exit.h"

#include <algorithm>
#include <string>

namespace {

constexpr int NoticeRow = 10;

// A box as wide as its text (wrapped when wider than the screen), or `width`.
void ShowBox(const std::string& text, int width = 0) {
    int w = width > 0 ? width : std::clamp(static_cast<int>(text.size()), 1, ScreenCols - 4);
    MessageBox(text, w, NoticeRow);
}
void CloseBox() {
    MessageBox("", 0, 0);
}

void Notice(const std::string& text) {
    ShowBox(text);
    WaitKey();
    CloseBox();
}

// Gives the pages back at the end of the program, with its notice.
void ReleaseOnExit() {
    if (!Flag(EmsStoreInUse)) return;
    int handle = EmsHandle();
    EmsRelease();
    const std::string notice = Msg(10) + " " + std::to_string(handle);
    PutText(notice, 25, 22, Attr.InputField);
    LeaveExitNotice(notice); // the screen goes with the program: shown again after it
}

} // namespace

bool EnsureLoaded() {
    if (Flag(FmsLoaded)) return true;
    if (CurFile.empty()) {
        Notice(Msg(3));
        return false;
    }
    LoadListing();
    if (Flag(LoadFailed) || !Flag(FmsLoaded)) return false;
    StatusLine();
    return true;
}

void NewFmsCommand() {
    if (!Flag(FmsLoaded) || Flag(FmsWritten)) {
        NewListing();
    } else {
        ShowBox(Msg(4), 50);
        int key = NextKeyCode();
        CloseBox();
        if (key == Key::Enter)
            NewListing();
        else
            Beep();
    }
    StatusLine();
}

bool ConfirmUnloadChanges() {
    if (!Flag(FmsLoaded) || !ListingChanged()) return true;
    ShowBox(Msg(4), 50);
    int key = NextKeyCode();
    CloseBox();
    if (key == Key::Enter) return true;
    Beep();
    return false;
}

void WriteFileCommand() {
    if (!Flag(FmsLoaded)) {
        Notice(Msg(8));
        return;
    }
    if (!WriteListing()) { // told already; the listing stays loaded and unwritten
        StatusLine();
        return;
    }
    for (int f = 1; f < StateFlagCount; ++f)
        if (f != EmsStoreInUse) StateFlags[f] = 0;
    ShuntFile.clear();
    SetFlag(FmsWritten, true);
    ShowBox(Msg(7));
    if (NextKeyCode() == Key::Enter) {
        SetFlag(FmsLoaded, true);
    } else {
        UnloadListing();
        CurFile.clear();
    }
    CloseBox();
    StatusLine();
}

void UnloadFileCommand() {
    if (!Flag(FmsLoaded)) {
        Notice(Msg(8));
        return;
    }
    Notice(CurFile + Msg(9));
    UnloadListing();
    StatusLine();
}

bool ExitSaveListing() {
    if (Flag(FmsLoaded)) {
        if (!WriteListing()) return false;
    } else {
        ShowBox("No File Loaded.  Exiting.");
        Pause(18);
        CloseBox();
    }
    ReleaseOnExit();
    return true;
}

bool ExitConfirmed() {
    bool end = true;
    if (Flag(FmsLoaded) && !Flag(FmsWritten)) {
        ShowBox(Msg(11));
        end = NextKeyCode() == Key::Enter;
        CloseBox();
    }
    if (end) ReleaseOnExit();
    return end;
}

void SetUpExpandedMemory() {
    if (!ManagerConfig.UseEms) return;
    SetFlag(EmsStoreInUse, EmsSetup() > 0);
}

int LoadedLineCount() {
    return Flag(FmsLoaded) ? FmsStore.Count() : 0;
}
