/*
 * Puts the results of board file operations on screen in boxes at one shared row: opening fills a
 * report without drawing, and that report is then told here, while the overwrite question hands
 * its answer back to the caller.
 */
#include "board/board_notices.h"

#include <algorithm>

#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "console/screen_help.h"

namespace {

constexpr int NoticeRow = 10;

} // namespace

void TellBoardReport(const BoardFileReport& report) {
    if (report.Ok()) return;
    // Tested before the error number, which can still be 0 when a write was refused.
    if (report.pastEnd != 0) {
        return NoticeAndWait("Record " + std::to_string(report.pastEnd) + " lies past the end of " +
                                 report.file +
                                 ", which is shorter than when it was loaded: not written",
                             NoticeRow);
    }
    // No return here: a failed open shows two boxes, the path first and then the reason.
    if (report.openFailed) {
        const std::string text = report.file + Msg(kCanNotOpened);
        NoticeAndWait(text, NoticeRow);
    }
    NoticeAndWait(ErrorNotice(report.error), NoticeRow);
}

bool ConfirmRecordOverwrite(const std::string& path, long long record) {
    QuestionHelp help(kHelpKeyQuestion);
    const std::string text = path + " Record " + std::to_string(record) +
                             Msg(kChangedOnDiskWritesOver);
    ShowBox(text, NoticeRow);
    const int key = WaitKey();
    CloseBox();
    return key == 'Y' || key == 'y';
}

int OpenBoardFile(const std::string& path) {
    BoardFileReport report;
    const int handle = OpenBoardFileQuietly(path, report);
    if (handle <= 0) TellBoardReport(report);
    // A negative handle becomes 0, so callers have one failure value to test.
    return handle > 0 ? handle : 0;
}
