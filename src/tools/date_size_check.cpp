#include "tools/date_size_check.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/free_memory_figure.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "fms/service_failure.h"
#include "fms/text_lines.h"
#include "platform/memory.h"
#include "tools/date_size_tables.h"

namespace {

constexpr int BoxRow = 10;
constexpr int FilesPerPresent = 256;
constexpr size_t HeadWidth = 21; // name, size: what a loaded line is known by

struct Check {
    bool prompt = false;
    int handle = 0;
    TextLines lines;
    ListingTable table;
    bool storeKept = false;  // the listing stays loaded (expanded memory)
    bool storeStale = false; // a correction could not be made in the loaded lines
    bool stopped = false;    // a service failed: the check ends at once
    // The loaded lines by their first 21 columns (the first line of each).
    std::unordered_map<std::string, int32_t> storeHeads;
    bool headsBuilt = false;
};

// The services' errors end the program, the listing file closed; where
// that would lose unwritten changes of the loaded listing, the check ends.
void Fail(Check& c, const std::string& text) {
    if (c.handle > 0) CloseFile(c.handle);
    c.handle = 0;
    EndProgramUnlessUnwritten(text);
    c.stopped = true;
}

// The first question: Auto or Prompt. False on Esc.
bool AskMode(bool& prompt) {
    ShadowFrame(6, 6, 9, 73, 2, Attr.Frame, ShadowAttr);
    FillRect(7, 7, 8, 72, Attr.Normal);
    PutText("TARN - MGR date/size Check", 6, 27, Attr.Frame);
    for (;;) {
        PutText(" Proceed Automatically Or Prompt For File.  [A]uto  [P]rompt    ", 8, 7,
                Attr.Normal);
        std::string answer = "A";
        int key = 0;
        AskChoice(answer, "", key, Attr.Normal, Attr.InputField, 8, 70);
        if (key == Key::Esc) return false;
        if (key == 'A' || key == Key::Enter || key == 'P') {
            prompt = key == 'P';
            PutText(prompt ? "P" : "A", 8, 70, Attr.Normal);
            return true;
        }
    }
}

// Reads the listing file into the table; the file stays open for the size
// corrections. False when it cannot be opened or read (told).
bool LoadTable(Check& c) {
    c.handle = OpenConfigured(CurFile);
    if (c.handle <= 0) return false;
    if (!ReadTextLines(c.handle, c.lines, -1)) {
        NoticeAndWait(CurFile + " " + ErrorNotice(LastError()), BoxRow);
        CloseFile(c.handle);
        c.handle = 0;
        return false;
    }
    c.table.Build(c.lines);
    return true;
}

void DrawCompareWindow() {
    ShadowFrame(5, 15, 15, 63, 2, Attr.Frame, ShadowAttr);
    FillRect(6, 16, 14, 62, InteriorAttr);
    PutText("Disk Entry", 7, 35, 4);
    PutText("Fms Entry", 11, 35, 4);
}

// Prompt mode: "[C]hange Entry Or (I)gnore?". True to change. The answer
// stands in the blanks the question leaves for it, inside the box (a
// column of its own at the screen's left would land on the window's
// border).
bool AskChange() {
    const std::string text = "[C]hange Entry Or (I)gnore?   . ";
    MessageBox(text, static_cast<int>(text.size()), BoxRow);
    const int answerCol = 52; // the box shows the question from column 24
    int key = 0;
    for (;;) {
        std::string answer = "C";
        AskChoice(answer, " ", key, Attr.Normal, Attr.InputField, 11, answerCol);
        if (key == 'C' || key == Key::Enter || key == 'I') break;
    }
    MessageBox("", 0, BoxRow);
    return key != 'I';
}

// The disk file gets the listing's date at 12:00.
void ChangeDate(Check& c, const std::string& dir, const DiskValues& disk,
                const std::string& listingDate) {
    const std::string path = dir + "\\" + disk.name;
    if (!ValidFileName(path)) {
        PutText("Error " + path + " Not Found", 14, 24, Attr.InputField);
        return;
    }
    std::string date;
    for (char ch : listingDate)
        if (ch != ' ') date += ch;
    // A listing date that is blank or no date at all is the listing's
    // fault, not the disk's: it is told and the check goes on.
    if (date.empty()) {
        PutText(ErrorNotice(81), 14, 24, Attr.InputField);
        return;
    }
    SetFileStamp(path, "12:00", date);
    if (LastError() == 80 || LastError() == 81)
        PutText(ErrorNotice(LastError()), 14, 24, Attr.InputField);
    else if (ErrorOccurred())
        Fail(c, ErrorNotice(LastError()));
}

// The same correction in the loaded lines (expanded memory), so that a
// later Write File does not put the old size back: the line of the same
// number when its first 21 columns are those of the file's line, else the
// first loaded line that has them (found through a table of the loaded
// lines' beginnings, made once when first needed).
void ChangeLoadedSize(Check& c, int32_t index, const std::string& field) {
    const std::string head(c.lines.Line(static_cast<size_t>(index)).substr(0, HeadWidth));
    auto fix = [&](int32_t n) {
        std::string line = FmsStore.LineAt(n);
        if (line.compare(0, HeadWidth, head) != 0) return false;
        line.replace(SizeCol - 1, SizeWidth, field);
        FmsStore.SetLine(n, line);
        return true;
    };
    const int32_t count = FmsStore.Count();
    if (index + 1 <= count && fix(index + 1)) return;
    if (!c.headsBuilt) {
        for (int32_t n = count; n >= 1; --n)
            c.storeHeads[FmsStore.LineAt(n).substr(0, HeadWidth)] = n;
        c.headsBuilt = true;
    }
    auto it = c.storeHeads.find(head);
    if (it == c.storeHeads.end()) return;
    const int32_t n = it->second;
    if (!fix(n)) return;
    // The line is now known by its new beginning.
    c.storeHeads.erase(it);
    c.storeHeads.emplace(head.substr(0, SizeCol - 1) + field, n);
}

void ChangeSize(Check& c, int32_t index, const DiskValues& disk) {
    ListingRecord& rec = c.table.At(index);
    const std::string problem = SizeWriteProblem(rec, disk.size);
    if (!problem.empty()) {
        PutText("Error " + disk.name + problem, 14, 24, Attr.InputField);
        if (c.storeKept) c.storeStale = true;
        return;
    }
    const int error = WriteSizeInPlace(c.handle, rec, disk.size);
    if (error != 0) {
        PutText(ErrorNotice(error), 14, 24, Attr.InputField);
        return;
    }
    const std::string field = FormatSize(std::stoll(disk.size));
    if (c.storeKept && Flag(FmsLoaded)) ChangeLoadedSize(c, index, field);
    // The table and the lines as read follow the file, so that a later
    // correction of the same line compares with what the file now holds.
    rec.sizeText = field;
    c.lines.data.replace(static_cast<size_t>(rec.offset) + SizeCol - 1, SizeWidth, field);
}

void CompareFile(Check& c, const std::string& dir, const DirRecord& record) {
    const DiskValues disk = DiskValuesOf(record);
    const int32_t index = c.table.Find(disk.name);
    if (index < 0) return;
    const ListingRecord& rec = c.table.At(index);
    const std::string listingName = ListingMatchName(c.lines.Line(static_cast<size_t>(index)));
    const std::string listingDate = rec.dateText;
    const std::string listingSize = ListingSizeValue(rec.sizeText);
    PutText(ValuesLine(disk.name, disk.size, disk.date), 8, 24, Attr.Normal);
    PutText(ValuesLine(listingName, listingSize, listingDate), 12, 24, Attr.Normal);
    const bool dateDiffers = disk.date != listingDate;
    const bool sizeDiffers = disk.size != listingSize;
    if (!dateDiffers && !sizeDiffers) return;
    if (dateDiffers) PutText(MarkedLine(disk.name, disk.date, listingDate), 9, 24, Attr.Frame);
    if (sizeDiffers) PutText(MarkedLine(listingName, disk.size, listingSize), 13, 24, Attr.Frame);
    if (c.prompt && !AskChange()) return;
    if (dateDiffers) ChangeDate(c, dir, disk, listingDate);
    if (sizeDiffers && !c.stopped) ChangeSize(c, index, disk);
}

enum class DirEnd { Done, Ended };

// One download directory. Ended when the check must stop (told already).
DirEnd CheckDirectory(Check& c, int k) {
    PutText(" Loading Disk Directory  " + std::to_string(k), 5, 28, Attr.Normal);
    std::string dir = TrimBlanks(ManagerConfig.DownloadDirs[static_cast<size_t>(k - 1)]);
    while (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    const std::string pattern = dir + "\\*.*";
    // One read of the directory serves as the look-up, the count and the
    // table: each of them is a scan of the whole directory.
    uint32_t total = 0;
    std::vector<DirRecord> records = ReadDirectory(pattern, total);
    if (records.empty()) {
        NoticeAndWait(Msg(258), BoxRow);
        return DirEnd::Ended;
    }
    if (ErrorOccurred()) {
        Fail(c, ErrorNotice(LastError()));
        return DirEnd::Ended;
    }
    const long long count = static_cast<long long>(records.size());
    if (FreeMemoryBytes() < count * 32 + 320) {
        NoticeAndWait(Msg(162), BoxRow);
        return DirEnd::Ended;
    }
    ShowFreeMemory();
    PutText("Sorting ...", 25, 34, Attr.Normal);
    PresentWhileWorking();
    SortDirectoryTable(records);
    PutText(std::string(11, ' '), 25, 34, Attr.Normal);
    for (size_t i = 0; i < records.size(); ++i) {
        if (i % FilesPerPresent == 0) PresentWhileWorking();
        CompareFile(c, dir, records[i]);
        if (c.stopped) return DirEnd::Ended;
    }
    return DirEnd::Done;
}

void EndSearch() {
    ShadowFrame(21, 65, 23, 77, 1, Attr.Normal, ShadowAttr);
    FillRect(22, 66, 22, 76, Attr.Normal);
    PutText("End Search ", 22, 66, Attr.Normal);
    WaitKey();
}

void RunCheck(Check& c, const SavedBlock& rows) {
    DrawCompareWindow();
    const int dirs = static_cast<int>(ManagerConfig.DownloadDirs.size());
    if (dirs == 0) {
        NoticeAndWait(Msg(258), BoxRow);
        RestoreRect(2, 1, 24, ScreenCols, rows);
        return;
    }
    for (int k = 1; k <= dirs; ++k) {
        if (CheckDirectory(c, k) == DirEnd::Ended) {
            RestoreRect(2, 1, 24, ScreenCols, rows);
            return;
        }
        if (k == dirs || KeyCode(PollKey()) == Key::Esc) break;
    }
    EndSearch();
    RestoreRect(2, 1, 24, ScreenCols, rows);
    CloseFile(c.handle);
    c.handle = 0;
    if (!c.storeKept || c.storeStale) NoticeAndWait(Msg(277), BoxRow);
}

} // namespace

void DateSizeCheck() {
    if (CurFile.empty()) {
        NoticeAndWait(Msg(3), BoxRow);
        return;
    }
    const SavedBlock rows = SaveRect(2, 1, 24, ScreenCols);
    Check c;
    if (!AskMode(c.prompt)) {
        RestoreRect(2, 1, 24, ScreenCols, rows);
        return;
    }
    SetFlag(DateSizePrompt, c.prompt);
    PutText(" Loading... ", 9, 34, Attr.Frame);
    PresentWhileWorking();
    c.storeKept = Flag(FmsLoaded) && Flag(EmsStoreInUse);
    const bool unload = Flag(FmsLoaded) && !c.storeKept;
    if (unload && !ConfirmUnloadChanges()) {
        RestoreRect(2, 1, 24, ScreenCols, rows);
        return;
    }
    // The listing file is read before the loaded lines are let go: when it
    // cannot be read, the loaded copy stays.
    const bool loaded = LoadTable(c);
    if (loaded && unload) UnloadListing();
    RestoreRect(2, 1, 24, ScreenCols, rows);
    if (loaded) RunCheck(c, rows);
    if (c.handle > 0) CloseFile(c.handle);
    StatusLine();
}
