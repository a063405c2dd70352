// The expanded-memory line store over the expanded-memory manager.
#include "fms/ems_store.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/ems_manager.h"
#include "platform/program_exit.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int SparePages = 3;

struct EmsState {
    int handle = 0;
    int32_t pagesHeld = 0;
    int32_t lines = 0;       // N
    int32_t cachedPage = -1; // logical page last mapped to physical page 0
    int32_t windowStart = 0, windowEnd = 0;
    std::vector<std::string> window;
};
EmsState Ems;

int R() {
    return RecordWidth();
}
int L() {
    return EmsLinesPerPage(ManagerConfig.DescLength);
}

std::string Hex(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[value & 15]);
        value >>= 4;
    } while (value && out.size() < 4);
    return out;
}

// The text of an EMS status.
std::string StatusText(int status) {
    static const struct {
        int status;
        int message;
    } table[] = {
        {0x00, 134}, {0x80, 135}, {0x81, 136}, {0x83, 137}, {0x84, 138}, {0x85, 139},
        {0x86, 140}, {0x87, 141}, {0x88, 142}, {0x89, 143}, {0x8A, 144}, {0x8B, 145},
        {0x8C, 146}, {0x8D, 147}, {0x8E, 148}, {0x8F, 149},
    };
    for (auto& t : table)
        if (t.status == status) return Msg(t.message);
    return Hex(static_cast<unsigned>(status)) + " " + Msg(150);
}

// Texts of the driver's device-information failures.
std::string IoctlText(int error) {
    switch (error) {
    case 1:
        return Msg(130);
    case 5:
        return Msg(131);
    case 6:
        return Msg(132);
    default:
        return Msg(133);
    }
}

std::string ErrorLine(int number) {
    return "Error " + std::to_string(number) + " occurred - " + ErrorText(number);
}

// Writes the text at the cursor (and to the console, where it stays
// readable after the screen is given back).
void Print(const std::string& text) {
    PutTextAtCursor(text, Attr.Normal);
    ConsoleLine(text);
}

[[noreturn]] void Fatal(const std::string& text) {
    Print(text);
    EndProgram(1);
}

void ReleaseQuietly() {
    if (Ems.handle > 0) EmsReleasePages(Ems.handle);
    Ems = EmsState{};
}

[[noreturn]] void FatalReleasing(const std::string& text) {
    ReleaseQuietly();
    Fatal(text);
}

void Check(int status) {
    if (status != EmsOk) Fatal("EMM: " + StatusText(status));
}

// Maps a logical page; physical page 0 remembers its page and is not
// mapped again for the same one.
int Map(int physical, int32_t logical) {
    if (physical == 0 && logical == Ems.cachedPage) return EmsOk;
    int status = EmsMapPage(Ems.handle, logical, physical);
    if (physical == 0) Ems.cachedPage = status == EmsOk ? logical : -1;
    return status;
}

uint8_t* RecordIn(int physical, int32_t line) {
    return EmsPhysicalPage(physical) + static_cast<size_t>((line - 1) % L()) * R();
}
int32_t PageOf(int32_t line) {
    return (line - 1) / L();
}

void ForgetWindow() {
    Ems.window.clear();
    Ems.windowStart = Ems.windowEnd = 0;
}

int32_t LinesOfFile(const std::string& name) {
    long long size = FileSize(name);
    if (size <= 0) return 0;
    return static_cast<int32_t>(std::min<long long>((size + R() - 1) / R(), INT32_MAX));
}

// Moves `count` records from line `from` to line `to`, whole runs at a
// time; a run never crosses a page boundary on either side. Moving down
// starts from the last record, moving up from the first.
bool MoveRecords(int32_t from, int32_t to, int32_t count) {
    const int l = L(), r = R();
    bool down = to > from;
    int32_t src = down ? from + count - 1 : from;
    int32_t dst = down ? to + count - 1 : to;
    while (count > 0) {
        int32_t sIndex = (src - 1) % l, dIndex = (dst - 1) % l;
        int32_t run = down ? std::min({count, sIndex + 1, dIndex + 1})
                           : std::min({count, l - sIndex, l - dIndex});
        int32_t sFirst = down ? src - run + 1 : src, dFirst = down ? dst - run + 1 : dst;
        int status = Map(0, PageOf(dFirst));
        int sourcePhysical = 0;
        if (status == EmsOk && PageOf(sFirst) != PageOf(dFirst)) {
            sourcePhysical = 1;
            status = Map(1, PageOf(sFirst));
        }
        if (status != EmsOk) {
            Print("EMM: " + StatusText(status));
            return false;
        }
        std::memmove(RecordIn(0, dFirst), RecordIn(sourcePhysical, sFirst),
                     static_cast<size_t>(run) * r);
        src += down ? -run : run;
        dst += down ? -run : run;
        count -= run;
    }
    return true;
}

bool StoreRecord(int32_t line, std::string_view text, int width) {
    int status = Map(0, PageOf(line));
    if (status != EmsOk) {
        Print("EMM: " + StatusText(status));
        return false;
    }
    std::string padded = PadLine(text);
    std::memcpy(RecordIn(0, line), padded.data(), width);
    return true;
}

void UpdateWindow(int32_t line) {
    if (line >= Ems.windowStart && line < Ems.windowEnd)
        Ems.window[line - Ems.windowStart] = PadLine(EmsReadLine(line));
}

} // namespace

int EmsLinesPerPage(int descLength) {
    return EmsPageBytes / RecordWidth(descLength);
}

int32_t EmsPagesFor(int64_t lines, int descLength) {
    return static_cast<int32_t>(lines / EmsLinesPerPage(descLength) + SparePages);
}

int EmsSetup() {
    ShadowFrame(4, 42, 16, 76, 1, Attr.Frame, ShadowAttr);
    FillRect(5, 43, 15, 75, Attr.Normal);
    PutText(Msg(151), 4, 52, Attr.Frame);

    if (int error = EmsOpenDevice(); error != 0) Fatal(ErrorLine(error) + "  Must Have EMS Memory");
    bool characterDevice = false;
    if (int error = EmsDeviceInfo(characterDevice); error != 0) Fatal(IoctlText(error));
    if (!characterDevice) {
        Print(Msg(129));
        return 0;
    }
    PutText(Msg(152), 5, 44, Attr.Normal);
    int32_t lines = LinesOfFile(CurFile);

    Check(EmsGetStatus());
    PutText(Msg(153), 6, 44, Attr.Normal);
    int major = 0, minor = 0;
    Check(EmsGetVersion(major, minor));
    PutText(Msg(154), 7, 44, Attr.Normal);
    PutText(std::to_string(major) + "." + std::to_string(minor), 7, 64, Attr.Normal);
    if (major < 3 || (major == 3 && minor < 2)) { // 3.2 or later
        Print(Msg(155));
        return 0;
    }

    uint16_t segment = 0;
    Check(EmsGetPageFrame(segment));
    PutText("Page Frame seg = " + Hex(segment), 8, 44, Attr.Normal);
    for (int p = 0; p < EmsPhysicalPages; ++p)
        PutText("Physical pg. " + std::to_string(p) + " = $" + Hex(segment) + ";$" +
                    Hex(static_cast<unsigned>(p * EmsPageBytes)),
                9 + p, 44, Attr.Normal);

    int32_t unallocated = 0, total = 0;
    Check(EmsGetPageCounts(unallocated, total));
    PutText(Msg(156) + " " + std::to_string(total), 13, 44, Attr.Normal);
    PutText(Msg(157) + " " + std::to_string(unallocated), 14, 44, Attr.Normal);

    if (!ManagerConfig.UseEms) {
        PutText(Msg(158), 15, 44, Attr.Normal);
        return -1;
    }
    int32_t pages = EmsPagesFor(lines, ManagerConfig.DescLength);
    int handle = 0;
    Check(EmsAllocatePages(pages, handle));
    PutText("Allocated " + std::to_string(pages) + " pgs to # " + std::to_string(handle), 15, 44,
            Attr.Normal);
    Ems = EmsState{};
    Ems.handle = handle;
    Ems.pagesHeld = pages;
    return handle;
}

int EmsHandle() {
    return Ems.handle;
}
int32_t EmsLineCount() {
    return Ems.lines;
}

int EmsLoad() {
    if (Ems.handle <= 0) return -1;
    long long size = FileSize(CurFile);
    // A file of more lines than the store can number is refused whole,
    // never loaded cut short (and written back cut).
    if (size > 0 && (size + R() - 1) / R() > INT32_MAX) return -1;
    int32_t lines = LinesOfFile(CurFile);
    const int l = L(), r = R();
    int32_t pagesUsed = (lines + l - 1) / l;
    if (pagesUsed > Ems.pagesHeld) {
        // The file grew since the pages were taken: take enough anew.
        int32_t pages = EmsPagesFor(lines, ManagerConfig.DescLength);
        int handle = 0;
        EmsReleasePages(Ems.handle);
        Ems = EmsState{};
        if (EmsAllocatePages(pages, handle) != EmsOk) return -1;
        Ems.handle = handle;
        Ems.pagesHeld = pages;
    }
    int file = ManagerConfig.FileSharing ? OpenShared(CurFile) : OpenFile(CurFile);
    if (file <= 0) return LastError() ? LastError() : 53;
    ForgetWindow();
    const long long chunk = static_cast<long long>(l) * r;
    for (int32_t page = 0; page < pagesUsed; ++page) {
        int status = Map(0, page);
        if (status != EmsOk) FatalReleasing("EMM: " + StatusText(status));
        uint8_t* frame = EmsPhysicalPage(0);
        size_t bytes = static_cast<size_t>(std::min(chunk, size - page * chunk));
        std::memset(frame, ' ', EmsPageBytes);
        ReadBlock(file, frame, bytes);
        if (ErrorOccurred()) {
            int error = LastError();
            CloseFile(file);
            FatalReleasing(ErrorLine(error));
        }
    }
    CloseFile(file);
    Ems.lines = lines;
    return 0;
}

void EmsFetchWindow(int32_t start) {
    // "Paging" shows while the pages are read; what it covered (digits of a
    // long line number among them) comes back afterwards.
    const SavedBlock under = SaveRect(25, 46, 25, 51);
    PutText("Paging", 25, 46, Attr.Frame);
    ForgetWindow();
    Ems.windowStart = start;
    Ems.windowEnd = start + L() + 1;
    SetFlag(EmsBlankLine, false);
    for (int32_t k = start; k <= start + L(); ++k) {
        std::string line = EmsReadLine(k);
        if (line.find_first_not_of(' ') == std::string::npos) {
            SetFlag(EmsBlankLine, true);
            Ems.windowEnd = k;
            break;
        }
        Ems.window.push_back(PadLine(line));
    }
    RestoreRect(25, 46, 25, 51, under);
}

int32_t EmsWindowStart() {
    return Ems.windowStart;
}
int32_t EmsWindowEnd() {
    return Ems.windowEnd;
}

std::string EmsLineAt(int32_t line) {
    if (line < 1 || line > Ems.lines) return std::string(FmsTextWidth, ' ');
    if (line < Ems.windowStart || line >= Ems.windowEnd) {
        // Reading backwards (a line shortly before the window) takes the
        // window that ends at the line, so that a backward scan fetches once
        // a page as a forward one does.
        bool backwards = Ems.windowEnd > Ems.windowStart && line < Ems.windowStart &&
                         line >= Ems.windowStart - L();
        EmsFetchWindow(backwards ? std::max<int32_t>(1, line - L()) : line);
    }
    if (line < Ems.windowStart || line >= Ems.windowEnd) return PadLine(EmsReadLine(line));
    return Ems.window[line - Ems.windowStart];
}

std::string EmsReadLine(int32_t line) {
    if (line < 1 || line > Ems.lines) return std::string(R(), ' ');
    int status = Map(0, PageOf(line));
    if (status != EmsOk) FatalReleasing("EMM: " + StatusText(status));
    return std::string(reinterpret_cast<const char*>(RecordIn(0, line)), R());
}

void EmsWriteLine(int32_t line) {
    if (line < 1 || line > Ems.lines) return;
    int status = Map(0, PageOf(line));
    if (status != EmsOk) {
        Print("Opps");
        return;
    }
    std::string padded = PadLine(EntryBuffer.slot[0]);
    std::memcpy(RecordIn(0, line), padded.data(), VisibleWidth());
    UpdateWindow(line);
}

void EmsWriteText(int32_t line, std::string_view text) {
    if (line < 1 || line > Ems.lines) return;
    if (StoreRecord(line, text, R())) UpdateWindow(line);
}

bool EmsInsertLines(int32_t position, const std::vector<std::string>& lines) {
    int32_t m = static_cast<int32_t>(lines.size());
    if (m == 0) return true;
    position = std::clamp<int32_t>(position, 1, Ems.lines + 1);
    int64_t total = static_cast<int64_t>(Ems.lines) + m;
    if ((total + L() - 1) / L() > Ems.pagesHeld) {
        MessageBox(Msg(142) + ".  Nothing Inserted", 40, 10);
        WaitKey();
        MessageBox("", 0, 0);
        return false;
    }
    ForgetWindow();
    int32_t after = Ems.lines - position + 1;
    if (after > 0 && !MoveRecords(position, position + m, after)) return false;
    for (int32_t k = 0; k < m; ++k)
        if (!StoreRecord(position + k, lines[k], R())) return false;
    Ems.lines += m;
    return true;
}

bool EmsInsert(int32_t position) {
    if (!EmsInsertLines(position, EntryInsertLines())) return false;
    ShuntEntryBuffer();
    ClearEntryBuffer();
    return true;
}

void EmsDelete(int32_t position, int32_t extra) {
    if (position < 1 || position > Ems.lines || extra < 0) return;
    int32_t n = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(extra) + 1, Ems.lines - position + 1));
    ForgetWindow();
    int32_t after = Ems.lines - (position + n) + 1;
    if (after > 0 && !MoveRecords(position + n, position, after)) return;
    const std::string blank(FmsTextWidth, ' ');
    for (int32_t k = Ems.lines - n + 1; k <= Ems.lines; ++k)
        StoreRecord(k, blank, R());
    Ems.lines -= n;
}

bool EmsWrite(int fileHandle) {
    // Pages are gathered 32 at a time into one buffer for the disk.
    constexpr int PagesPerTransfer = 32;
    const int l = L(), r = R();
    std::vector<char> buffer(static_cast<size_t>(PagesPerTransfer) * l * r);
    size_t used = 0;
    for (int32_t page = 0; static_cast<int64_t>(page) * l < Ems.lines; ++page) {
        int32_t records = std::min<int32_t>(l, Ems.lines - page * l);
        int status = Map(0, page);
        if (status != EmsOk) FatalReleasing("EMM: " + StatusText(status));
        std::memcpy(buffer.data() + used, EmsPhysicalPage(0), static_cast<size_t>(records) * r);
        used += static_cast<size_t>(records) * r;
        bool last = static_cast<int64_t>(page + 1) * l >= Ems.lines;
        if (last || (page + 1) % PagesPerTransfer == 0) {
            WriteText(fileHandle, std::string_view(buffer.data(), used));
            if (ErrorOccurred()) return false;
            used = 0;
        }
    }
    return true;
}

void EmsRelease() {
    if (Ems.handle <= 0) return;
    int handle = Ems.handle;
    Ems = EmsState{};
    Check(EmsReleasePages(handle));
}

void EmsClear() {
    Ems.lines = 0;
    ForgetWindow();
}
