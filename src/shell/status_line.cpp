/*
 * Redraws the whole bottom row from the shared flags, CurFile and ManagerConfig, keeping no state
 * of its own. Each redraw also renews the three Config toggle texts, so menu and status line
 * agree.
 */
#include "shell/status_line.h"

#include "console/app_state.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/listing_store.h"
#include "shell/menus.h"

namespace {

constexpr int StatusRow = 25;
constexpr const char* UnwrittenMark = "[+]";

void SetToggleTexts() {
    SetMenuText(MenuConfig, 5, Msg(ManagerConfig.AutoBackup ? kBackUpChecked : kBackUpUnchecked));
    SetMenuText(MenuConfig, 6, Msg(ManagerConfig.InsertMode == 1 ? kInsModeDated : kInsModeAlpha));
    SetMenuText(MenuConfig, 7, Msg(Flag(ShuntOn) ? kShuntChecked : kShuntUnchecked));
}

// An empty extension gives a blank, so the flags after it keep their columns.
char FirstLetter(const std::string& s) { return s.empty() ? ' ' : s[0]; }

} // namespace

void DrawStatusLine() {
    FillRect(StatusRow, 1, StatusRow, ScreenCols, Attr.Normal);
    PutText("CurFile:", StatusRow, 1, Attr.Normal);
    if (Flag(FmsLoaded)) {
        // Cutting at 25 characters ends the name at column 34 and "[+]" at column 38, well before
        // "ExtD" at 53.
        const std::string shown = CurFile.substr(0, 25);
        PutText(shown, StatusRow, 10, Attr.Frame);
        // Unwritten changes: "[+]" after a blank, characters no DOS name holds.
        if (ListingChanged()) PutText(UnwrittenMark, StatusRow, 11 + int(shown.size()), Attr.Bold);
    }
    if (Flag(ExtLinesPending)) PutText("ExtD", StatusRow, 53, Attr.Normal);
    if (Flag(FmsLoaded)) PutText("FmsL", StatusRow, 58, Attr.Normal);
    if (Flag(ShuntOn)) PutText("Sht", StatusRow, 62, ShuntAttr);
    PutText(std::to_string(ManagerConfig.DescLength), StatusRow, 72, Attr.Normal);
    // Four characters for columns 75 to 78. With AutoBackup on, extensions "BAK" and "ZIP",
    // InsertMode 1 and no sharing, they read "BZDN".
    std::string flags;
    flags += ManagerConfig.AutoBackup ? FirstLetter(ManagerConfig.BackupExt) : ' ';
    flags += FirstLetter(ManagerConfig.ArchiveExt);
    flags += ManagerConfig.InsertMode == 1 ? 'D' : 'A';
    flags += ManagerConfig.FileSharing ? 'S' : 'N';
    PutText(flags, StatusRow, 75, Attr.Normal);
    if (ManagerConfig.UseEms) PutText("E", StatusRow, 79, Attr.Normal);
    SetToggleTexts();
}
