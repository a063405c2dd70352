// The code list and the dialogue of the downloadable listing; the passes
// are in download_writer.cpp.
#include "tools/download_listing.h"

#include "console/app_state.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "console/screen_help.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "tools/category_codes.h"
#include "tools/category_file.h"

namespace {

constexpr int GridAttr = 15;
constexpr int AnswerAttr = 7;
constexpr int AnswerCol = 71;
constexpr int DoneTicks = 18;

bool CapitalSecond(const std::string& code) {
    return code.size() >= 2 && code[1] >= 'A' && code[1] <= 'Z';
}

// Codes run down ten rows, then on to the next column, five further right: k = 23 is row 7, column
// 27, and k = 99 is row 13, column 62, the last cell inside the frame.
int GridRow(size_t k) {
    return 4 + static_cast<int>(k % 10);
}
int GridCol(size_t k) {
    return 17 + 5 * static_cast<int>(k / 10);
}

void DrawCodeGrid(const std::vector<DownloadCode>& codes) {
    ShadowFrame(3, 15, 14, 68, 1, Attr.Frame, ShadowAttr);
    FillRect(4, 16, 13, 67, InteriorAttr);
    for (size_t k = 0; k < codes.size(); ++k)
        PutText(PadRight(codes[k].code, CodeWidth) + "  ", GridRow(k), GridCol(k), GridAttr);
}

void DrawQuestions() {
    ShadowFrame(16, 7, 22, 73, 1, Attr.Frame, ShadowAttr);
    FillRect(17, 8, 21, 72, Attr.Normal);
    PutText(Msg(kCreateDOWNLOADFMSFile), 16, 28, Attr.Frame);
    const MessageId questions[] = {kUseAllCatagoryCodes, kCreateSingleFileFile,
                                   kIncludeExtendedDescriptionLines, kAddCustomHeaderEach,
                                   kDoNOTIncludeFile};
    for (int i = 0; i < 5; ++i)
        PutText(Msg(questions[i]), 17 + i, 8, Attr.Normal);
}

// Rows 18 to 22 are put back for each round of questions, so that answers given before <Redo> do
// not stay on the screen.
void ShowDefaults() {
    PutText("S", 18, AnswerCol, AnswerAttr);
    PutText("Y", 19, AnswerCol, AnswerAttr);
    PutText("Y", 20, AnswerCol, AnswerAttr);
    PutText("999", 21, 69, AnswerAttr);
    PutText(Msg(kOk), 22, 34, Attr.Frame);
    PutText(Msg(kRedo), 22, 40, Attr.Frame);
}

// One question at (row, 71) with its default letter: 0 for the default
// (its letter or Enter), 1 for `other`, -1 for any other key.
int Ask(int row, char defaultLetter, char other) {
    std::string answer(1, defaultLetter);
    int key = 0;
    // The result is taken from key alone; answer only supplies the letter offered.
    AskChoice(answer, "", key, AnswerAttr, AnswerAttr, row, AnswerCol);
    if (key == Key::Enter || key == defaultLetter) {
        PutText(std::string(1, defaultLetter), row, AnswerCol, AnswerAttr);
        return 0;
    }
    if (key != other) return -1;
    PutText(std::string(1, other), row, AnswerCol, AnswerAttr);
    return 1;
}

void PaintMark(const std::vector<DownloadCode>& codes, size_t k) {
    PaintRect(GridRow(k), GridCol(k), GridRow(k), GridCol(k) + CodeWidth - 1,
              codes[k].selected ? Attr.Normal : GridAttr);
}

// The selection list: Space marks or clears a code and moves on, Up and
// Down move, Enter or Esc end. The last code keeps the cursor.
void SelectCodes(std::vector<DownloadCode>& codes) {
    ScreenHelp help(kHelpCodeSelect);
    PutText("<Space> Selects <Enter> Accepts", 14, 26, Attr.Frame);
    SetCursorShape(CursorShape::Block);
    size_t k = 0;
    for (;;) {
        if (!codes.empty()) SetCursor(GridRow(k), GridCol(k), true);
        const int key = NextKeyCode();
        if (key == Key::Enter || key == Key::Esc) break;
        // With no codes, k has nothing to index, yet the loop still waits for Enter or Esc.
        if (codes.empty()) continue;
        if (key == ' ') {
            codes[k].selected = !codes[k].selected;
            PaintMark(codes, k);
        }
        // Space on the last code toggles it and stays there, so a second Space undoes it.
        if ((key == ' ' || key == Key::Down) && k + 1 < codes.size())
            ++k;
        else if (key == Key::Up && k > 0)
            --k;
    }
    SetCursorShape(CursorShape::Underline);
}

// The threshold field: Enter or Tab with a number; Esc leaves it empty (0).
int AskThreshold() {
    std::string text = "999";
    bool cancelled = false;
    const std::string answer = PromptLine(text, true, 21, 69, 3, cancelled);
    return cancelled ? 0 : TextToInt(answer);
}

// The questions, again from the start after <Redo>; false when a key
// outside the answers ends the tool.
bool AskOptions(std::vector<DownloadCode>& codes, DownloadOptions& options, bool& selected) {
    for (;;) {
        ShowDefaults();
        int a = Ask(17, 'A', 'S');
        if (a < 0) return false;
        selected = a == 1;
        // The marks live in codes, so those set in one round are still there after <Redo>, and
        // Space clears them.
        if (selected) SelectCodes(codes);
        if ((a = Ask(18, 'S', 'M')) < 0) return false;
        // Ask returns a place, not a letter, with 0 for the default: perCode is true for M, the
        // other letter, while extended below is true for Y, the default.
        options.perCode = a == 1;
        if ((a = Ask(19, 'Y', 'N')) < 0) return false;
        options.extended = a == 0;
        if (Ask(20, 'Y', 'N') < 0) return false; // the custom header changes nothing
        options.threshold = AskThreshold();
        std::string ok = "O";
        int key = 0;
        AskChoice(ok, "", key, Attr.Frame, GridAttr, 22, 35);
        // Any other key reported here starts the questions again; the tool is left from one of the
        // letter questions instead.
        if (key == 'O' || key == Key::Enter) {
            PutText(Msg(kOk), 22, 34, Attr.Frame);
            return true;
        }
    }
}

// The listing file and how many of its lines to read: the loaded
// listing's lines, or every line of CurFile when none is loaded.
bool ListingToRead(DownloadOptions& options) {
    // Without a file name there is nothing to read: the caller shows a notice and stops.
    if (CurFile.empty()) return false;
    options.lineLimit = Flag(FmsLoaded) ? FmsStore.Count() : -1;
    return true;
}

void ShowOutcome(int error) {
    if (error == 0) {
        PutText(Msg(kFileSNowDisk), 21, 9, Attr.Normal);
        Pause(DoneTicks);
        return;
    }
    FillRect(21, 8, 21, 72, Attr.Normal);
    PutText(DownloadFailureText(error), 21, 9, Attr.Bold);
    WaitKey();
}

// Esc waiting in the keyboard asks whether to stop; true to stop.
bool StopAsked() {
    if (KeyCode(PollKey()) != Key::Esc) return false;
    QuestionHelp help(kHelpKeyQuestion);
    const std::string ask = "Want out? Esc or Enter aborts";
    PutText(ask, 20, 9, Attr.Frame);
    const int key = NextKeyCode();
    // The first Esc only raises the question; a second Esc or Enter confirms. Any other key goes
    // on, with "resume" put one blank after the 29-character question, at column 39.
    if (key == Key::Enter || key == Key::Esc) return true;
    PutText("resume", 20, 9 + static_cast<int>(ask.size()) + 1, Attr.Frame);
    return false;
}

// Five blanks are the whole column step, so the code and the gap after it both go, and the next
// cell is untouched.
void BlankCell(size_t k) {
    PutText("     ", GridRow(k), GridCol(k), GridAttr);
}

} // namespace

// Clears the question rows for the progress lines, then hands the work to WriteDownloadCore with
// hooks that draw on the screen and ask about stopping. Returns the core's error, which
// ShowOutcome takes as success when it is 0.
int WriteDownloadFiles(const std::string& listing, std::vector<DownloadCode>& codes,
                       const DownloadOptions& options) {
    FillRect(17, 8, 21, 72, Attr.Normal);
    PutText(Msg(kProcessingLine), 17, 9, Attr.Normal);
    DownloadHooks hooks;
    hooks.lineRead = [](long long i) {
        PutText(std::to_string(i), 17, 40, Attr.Frame);
        PresentWhileWorking();
    };
    hooks.writing = [] {
        PutText(Msg(kWritingNewFileS), 18, 9, Attr.Normal);
        PutText("Escape Cancels after completing current code", 19, 9, Attr.Normal);
    };
    hooks.copied = [](long long entries) {
        // Rounded down to a multiple of five, so the spinner gets the same number for five entries
        // running: 10 for 10 to 14.
        ProgressSpinner(entries - entries % 5, 18, 40);
        PresentWhileWorking();
    };
    hooks.codeDone = BlankCell;
    hooks.stop = StopAsked;
    return WriteDownloadCore(listing, codes, options, hooks).error;
}

// Splits at commas and looks at three parts at most. The first is kept even when empty; a later
// one needs a capital as its second character: "GA,GB,x1" gives GA and GB. An empty field gives
// one empty code.
std::vector<std::string> CodesOfField(std::string_view field) {
    std::vector<std::string> codes;
    size_t start = 0;
    for (int part = 0; part < 3 && start <= field.size(); ++part) {
        size_t comma = field.find(',', start);
        // At the last part comma may be npos; substr then cuts the oversized count to what is
        // left.
        std::string code =
            std::string(TrimBlanks(field.substr(start, comma - start)).substr(0, CodeWidth));
        if (part == 0 || CapitalSecond(code)) codes.push_back(code);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return codes;
}

std::vector<DownloadCode> BuildCodeList(const std::vector<std::string>& records, bool* cut) {
    std::vector<DownloadCode> list;
    if (cut) *cut = false;
    for (const std::string& record : records) {
        const std::string description = RecordDescription(record);
        for (const std::string& code : CodesOfField(TrimBlanks(RecordCodeField(record)))) {
            // Tested before adding, so a list that is exactly full does not count as cut; only a
            // further code makes it so.
            if (list.size() == MaxDownloadCodes) {
                if (cut) *cut = true;
                return list;
            }
            list.push_back({PadRight(code, CodeWidth), description});
        }
    }
    return list;
}

// Runs the dialogue in order: codes read, listing checked, screen drawn, questions asked, files
// written. A missing listing or a key outside the answers ends it before WriteDownloadFiles is
// reached.
void MakeDownloadableListing() {
    std::vector<std::string> records;
    ReadCategories(records);
    bool cut = false;
    std::vector<DownloadCode> codes = BuildCodeList(records, &cut);
    if (cut) {
        PutText(Msg(kFirst100CodesUsed), 15, 21, Attr.Bold);
        Pause(DoneTicks * 2);
    }
    DownloadOptions options;
    if (!ListingToRead(options)) {
        NoticeAndWait(Msg(kNoDirectorySpecifiedUse), 10);
        return;
    }
    DrawCodeGrid(codes);
    DrawQuestions();
    bool selected = false;
    if (!AskOptions(codes, options, selected)) return;
    if (selected)
        for (DownloadCode& c : codes)
            if (!c.selected) {
                // Blanked instead of erased: a code's index gives its grid cell, and erasing one
                // would move the codes after it.
                c.code = std::string(CodeWidth, ' ');
                c.blanked = true;
            }
    ShowOutcome(WriteDownloadFiles(CurFile, codes, options));
}
