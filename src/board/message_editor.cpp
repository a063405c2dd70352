#include "board/message_editor.h"
#include "console/screen_help.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/message_file.h"
#include "board/message_navigation.h"
#include "board/message_status_row.h"
#include "console/app_state.h"
#include "console/file_services.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "console/text_utils.h"

namespace {

constexpr int NoticeRow = 10;
constexpr int TextAttr = 7;
constexpr int ViewerTop = 13;

// The text's lines: rows 13 to two above the last (11 on 25 rows).
int ViewerLines() { return ScreenHeight() - 14; }
int TopLineLimit() { return MessageMaxLines - (ViewerLines() - 1); }

// A label and its value, written together at a place of the window.
struct LabelledValue {
    int row, col;
    std::string label, value;
};

void PutValues(const std::vector<LabelledValue>& values) {
    for (const LabelledValue& v : values)
        PutText(v.label + v.value, v.row, v.col, TextAttr);
}

void ShowCheckpoint(const MessageRecord& cp) {
    using namespace CheckpointField;
    PutText(Msg(kMessageCheckPointRecord), 4, 20, TextAttr);
    PutValues({
        {6, 7, Msg(kLastMessage), std::string(FieldText(cp, LastMessageNumber))},
        {7, 35, Msg(kAutoAddSecurity), std::to_string(FieldInt16(cp, AutoAddSecurity))},
        {6, 35, Msg(kCurrentCall), std::string(TrimBlanks(FieldText(cp, CurrentCallNumber)))},
        {7, 7, Msg(kUserRecords), SignedNumberText(FieldNumber(cp, UserRecordCount))},
        {10, 35, Msg(kRecordMessagesBegin),
         std::string(TrimBlanks(FieldText(cp, FirstMessageRecord)))},
        {8, 7, Msg(kNextAvailableRecordMessage), std::string(FieldText(cp, NextAvailableRecord))},
        {9, 7, Msg(kLastRecord), std::string(FieldText(cp, LastRecordNumber))},
        {9, 35, Msg(kMessagesAllowed), std::string(TrimBlanks(FieldText(cp, MessagesAllowed)))},
        {10, 7, Msg(kNumberNodes), std::string(FieldText(cp, NodeCount))},
    });
}

std::string StatusWord(uint8_t status) {
    return status == MessageActive ? Msg(kActive) : status == MessageKilled ? Msg(kKilled) : "";
}

// A password is never shown while browsing: a set one shows as a mask of
// fixed length, so that not even its length is told.
std::string MaskedPassword(std::string_view field) {
    return TrimBlanks(field).empty() ? "" : "********";
}

void ShowHeader(const MessageRecord& h) {
    using namespace HeaderField;
    PutValues({
        {5, 7, Msg(kReadOnly), std::string(FieldText(h, ReadOnly))},
        {4, 7, Msg(kMessageNumber), std::string(FieldText(h, MessageNumber))},
        {6, 7, Msg(kFrom), std::string(TrimBlanks(FieldText(h, From)))},
        {6, 40, "To: ", std::string(TrimBlanks(FieldText(h, To)))},
        {8, 40, Msg(kTimeSent), std::string(FieldText(h, TimeSent))},
        {8, 7, Msg(kDateSent), std::string(FieldText(h, DateSent))},
        {7, 7, Msg(kSubject), std::string(TrimBlanks(FieldText(h, Subject)))},
        {7, 40, Msg(kPassWord), MaskedPassword(FieldText(h, Password))},
        {5, 40, Msg(kIndicator), StatusWord(HeaderStatus(h))},
        {9, 40, Msg(kSecurity), SignedNumberText(FieldInt16(h, Security))},
        {9, 7, Msg(kDateLastRead), DateLastReadText(h)},
    });
}

void DrawText(const MessageText& text, int top, int fromCol) {
    const int n = ViewerLines();
    const std::vector<std::string> shown = text.Lines(static_cast<std::size_t>(top), n);
    for (int k = 0; k < n; ++k) {
        SetCursor(ScreenRowOf(ViewerTop + k), 1, false);
        PutLines(shown, k + 1, 1, fromCol, ScreenCols, TextAttr);
    }
}

// The message text, 11 lines at a time on 25 rows (as many as fit on a
// taller screen): Up and Down move the top line (at most to one window
// below the last line kept), Left and Right the first column.
void TextViewer(const MessageText& lines) {
    ScreenHelp help(kHelpMessageText);
    const SavedBlock saved = SaveRect(ViewerTop, 1, 24, ScreenCols);
    PutText(std::string("\x18\x19") + Msg(kEscQuits), 24, 50, TextAttr);
    int top = 1, fromCol = 1;
    DrawText(lines, top, fromCol);
    for (int key = WaitKeyOrResize(); key != Key::Esc; key = WaitKeyOrResize()) {
        if (key == ResizeKeyCode) {
            top = std::min(top, TopLineLimit());
            FillRect(ViewerTop, 1, 24, ScreenCols, TextAttr);
            PutText(std::string("\x18\x19") + Msg(kEscQuits), 24, 50, TextAttr);
        }
        if (key >= 0) continue;
        if (key == Key::Down && top < TopLineLimit()) ++top;
        if (key == Key::Up && top > 1) --top;
        if (key == Key::Left && fromCol > 1) --fromCol;
        if (key == Key::Right) ++fromCol;
        DrawText(lines, top, fromCol);
    }
    RestoreRect(ViewerTop, 1, 24, ScreenCols, saved);
}

struct Editor {
    MessageFileReader file;
    MessageCursor cursor;

    // Shows the message whose header is `record`; nothing happens when the
    // record lies beyond the end of the file.
    void Show(long long record) {
        MessageRecord header;
        if (record == 0 || !file.Read(record, header)) return;
        FillRect(4, 6, 11, 74, TextAttr);
        ShowHeader(header);
        const long long blocks = HeaderBlockCount(header);
        TextViewer(file.ReadText(record, blocks));
        Shown(cursor, record, blocks);
    }

    void Search() {
        ShowBox(Msg(kRecordNumberLocate), NoticeRow);
        std::string text(6, ' ');
        bool cancelled = false;
        const std::string answer = PromptLine(text, true, 25, 10, 6, cancelled);
        CloseBox();
        if (cancelled) return;
        Show(SearchTarget(cursor, file, TextNumber(answer)));
    }

    // Whether `record` is a header the editor may mark: whole in the file,
    // numbered, and on the chain, so a text record is never marked.
    bool Killable(long long record, MessageRecord& header) {
        bool whole = false;
        file.Read(record, header, &whole);
        return whole && HeaderMessageNumber(header) != 0 &&
               IsMessageHeader(cursor.bounds, file, record);
    }

    // Marks the header killed after reading it again: when the board changed
    // it since it was shown, the sysop is asked first (not writing by
    // default); when it is no header any more nothing is written.
    void WriteKilled(long long record, const MessageRecord& shown) {
        file.Refresh();
        MessageRecord now;
        if (!Killable(record, now)) return NoticeAndWait(Msg(kInvalidRecordNoChange), NoticeRow);
        if (now != shown && !ConfirmRecordOverwrite(ManagerConfig.MessageFile, record)) return;
        BoardFileReport report = file.WriteStatus(record, MessageKilled);
        report.file = ManagerConfig.MessageFile;
        TellBoardReport(report);
    }

    void Kill() {
        const long long record = KillTarget(cursor);
        if (record == 0) return;
        MessageRecord header;
        if (!Killable(record, header)) return NoticeAndWait(Msg(kInvalidRecordNoChange), NoticeRow);
        ShowBox(Msg(kMessageMarkedKilledReally), NoticeRow);
        std::string answer = "Y";
        int key = 0;
        AskChoice(answer, "", key, Attr.Normal, Attr.Frame, 11, 61);
        CloseBox();
        if (key == 'Y') WriteKilled(record, header);
        Show(record);
    }

    // A read that failed while the command ran is told once it is done.
    void TellReadError() {
        if (int error = file.TakeReadError()) {
            BoardFileReport report;
            report.error = error;
            report.file = ManagerConfig.MessageFile;
            TellBoardReport(report);
        }
    }

    void Run(int command) {
        RunCommand(command);
        TellReadError();
    }

    void RunCommand(int command) {
        file.Refresh();
        switch (command) {
        case 1:
            return Show(NextTarget(cursor, file));
        case 2:
            return Show(PrevTarget(cursor, file));
        case 3:
            return Show(FirstTarget(cursor));
        case 4:
            return Show(LastTarget(cursor, file));
        case 5:
            return Search();
        case 7:
            return Kill();
        default:
            return; // Edit changes nothing here
        }
    }
};

const std::vector<std::string>& CommandList() {
    static const std::vector<std::string> items = {
        Msg(kNext), Msg(kPrev), Msg(kFirst), Msg(kLast), Msg(kSearch), Msg(kEdit), Msg(kDelete)};
    return items;
}

} // namespace

void MessageEditor() {
    ShadowFrame(2, 5, 12, 75, 2, Attr.Frame, ShadowAttr);
    FillRect(3, 6, 11, 74, TextAttr);
    const std::string& path = ManagerConfig.MessageFile;
    const int handle = OpenBoardFile(path);
    if (handle == 0) return StatusLine();
    Editor editor{MessageFileReader(handle), {}};
    MessageRecord checkpoint;
    editor.file.Read(1, checkpoint);
    editor.cursor.bounds = CheckpointBounds(checkpoint);
    ShowCheckpoint(checkpoint);
    ShowBoardFileRow(path);
    editor.TellReadError();
    int selected = 1;
    for (;;) {
        SetCursor(3, 64, false);
        int key = 0;
        {
            ScreenHelp help(kHelpMessageEditor, true);
            PickList(CommandList(), selected, 9, 12, key);
        }
        if (key == Key::Esc) break;
        editor.Run(selected);
    }
    CloseFile(handle);
    StatusLine();
}
