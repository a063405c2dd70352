#include "tools/format_check.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "fms/fms_line.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "tools/format_line.h"
#include "tools/tool_boxes.h"

namespace {

constexpr int BoxRow = 10, NoticeWidth = 40;
constexpr int ProgressRow = 13, CheckCol = 9, WriteCol = 45;
constexpr int ShowEvery = 256;
constexpr size_t PassBytes = 256 * 1024;
// Read at a time; the check keeps no more than the first D + 36
// characters of a line, and the rest of a longer one is skipped.
constexpr int ReadWidth = 256;
const char* const ResultName = "NewForm.Fms";

enum class Check { None, Length, Full };

// The dialogue: the explanation, then the question of the full check.
Check AskCheck() {
    ToolBox(Msg(219) + "  " + Msg(226), 4, NoticeWidth);
    ShadowFrame(15, 17, 17, 62, 1, Attr.Frame, ShadowAttr);
    FillRect(16, 18, 16, 61, Attr.Normal);
    PutText(Msg(220), 16, 18, Attr.Normal);
    std::string answer = "Y";
    int key = 0;
    AskChoice(answer, " ", key, Attr.InputField, Attr.InputField, 16, 59);
    CloseToolBox();
    if (key == 'Y' || key == Key::Enter) return Check::Full;
    return key == 'N' ? Check::Length : Check::None;
}

void ShowWorkFrame() {
    ShadowFrame(12, 7, 14, 73, 1, Attr.Frame, ShadowAttr);
    FillRect(13, 8, 13, 72, InteriorAttr);
    PutText(Msg(222), 12, 32, Attr.Normal);
}

// The counters of the lines checked and written, shown every few hundred
// lines (and for the last one) so that they move while the work runs.
void ShowProgress(int64_t line, bool last) {
    if (line % ShowEvery != 0 && !last) return;
    std::string number = " " + std::to_string(line);
    PutText(Msg(221) + number, ProgressRow, CheckCol, InteriorAttr);
    PutText(Msg(223) + number, ProgressRow, WriteCol, InteriorAttr);
    PresentWhileWorking();
}

// Hands the records made so far to the result file once enough have
// gathered, or at the end.
void PassOn(std::string& records, ResultFile& out, bool end) {
    if (records.size() < PassBytes && !end) return;
    out.Write(records);
    records.clear();
}

// The loaded listing's lines into `out`; a record that is wholly blank
// is no line and is left out. Returns the error number or 0.
int CheckLoaded(bool full, ResultFile& out) {
    const int d = ManagerConfig.DescLength;
    const int32_t count = FmsStore.Count();
    std::string records;
    for (int32_t i = 1; i <= count && out.Error() == 0; ++i) {
        std::string line = Flag(EmsStoreInUse) ? EmsReadLine(i) : FmsStore.LineAt(i);
        if (line.find_first_not_of(' ') != std::string::npos) FormatLine(line, d, full, records);
        PassOn(records, out, i == count);
        ShowProgress(i, i == count);
    }
    return out.Error();
}

// The next line of the file, cut to ReadWidth characters. False at its end
// or on an error (kept in `error`).
bool NextLine(int handle, std::string& line, int& error) {
    line = ReadLine(handle, ReadWidth);
    if (LastError() == 62) return false;
    while (LastError() == 83)
        ReadLine(handle, ReadWidth);
    if (ErrorOccurred() && LastError() != 62) {
        error = LastError();
        return false;
    }
    return true;
}

// The lines of the open listing file into `out`. Returns the error or 0.
int CheckFile(int handle, bool full, ResultFile& out) {
    const int d = ManagerConfig.DescLength;
    std::string line, records;
    int error = 0;
    int64_t i = 0;
    while (out.Error() == 0 && NextLine(handle, line, error)) {
        FormatLine(line, d, full, records);
        PassOn(records, out, false);
        ShowProgress(++i, false);
    }
    PassOn(records, out, true);
    ShowProgress(i, true);
    return error != 0 ? error : out.Error();
}

void TellFailure(int error) {
    ToolNotice(ErrorNotice(error) + ".  " + ResultName + " Not Written", BoxRow, NoticeWidth);
}

void CheckLoadedListing(bool full) {
    ShowWorkFrame();
    ResultFile out;
    int error = out.Begin(ResultName) ? CheckLoaded(full, out) : out.Error();
    if (error == 0 && !out.Finish()) error = out.Error();
    if (error != 0) {
        out.Abandon(); // the work file goes before the notice waits
        TellFailure(error); // the listing stays loaded: nothing is lost
        return;
    }
    ToolBox(Msg(224), BoxRow, NoticeWidth);
    UnloadListing();
    SetFlag(FmsWritten, false);
    WaitKey();
    CloseToolBox();
}

void CheckListingFile(bool full) {
    if (CurFile.empty()) {
        ToolNotice(Msg(3), BoxRow);
        return;
    }
    int handle = OpenConfigured(CurFile); // tells when it cannot be opened
    if (handle <= 0) return;
    ShowWorkFrame();
    ResultFile out;
    int error = out.Begin(ResultName) ? CheckFile(handle, full, out) : out.Error();
    CloseFile(handle);
    if (error == 0 && !out.Finish()) error = out.Error();
    if (error != 0) {
        out.Abandon();
        TellFailure(error);
        return;
    }
    SetFlag(FmsWritten, false);
    ToolNotice(Msg(225), BoxRow, NoticeWidth);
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
