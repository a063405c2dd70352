/*
 * Connects the View menu's commands to the viewers; both text commands pass the same window to
 * ViewTextFile.
 */
#include "viewers/viewer_commands.h"

#include <string>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "viewers/text_viewer.h"
#include "viewers/zip_viewer.h"

namespace {

// The viewer window of both commands.
constexpr int Top = 3, Left = 6, Bottom = 22, Right = 74;

} // namespace

void CommentsCommand() {
    ViewTextFile(ManagerConfig.CommentsFile, Top, Left, Bottom, Right);
}

void ZipFileCommand() {
    ViewZipFile();
}

void AnyFileCommand() {
    // Kept between calls, so the next prompt starts with the last accepted name. Esc returns
    // before the assignment and leaves it as it was.
    static std::string lastName;
    const std::string& ask = Msg(kEnterFileViewInclude);
    ShowBox(ask, 10);
    // The prompt writes over row 25, so the row is saved first and put back on both ways out.
    const SavedBlock statusRow = SaveRect(25, 1, 25, ScreenCols);
    std::string name = lastName;
    int key = 0;
    FileNamePrompt(name, 25, 10, 36, key);
    RestoreRect(25, 1, 25, ScreenCols, statusRow);
    CloseBox();
    if (key == Key::Esc) return;
    lastName = name;
    ViewTextFile(name, Top, Left, Bottom, Right);
}
