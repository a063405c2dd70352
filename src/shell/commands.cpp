/*
 * Turns a menu choice into work. RunCommand finds the pair of menu and item in a constant table
 * and calls that row's function. Such a function takes no arguments and returns nothing, so its
 * results go into shared state such as KeepRunning, ManagerConfig, BJumpLines and ShuntFile. Some
 * rows call a tool directly; others call a small wrapper here that asks a question, keeps the
 * screen rows or redraws the status line around it.
 */
#include "shell/commands.h"
#include "platform/text_basics.h"

#include <algorithm>
#include <string>

#include "board/callers_viewer.h"
#include "board/message_editor.h"
#include "board/user_editor.h"
#include "console/app_state.h"
#include "console/field_editor.h"
#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "console/screen_help.h"
#include "editor/editor_commands.h"
#include "editor/import_dir.h"
#include "editor/import_lines.h"
#include "fms/listing_commands.h"
#include "platform/program_exit.h"
#include "platform/shell_process.h"
#include "shell/config_reader.h"
#include "shell/main_loop.h"
#include "shell/menus.h"
#include "tools/category_codes.h"
#include "tools/date_size_check.h"
#include "tools/download_listing.h"
#include "tools/format_check.h"
#include "tools/reconcile.h"
#include "tools/sort_listing.h"
#include "tools/tagged_list.h"
#include "web/web_publish.h"
#include "viewers/viewer_commands.h"

// Ends the program when the command asked for it: the terminal is given
// back with the command's line on the console.
void EndAsAsked(const ProgramEnd& end) {
    if (!end.requested) return;
    // The line must be handed over first, because EndProgram does not return.
    if (!end.consoleLine.empty()) ConsoleLine(end.consoleLine);
    EndProgram(end.status);
}

namespace {

constexpr int NoticeRow = 10;
constexpr int PromptRow = 25;
constexpr int PromptCol = 10;
constexpr int PromptWidth = 36;

// Rows saved before a command and restored after it.
class SavedRows {
public:
    // Takes the rows over the full screen width at construction, so the object must be declared
    // before the command draws anything.
    SavedRows(int top, int bottom) : top_(top), bottom_(bottom), block_(SaveRect(top, 1, bottom, ScreenCols)) {}
    // Runs on every way out of the scope. Copying is deleted because a second object would put the
    // same rows back again, over whatever was drawn since.
    ~SavedRows() { RestoreRect(top_, 1, bottom_, ScreenCols, block_); }
    SavedRows(const SavedRows&) = delete;
    SavedRows& operator=(const SavedRows&) = delete;

private:
    int top_, bottom_;
    SavedBlock block_;
};

// ---- Files ---------------------------------------------------------------

void CreateFileCommand() {
    // Kept between calls, so the next prompt offers the name given last; the first one starts
    // empty.
    static std::string lastName;
    ShowBox(Msg(kEnterFilenameCurFilePrompt), NoticeRow);
    SetFlag(CreateModePrompt, true);
    std::string name = lastName;
    int key = 0;
    FileNamePrompt(name, PromptRow, PromptCol, PromptWidth, key);
    CloseBox();
    // Esc leaves before the name is remembered. A name that is accepted is remembered even if
    // creating the file then fails, so it can be corrected at the next try.
    if (key == Key::Esc) return;
    lastName = name;
    CreateFile(name);
    // The error state is not tied to a particular call, so no other file service belongs between
    // CreateFile and this test.
    if (ErrorOccurred())
        NoticeAndWait(name + " " + ErrorText(LastError()), NoticeRow);
    else
        NoticeAndWait(name + Msg(kNowDisk), NoticeRow);
}

void DateSizeCommand() {
    EndAsAsked(DateSizeCheck());
}

void ImportDirectoryCommand() {
    EndAsAsked(ImportDirCommand());
}

void ExitSaveCommand() {
    // Clearing the flag lets the command return normally; when the save step gives false, the
    // program stays in the menu.
    if (ExitSaveListing()) KeepRunning = false;
}

void ExitCommand() {
    if (ExitConfirmed()) KeepRunning = false;
}

void MessageEditCommand() {
    SavedRows rows(2, 24);
    MessageEditor();
}

// ---- Record --------------------------------------------------------------

void ClearReturnCommand() {
    QuestionHelp help(kHelpKeyQuestion);
    ShowBox(Msg(kReallyClearFilenameReturn), NoticeRow);
    // Upper makes "y" and "Y" the same answer. Enter also means yes, N and Esc beep, and any other
    // key closes the box without clearing the entry.
    const int key = Upper(NextKeyCode());
    CloseBox();
    if (key == Key::Enter || key == 'Y') {
        FreshEntryCommand();
    } else if (key == Key::Esc || key == 'N') {
        Beep();
    }
}

// ---- Tools ---------------------------------------------------------------

void ShellCommand() {
    SavedRows rows(1, 25);
    // The drive and directory are noted before the shell runs and set again after it, so relative
    // names keep their meaning.
    char drive = static_cast<char>(CurrentDrive());
    std::string dir = CurrentDir(drive);
    FillRect(1, 1, ScreenRows, ScreenCols, InteriorAttr);
    PutText(Msg(kTypeEXITReturnTARN), 25, 40, InteriorAttr);
    SuspendScreen();
    RunInteractiveShell(Msg(kTypeEXITReturnTARN));
    ChangeDir(std::string(1, drive) + ":" + dir);
    // This comes before the closing brace, where SavedRows writes the old rows back: they must go
    // to a resumed screen.
    ResumeScreen();
}

void DownloadableCommand() {
    SavedRows rows(2, 24);
    MakeDownloadableListing();
}

void PublishCommand() {
    SavedRows rows(2, 25);
    PublishWebPages();
}

void FormatCheckCommand() {
    {
        // The inner block ends before StatusLine is called; otherwise the saved rows would be put
        // back over what it has just drawn.
        SavedRows rows(2, 24);
        FormatCheck();
    }
    StatusLine(); // the check may have unloaded the listing
}

void SortCommand() {
    {
        SavedRows rows(2, 25);
        SortListing();
    }
    StatusLine(); // the sort unloads the listing
}

// ---- Config --------------------------------------------------------------

void SetBJumpCommand() {
    MessageBox(Msg(kYouMaySetNumber), 50, NoticeRow);
    // Without loaded lines there is no valid range, so the command only tells this and leaves
    // BJumpLines as it was.
    const long long count = LoadedLineCount();
    if (count == 0) {
        PutText(" Fms Must be Loaded ", 14, 30, Attr.Frame);
        WaitKey();
        CloseBox();
        return;
    }
    for (;;) {
        // Rebuilt on each pass, so a refused number gives way to the proposal: "200" for 201 lines
        // or more, "1" for 200 or fewer.
        std::string text = PadRight(count > 200 ? "200" : "1", 3);
        int used = 0, key = 0;
        EditField(text, used, key, FieldInput::Numeric, FieldCase::AsTyped,
                  {Attr.InputField, Attr.InputField}, {13, 60});
        if (key == Key::Esc) break;
        long long lines = TextToInt(text);
        // The limit is the loaded listing's own length. With 150 lines, 1 and 150 are taken, while
        // 0 and 151 bring the question again.
        if (lines >= 1 && lines <= count) {
            BJumpLines = static_cast<int>(lines);
            break;
        }
        PutText(" Improper Range ", 14, 32, Attr.Frame);
    }
    CloseBox();
}

void LoadNewCfgCommand() {
    SaveBackdrop();
    // Gives no result, so a cancelled choice, a refused file and a loaded one all end with the
    // same redraw and the same request to restore the backdrop.
    LoadNewConfig();
    StatusLine();
    SetFlag(RestoreBackdrop, true);
}

void BackUpCommand() {
    // Changes only the setting in memory; loading a configuration replaces it with the file's
    // value.
    ManagerConfig.AutoBackup = !ManagerConfig.AutoBackup;
    StatusLine();
}

void InsModeCommand() {
    // 1 is what the word DATE gives in the configuration and 2 what any other word gives; the
    // command swaps the two.
    ManagerConfig.InsertMode = ManagerConfig.InsertMode == 1 ? 2 : 1;
    StatusLine();
}

// Works as a switch: if shunting is on it goes off without a question, otherwise a name is asked
// for. The flag and the name change together, so off also means an empty name.
void ShuntCommand() {
    if (Flag(ShuntOn)) {
        SetFlag(ShuntOn, false);
        ShuntFile.clear();
    } else {
        std::string text = ShuntFile;
        int key = 0;
        for (;;) {
            // The text is padded anew on each pass, since a message or an edited name may be
            // shorter than the 22 columns of the field.
            text = PadRight(text, 22);
            int used = 0;
            EditField(text, used, key, FieldInput::Any, FieldCase::Upper,
                      {Attr.InputField, Attr.Normal}, {25, 10});
            if (key == Key::Enter) {
                // The padding has to come off before the name is checked and stored.
                std::string name = std::string(TrimBlanks(text));
                if (ValidFileName(name)) {
                    ShuntFile = name;
                    SetFlag(ShuntOn, true);
                    break;
                }
                // The refusal appears in the field in place of the typed name, and the loop goes
                // on until a valid name or Esc. Other keys that end the field keep the text as
                // typed.
                text = Msg(kFileDoesNotExist);
            } else if (key == Key::Esc) {
                SetFlag(ShuntOn, false);
                ShuntFile.clear();
                break;
            }
        }
    }
    StatusLine();
}

struct CommandRow {
    int menu, item;
    void (*run)();
};

// Every row of the main menu's command table. Items without a row do
// nothing (separators, disabled items, the Edit and Search menus, which act
// only inside the FMS editor).
const CommandRow Commands[] = {
    {MenuFiles, 1, AddFileCommand},
    {MenuFiles, 2, EditorCommand},
    {MenuFiles, 3, NewFmsCommand},
    {MenuFiles, 5, MessageEditCommand},
    {MenuFiles, 6, RunUserEditor},
    {MenuFiles, 9, CreateFileCommand},
    {MenuFiles, 10, WriteFileCommand},
    {MenuFiles, 11, UnloadFileCommand},
    {MenuFiles, 13, ExitSaveCommand},
    {MenuFiles, 14, ExitCommand},
    {MenuRecord, 1, ReturnWithCommand},
    {MenuRecord, 2, ClearReturnCommand},
    {MenuView, 1, CommentsCommand},
    {MenuView, 2, CallersViewer},
    {MenuView, 3, CategoryViewer},
    {MenuView, 4, ClipboardCommand},
    {MenuView, 5, ZipFileCommand},
    {MenuView, 6, AnyFileCommand},
    {MenuTools, 1, ReconcileCommand},
    {MenuTools, 2, DownloadableCommand},
    {MenuTools, 3, FormatCheckCommand},
    {MenuTools, 4, DateSizeCommand},
    {MenuTools, 5, ImportLinesCommand},
    {MenuTools, 6, ImportDirectoryCommand},
    {MenuTools, 7, SortCommand},
    {MenuTools, 8, TaggedListCommand},
    {MenuTools, 10, ShellCommand},
    {MenuTools, 11, PublishCommand},
    {MenuConfig, 1, SetBJumpCommand},
    {MenuConfig, 2, LoadNewCfgCommand},
    {MenuConfig, 5, BackUpCommand},
    {MenuConfig, 6, InsModeCommand},
    {MenuConfig, 7, ShuntCommand},
};

} // namespace

void RunCommand(int menu, int item) {
    // The item is tested first, so ItemEnabled is never asked about numbers below 1. A disabled
    // item does nothing even if it has a row.
    if (item <= 0 || !ItemEnabled(menu, item)) return;
    for (const CommandRow& row : Commands)
        if (row.menu == menu && row.item == item) {
            // A command's waits that name no help of their own are its
            // notices: F1 there says that any key goes on.
            ScreenHelp help(kHelpNotice);
            // The first matching row is the only one run, so a second row for the same pair would
            // have no effect. Menu 5 with item 7 reaches SortCommand; item 9 there has no row and
            // falls out of the loop.
            row.run();
            return;
        }
}
