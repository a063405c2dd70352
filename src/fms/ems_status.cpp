// The expanded-memory set-up as the sysop sees it: the "Memory Status"
// window drawn from what the set-up found, and the tellers through which
// the pages' failures reach the screen (printed at the cursor and on the
// console) and "Paging" shows on row 25. They only show: whether the
// program goes on after a fatal failure is the shell's decision
// (EmsFailedFatally).
#include "console/app_state.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/ems_store.h"
#include "platform/ems_manager.h"
#include "platform/program_exit.h" // ConsoleLine

#include <string>

namespace {

// Writes the text at the cursor (and to the console, where it stays
// readable after the screen is given back).
void Print(const std::string& text) {
    PutTextAtCursor(text, Attr.Normal);
    ConsoleLine(text);
}

void TellFailure(const std::string& text, bool /*fatal*/) {
    Print(text);
}

// "Paging" covers columns 46-51 of row 25 while a window is fetched; what
// it covered (digits of a long line number among them) comes back after.
void ShowPaging(bool fetching) {
    static SavedBlock under;
    if (fetching) {
        under = SaveRect(25, 46, 25, 51);
        PutText("Paging", 25, 46, Attr.Frame);
    } else {
        RestoreRect(25, 46, 25, 51, under);
    }
}

void DrawStatus(const EmsSetupReport& r) {
    if (r.stage >= EmsSetupReport::Installed) PutText(Msg(kEMSDriverInstalled), 5, 44, Attr.Normal);
    if (r.stage >= EmsSetupReport::StatusOk) PutText(Msg(kEmmStatusOk), 6, 44, Attr.Normal);
    if (r.stage >= EmsSetupReport::Version) {
        PutText(Msg(kEMSDriverVersion), 7, 44, Attr.Normal);
        PutText(std::to_string(r.major) + "." + std::to_string(r.minor), 7, 64, Attr.Normal);
    }
    if (r.stage >= EmsSetupReport::Frame) {
        PutText("Page Frame seg = " + EmsHex(r.segment), 8, 44, Attr.Normal);
        for (int p = 0; p < EmsPhysicalPages; ++p)
            PutText("Physical pg. " + std::to_string(p) + " = $" + EmsHex(r.segment) + ";$" +
                        EmsHex(static_cast<unsigned>(p * EmsPageBytes)),
                    9 + p, 44, Attr.Normal);
    }
    if (r.stage >= EmsSetupReport::Counts) {
        PutText(Msg(kTotalEMSPages) + " " + std::to_string(r.total), 13, 44, Attr.Normal);
        PutText(Msg(kUnusedEMSPages) + " " + std::to_string(r.unallocated), 14, 44, Attr.Normal);
    }
    if (r.stage >= EmsSetupReport::Allocated)
        PutText(r.result > 0 ? "Allocated " + std::to_string(r.pages) + " pgs to # " +
                                   std::to_string(r.handle)
                             : Msg(kAllocated0Pgs0),
                15, 44, Attr.Normal);
}

} // namespace

int EmsSetup() {
    SetEmsTellers({TellFailure, ShowPaging});
    ShadowFrame(4, 42, 16, 76, 1, Attr.Frame, ShadowAttr);
    FillRect(5, 43, 15, 75, Attr.Normal);
    PutText(Msg(kMemoryStatus), 4, 52, Attr.Frame);
    EmsSetupReport report = EmsSetupCore();
    DrawStatus(report);
    if (!report.fatal.empty()) Print(report.fatal);
    if (!report.notice.empty()) Print(report.notice);
    return report.fatal.empty() ? report.result : 0;
}
