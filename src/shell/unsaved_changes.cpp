#include "shell/unsaved_changes.h"

#include <csignal>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "platform/program_exit.h"
#include "platform/terminal.h"

namespace {

constexpr int NoticeRow = 10;

bool UnwrittenChanges() { return Flag(FmsLoaded) && ListingChanged(); }

// The lines go to the recovery file through the replace sequence; the
// listing and its backup are not touched. What became of them is the last
// line the terminal shows.
[[noreturn]] void KeepChangesAndEnd(int sig) {
    const std::string name = RecoveryFileName(CurFile);
    StoreReport report = WriteListingCopyCore(name);
    if (report.error == 0)
        LeaveExitNotice(name + Msg(kHoldsChangesNotWritten) + CurFile + ".");
    else
        LeaveExitNotice(report.text);
    EndProgram(128 + sig);
}

} // namespace

std::string RecoveryFileName(const std::string& listing) { return listing + ".unsaved"; }

void EndSignalRoutine(int sig) {
    static bool asking = false;
    if (!UnwrittenChanges()) EndProgram(128 + sig);
    if (sig == SIGHUP || asking) KeepChangesAndEnd(sig);
    asking = true;
    const TermCursor cursor = ConsoleCursor();
    ConsoleKeys().clear(); // a key typed before the question never answers it
    SetFlag(FmsWritten, false); // the changes are unwritten: EXit asks
    const bool end = ExitConfirmed();
    ConsoleCursor() = cursor;
    asking = false;
    if (end) EndProgram(128 + sig);
}

void TellRecoveryFile() {
    if (CurFile.empty()) return;
    const std::string name = RecoveryFileName(CurFile);
    if (!FileExists(name)) return;
    NoticeAndWait(name + Msg(kHoldsChangesNotWritten) + CurFile + ".  " + Msg(kRenameOverListing),
                  NoticeRow, 50);
}
