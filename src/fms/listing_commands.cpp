/*
 * Puts the screen side of listing work over the store: a command shows a box, calls a core
 * operation in the store, and turns the StoreReport that comes back into a notice, a question or a
 * result for its caller. The flags FmsLoaded, FmsWritten, LoadFailed and EmsStoreInUse, together
 * with CurFile, carry the state from one command to the next. A load must come before a write, and
 * the expanded-memory pages may be given back at exit only after the lines in them are written or
 * given up.
 */
#include "fms/listing_commands.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/screen_help.h"
#include "fms/ems_store.h"
#include "fms/listing_store.h"
#include "platform/program_exit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int NoticeRow = 10;

// What the write asks, after the listing's name.

void ShowMemoryNeed(int64_t need) {
    std::string text = " ";
    text += std::to_string(need);
    text += Msg(kMmNeed);
    PutText(text, 25, 36, Attr.Normal);
}

// Runs a load inside the "Loading" box and tells what came of it. True
// when loaded.
bool LoadWithNotices(bool expanded) {
    ShowBox(Msg(kLoadingFMSDirectory), NoticeRow);
    StoreReport report = LoadListingCore();
    CloseBox();
    // The need is worked out by the ordinary-memory load alone, so in expanded memory the figure
    // would be stale or 0. For 1000 lines it is 1000 * 128 + 12560 = 140560.
    if (!expanded) ShowMemoryNeed(LastLoadNeed());
    if (!report.text.empty()) NoticeAndWait(report.text, NoticeRow);
    return Flag(FmsLoaded) && !Flag(LoadFailed);
}

// Gives the pages back at the end of the program, with its notice.
void ReleaseOnExit() {
    if (!Flag(EmsStoreInUse)) return;
    // Read before the release, because the notice below still has to name the handle.
    int handle = EmsHandle();
    EmsRelease();
    const std::string notice = Msg(kReleasedAllMemoryHandle) + " " + std::to_string(handle);
    PutText(notice, 25, 22, Attr.InputField);
    LeaveExitNotice(notice); // the screen goes with the program: shown again after it
}

} // namespace

// ---- The store's menu fronts: its notices and questions ----

bool FmsListing::InsertLines(int32_t position, const std::vector<std::string>& lines) {
    // The store clamps the position to 1..Count() + 1, and an empty `lines` changes nothing yet
    // still gives true here.
    StoreReport report = InsertListingLines(position, lines);
    if (!report.text.empty()) NoticeAndWait(report.text, NoticeRow);
    return !report.refused;
}

bool FmsListing::InsertLine(int32_t position, std::string_view text) {
    return InsertLines(position, {std::string(text)});
}

bool FmsListing::AppendLine(std::string_view text) {
    return InsertLine(Count() + 1, text);
}

bool FmsListing::InsertEntry(int32_t position) {
    // A refused insert returns with the EntryBuffer untouched, so the entry can be tried again.
    // The shunt reads the same slots and so must run before they are cleared; its failure is told
    // but does not undo the insert.
    if (!InsertLines(position, EntryInsertLines())) return false;
    ShuntEntryBuffer();
    ClearEntryBuffer();
    return true;
}

bool FmsListing::AppendEntry() {
    ShowBox(Msg(kEntryAppendedCurrentFMS), NoticeRow);
    // Takes all the nonblank slots, whether or not ExtLinesPending is set, where InsertEntry takes
    // the extra slots only with that flag on.
    bool ok = InsertLines(Count() + 1, EntryAppendLines());
    if (ok) ShuntEntryBuffer();
    Pause(18);
    CloseBox();
    if (ok) ClearEntryBuffer();
    return ok;
}

bool ShuntEntryBuffer() {
    StoreReport report = ShuntEntryCore();
    if (!report.text.empty()) NoticeAndWait(report.text, NoticeRow);
    // Also true when shunting is off or no shunt file is named, since nothing was attempted.
    return report.error == 0;
}

void LoadListing() {
    LoadWithNotices(Flag(EmsStoreInUse));
}

bool WriteListing() {
    QuestionHelp help(kHelpKeyQuestion);
    ShowBox(Msg(kWritingCurrentFile), 14);
    StoreReport report = WriteListingCore(false);
    // A loop, not a single question: Y covers just the change the store last reported. If the file
    // changes again before the second write, the store reports changedOnDisk once more and the
    // question is repeated.
    while (report.changedOnDisk) {
        // Only Y writes over it, and only a key typed after the question.
        CloseBox();
        ShowBox(CurFile + Msg(kChangedOnDiskWritesOver), NoticeRow);
        int key = WaitKey();
        CloseBox();
        ShowBox(Msg(kWritingCurrentFile), 14);
        if (key != 'Y' && key != 'y') {
            CloseBox();
            NoticeAndWait(report.text, NoticeRow);
            return false;
        }
        report = WriteListingCore(true);
    }
    CloseBox();
    if (report.error != 0) {
        NoticeAndWait(report.text, NoticeRow);
        // An error does not always mean an unwritten listing: when the backup or the disk sync
        // fails after the rename, `written` is true and the caller may go on.
        return report.written;
    }
    return true;
}

void NewListing() {
    std::string remembered = CurFile;
    bool wasLoaded = Flag(FmsLoaded);
    ShowBox(Msg(kEnterNewFMSCurFile), NoticeRow);
    // The prompt edits a copy, so Esc leaves CurFile as it was.
    std::string name = CurFile;
    int key = 0;
    SetFlag(CreateModePrompt, false);
    FileNamePrompt(name, 25, 10, 36, key);
    if (key == Key::Esc) {
        CloseBox();
        Pause(18);
        return;
    }
    CurFile = name;
    CloseBox();

    bool loaded;
    if (Flag(EmsStoreInUse)) {
        SavedBlock rows = SaveRect(4, 1, 21, ScreenCols);
        EmsRelease();
        // The old listing's pages are already given back here, so a failed set-up leaves nothing
        // to return to and FmsLoaded must go off.
        if (EmsSetup() <= 0) {
            NoticeAndWait(Msg(kUnableLoadNoFMS), NoticeRow);
            RestoreRect(4, 1, 21, ScreenCols, rows);
            SetFlag(FmsLoaded, false);
            return;
        }
        loaded = LoadWithNotices(true);
        Pause(18);
        RestoreRect(4, 1, 21, ScreenCols, rows);
    } else {
        LoadListing();
        if (Flag(LoadFailed) && LastLoadLostLines()) {
            // The buffer could not be had after the old lines were let go:
            // nothing is loaded, so nothing empty can be written over a file.
            CurFile = remembered;
            loaded = false;
        } else if (Flag(LoadFailed)) {
            // The previous listing is named only when one stays loaded.
            NoticeAndWait(wasLoaded ? CurFile + Msg(kNotLoaded) + " " + remembered + Msg(kRemainsInMemory)
                                    : CurFile + Msg(kNotLoaded),
                          NoticeRow);
            CurFile = remembered;
            // LoadListingCore turned FmsLoaded off before it was refused, though the old lines are
            // still held; this value turns it on again at the end.
            loaded = wasLoaded; // the previous listing stays as it was
        } else {
            loaded = Flag(FmsLoaded);
            if (loaded) NoticeAndWait(CurFile + Msg(kLoaded), NoticeRow);
        }
    }
    SetFlag(FmsWritten, false);
    SetFlag(FmsLoaded, loaded);
}

// ---- Commands ----

bool EnsureLoaded() {
    if (Flag(FmsLoaded)) return true;
    if (CurFile.empty()) {
        NoticeAndWait(Msg(kNoDirectorySpecifiedUse), NoticeRow);
        return false;
    }
    LoadListing();
    if (Flag(LoadFailed) || !Flag(FmsLoaded)) return false;
    StatusLine();
    return true;
}

void NewFmsCommand() {
    QuestionHelp help(kHelpKeyQuestion);
    // FmsWritten is off after a load, so even an unchanged listing brings the question, unlike in
    // ConfirmUnloadChanges, which looks at real changes.
    if (!Flag(FmsLoaded) || Flag(FmsWritten)) {
        NewListing();
    } else {
        ShowBox(Msg(kCurrentlyLoadedFMSMust), NoticeRow, 50);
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
    QuestionHelp help(kHelpKeyQuestion);
    if (!Flag(FmsLoaded) || !ListingChanged()) return true;
    ShowBox(Msg(kCurrentlyLoadedFMSMust), NoticeRow, 50);
    int key = NextKeyCode();
    CloseBox();
    if (key == Key::Enter) return true;
    Beep();
    return false;
}

void WriteFileCommand() {
    QuestionHelp help(kHelpKeyQuestion);
    if (!Flag(FmsLoaded)) {
        NoticeAndWait(Msg(kNoFileLoaded), NoticeRow);
        return;
    }
    if (!WriteListing()) { // told already; the listing stays loaded and unwritten
        StatusLine();
        return;
    }
    // EmsStoreInUse must survive the reset, since it tells the store where the lines are. The
    // flags needed afterwards are set below the loop, which would otherwise wipe them.
    for (int f = 1; f < StateFlagCount; ++f)
        if (f != EmsStoreInUse) StateFlags[f] = 0;
    ShuntFile.clear();
    SetFlag(FmsWritten, true);
    ShowBox(Msg(kEnterRetainsFileMemory), NoticeRow);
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
        NoticeAndWait(Msg(kNoFileLoaded), NoticeRow);
        return;
    }
    NoticeAndWait(CurFile + Msg(kUnloadedFromMemory), NoticeRow);
    // CurFile keeps its name, so the next EnsureLoaded loads the same file again.
    UnloadListing();
    StatusLine();
}

bool ExitSaveListing() {
    if (Flag(FmsLoaded)) {
        if (!WriteListing()) return false;
    } else {
        ShowBox("No File Loaded.  Exiting.", NoticeRow);
        Pause(18);
        CloseBox();
    }
    // Reached only once the write has succeeded or there was nothing to write: in expanded memory
    // the pages hold the lines themselves.
    ReleaseOnExit();
    return true;
}

bool ExitConfirmed() {
    QuestionHelp help(kHelpKeyQuestion);
    bool end = true;
    if (Flag(FmsLoaded) && !Flag(FmsWritten)) {
        ShowBox(Msg(kFilesHaveNOTBeen), NoticeRow);
        end = NextKeyCode() == Key::Enter;
        CloseBox();
    }
    // When the user stays, the pages must stay too, as the listing may still be in them.
    if (end) ReleaseOnExit();
    return end;
}

void SetUpExpandedMemory() {
    if (!ManagerConfig.UseEms) return;
    SetFlag(EmsStoreInUse, EmsSetup() > 0);
}

int LoadedLineCount() {
    // The flag is tested first because a load refused for want of memory can leave the earlier
    // lines in the store with FmsLoaded off.
    return Flag(FmsLoaded) ? FmsStore.Count() : 0;
}
