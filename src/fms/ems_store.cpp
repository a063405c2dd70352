// The expanded-memory line store over the expanded-memory manager.
//
// It tells nothing itself: a page operation that fails goes to the tellers
// the command layer sets (SetEmsTellers), and the set-up reports what the
// status window shows (EmsSetupCore).
#include "fms/ems_store.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "fms/record_shape.h"
#include "platform/dos_fs.h"
#include "platform/ems_manager.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

constexpr int SparePages = 3;
constexpr int32_t PagesPerTransfer = 64; // a MiB, read or written in one call

struct EmsState {
    int handle = 0;
    int32_t pagesHeld = 0;
    int32_t lines = 0;       // N
    int32_t cachedPage = -1; // logical page last mapped to physical page 0
    uint8_t* cachedFrame = nullptr; // physical page 0's bytes while it holds cachedPage
    // The window: lines windowStart .. windowEnd - 1, read where their
    // pages hold them: the first from record windowFirst of the page at
    // windowPages[0], those past that page's last record from the next.
    int32_t windowStart = 0, windowEnd = 0;
    int32_t windowFirst = 0;
    const char* windowPages[2] = {};
    int windowWidth = 0, windowPerPage = 1; // R and L when it was fetched
    // A line within 1 .. N may be blank: one was stored so. A load gives
    // whole records only (each with its line end), so until a blank text
    // is stored the first blank line is the one after the last.
    bool blankWithin = false;
};
EmsState Ems;
// The first line of the file last loaded that is not a record.
RecordFault LoadFault;
// What the listing file was when the last load measured it.
FileIdentity LoadedFile;

// The record width and the records a page holds, for the description
// length they were last worked out for: a record read costs no division
// by a width the configuration gives anew each time.
struct Geometry {
    int descLength = -1;
    int width = 0, perPage = 1;
};
Geometry Shape;

const Geometry& Current() {
    if (Shape.descLength != ManagerConfig.DescLength) {
        Shape.descLength = ManagerConfig.DescLength;
        Shape.width = RecordWidth(Shape.descLength);
        Shape.perPage = EmsLinesPerPage(Shape.descLength);
    }
    return Shape;
}
int R() {
    return Current().width;
}
int L() {
    return Current().perPage;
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
        MessageId message;
    } table[] = {
        {0x00, kStatusOk},
        {0x80, kDriverMalfunction},
        {0x81, kHardwareMalfunction},
        {0x83, kBadHandle},
        {0x84, kUndefinedFunction},
        {0x85, kNoFreeHandles},
        {0x86, kPageMapContextError},
        {0x87, kInsuficientMemoryPages},
        {0x88, kNotEnoughFreePages},
        {0x89, kCannotAllocateZeroPages},
        {0x8A, kLogicalPageOutRange},
        {0x8B, kPhysicalPageOutRange},
        {0x8C, kPageMapHardwareRam},
        {0x8D, kPageMapAlreadyHas},
        {0x8E, kPageMapNotMapped},
        {0x8F, kUndefinedSubfunctionNumber},
    };
    for (auto& t : table)
        if (t.status == status) return Msg(t.message);
    return Hex(static_cast<unsigned>(status)) + " " + Msg(kDonTHaveClue2);
}

// Texts of the driver's device-information failures.
std::string IoctlText(int error) {
    switch (error) {
    case 1:
        return Msg(kInvalidIOCtlSubfunction);
    case 5:
        return Msg(kAccessICtlDenied);
    case 6:
        return Msg(kInvalidHandle);
    default:
        return Msg(kDonTHaveClue);
    }
}

EmsTellers Tellers;
std::string LastFailure;
bool FatalFailure = false;

// A failed page operation: kept, and shown through the command layer's
// teller when there is one; the operation gives up and its caller reports
// the failure by its result.
void Tell(const std::string& text, bool fatal) {
    LastFailure = text;
    FatalFailure = FatalFailure || fatal;
    if (Tellers.failure) Tellers.failure(text, fatal);
}

void ReleaseQuietly() {
    if (Ems.handle > 0) EmsReleasePages(Ems.handle);
    Ems = EmsState{};
}

// A failure after which the pages are given back and the program ends.
void FailReleasing(const std::string& text) {
    ReleaseQuietly();
    Tell(text, true);
}

// Maps a logical page; physical page 0 remembers its page and is not
// mapped again for the same one.
int Map(int physical, int32_t logical) {
    if (physical == 0 && logical == Ems.cachedPage) return EmsOk;
    int status = EmsMapPage(Ems.handle, logical, physical);
    if (physical == 0) {
        Ems.cachedPage = status == EmsOk ? logical : -1;
        Ems.cachedFrame = status == EmsOk ? EmsPhysicalPage(0) : nullptr;
    }
    return status;
}

uint8_t* RecordIn(int physical, int32_t line) {
    return EmsPhysicalPage(physical) + static_cast<size_t>((line - 1) % L()) * R();
}
int32_t PageOf(int32_t line) {
    return (line - 1) / L();
}

void ForgetWindow() {
    Ems.windowStart = Ems.windowEnd = 0;
    Ems.windowPages[0] = Ems.windowPages[1] = nullptr;
}

// The bytes of a logical page, mapped to physical page 0; they stay at
// that address while the handle holds its pages. Null when the map fails
// (told as fatal, the pages given back).
const char* PageBytes(int32_t page) {
    if (int status = Map(0, page); status != EmsOk) {
        FailReleasing("EMM: " + StatusText(status));
        return nullptr;
    }
    return reinterpret_cast<const char*>(Ems.cachedFrame);
}

// A line of the window's record, from its page.
const char* WindowRecord(int32_t line) {
    const int32_t k = Ems.windowFirst + (line - Ems.windowStart);
    const int l = Ems.windowPerPage;
    const size_t r = static_cast<size_t>(Ems.windowWidth);
    return k < l ? Ems.windowPages[0] + static_cast<size_t>(k) * r
                 : Ems.windowPages[1] + static_cast<size_t>(k - l) * r;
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
            Tell("EMM: " + StatusText(status), false);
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

// `inListing`: the line stays one of the listing's (not a record blanked
// past its end).
bool StoreRecord(int32_t line, std::string_view text, int width, bool inListing = true) {
    int status = Map(0, PageOf(line));
    if (status != EmsOk) {
        Tell("EMM: " + StatusText(status), false);
        return false;
    }
    FmsLineText padded;
    char* record = reinterpret_cast<char*>(RecordIn(0, line));
    std::memcpy(record, PadLine(text, padded).data(), width);
    if (inListing && std::string_view(record, static_cast<size_t>(R())).find_first_not_of(' ') ==
                         std::string_view::npos)
        Ems.blankWithin = true;
    return true;
}

} // namespace

int EmsLinesPerPage(int descLength) {
    return EmsPageBytes / RecordWidth(descLength);
}

int32_t EmsPagesFor(int64_t lines, int descLength) {
    return static_cast<int32_t>(lines / EmsLinesPerPage(descLength) + SparePages);
}

std::string EmsHex(unsigned value) {
    return Hex(value);
}

void SetEmsTellers(const EmsTellers& tellers) {
    Tellers = tellers;
}
std::string EmsLastFailure() {
    return LastFailure;
}
bool EmsFailedFatally() {
    return FatalFailure;
}
void EmsForgetFailure() {
    LastFailure.clear();
    FatalFailure = false;
}

namespace {

EmsSetupReport SetupSteps() {
    EmsSetupReport r;
    auto fail = [&r](int status) {
        if (status == EmsOk) return false;
        r.fatal = "EMM: " + StatusText(status);
        return true;
    };
    if (int error = EmsOpenDevice(); error != 0) {
        r.fatal = ErrorNotice(error) + "  Must Have EMS Memory";
        return r;
    }
    bool characterDevice = false;
    if (int error = EmsDeviceInfo(characterDevice); error != 0) {
        r.fatal = IoctlText(error);
        return r;
    }
    if (!characterDevice) {
        r.notice = Msg(kCannotGetEMMDriver);
        return r;
    }
    r.stage = EmsSetupReport::Installed;
    int32_t lines = LinesOfFile(CurFile);
    if (fail(EmsGetStatus())) return r;
    r.stage = EmsSetupReport::StatusOk;
    if (fail(EmsGetVersion(r.major, r.minor))) return r;
    r.stage = EmsSetupReport::Version;
    if (r.major < 3 || (r.major == 3 && r.minor < 2)) { // 3.2 or later
        r.notice = Msg(kErrorEMSVersionEarier);
        return r;
    }
    if (fail(EmsGetPageFrame(r.segment))) return r;
    r.stage = EmsSetupReport::Frame;
    if (fail(EmsGetPageCounts(r.unallocated, r.total))) return r;
    r.stage = EmsSetupReport::Counts;
    if (!ManagerConfig.UseEms) {
        r.stage = EmsSetupReport::Allocated;
        r.result = -1;
        return r;
    }
    int32_t pages = EmsPagesFor(lines, ManagerConfig.DescLength);
    int handle = 0;
    if (fail(EmsAllocatePages(pages, handle))) return r;
    r.stage = EmsSetupReport::Allocated;
    r.pages = pages;
    r.handle = handle;
    r.result = handle;
    Ems = EmsState{};
    Ems.handle = handle;
    Ems.pagesHeld = pages;
    return r;
}

} // namespace

EmsSetupReport EmsSetupCore() {
    // A set-up again (New FMS, another attempt of a batch run) never
    // leaves the pages it held behind.
    ReleaseQuietly();
    EmsSetupReport r = SetupSteps();
    if (!r.fatal.empty()) {
        LastFailure = r.fatal;
        FatalFailure = true;
    }
    return r;
}

int EmsHandle() {
    return Ems.handle;
}
int32_t EmsLineCount() {
    return Ems.lines;
}

int EmsLoad(const EmsLoadWatch& watch) {
    if (Ems.handle <= 0) return -1;
    // Measured through the handle it is read from (see the ordinary load):
    // a listing replaced around the load is never read at the old length.
    int file = ManagerConfig.FileSharing ? OpenShared(CurFile) : OpenFile(CurFile);
    if (file <= 0) return LastError() ? LastError() : DosErrFileNotFound;
    LoadedFile = IdentityOfHandle(file);
    if (ErrorOccurred()) {
        const int error = LastError();
        CloseFile(file);
        return error;
    }
    const long long size = LoadedFile.size;
    // A file of more lines than the store can number is refused whole,
    // never loaded cut short (and written back cut).
    if (size > 0 && (size + R() - 1) / R() > INT32_MAX) {
        CloseFile(file);
        return -1;
    }
    const int l = L(), r = R();
    const int32_t lines = size > 0 ? static_cast<int32_t>((size + r - 1) / r) : 0;
    int32_t pagesUsed = (lines + l - 1) / l;
    if (pagesUsed > Ems.pagesHeld) {
        // The file grew since the pages were taken: take enough anew.
        int32_t pages = EmsPagesFor(lines, ManagerConfig.DescLength);
        int handle = 0;
        EmsReleasePages(Ems.handle);
        Ems = EmsState{};
        if (EmsAllocatePages(pages, handle) != EmsOk) {
            CloseFile(file);
            return -1;
        }
        Ems.handle = handle;
        Ems.pagesHeld = pages;
    }
    ForgetWindow();
    // Runs of a MiB of pages are read in one call each, straight into the
    // pages; each page's records part is filled whole (or the read fails)
    // and the rest of the page is blank.
    const long long chunk = static_cast<long long>(l) * r;
    for (int32_t first = 0; first < pagesUsed; first += PagesPerTransfer) {
        const int32_t count = std::min(PagesPerTransfer, pagesUsed - first);
        uint8_t* pages[PagesPerTransfer];
        std::span<char> pieces[PagesPerTransfer];
        if (int status = EmsPageRegion(Ems.handle, first, count, pages); status != EmsOk) {
            CloseFile(file);
            FailReleasing("EMM: " + StatusText(status));
            return -2;
        }
        for (int32_t k = 0; k < count; ++k) {
            size_t bytes = static_cast<size_t>(std::min(chunk, size - (first + k) * chunk));
            std::memset(pages[k] + bytes, ' ', EmsPageBytes - bytes);
            pieces[k] = std::span<char>(reinterpret_cast<char*>(pages[k]), bytes);
        }
        ReadPieces(file, pieces, static_cast<size_t>(count));
        if (ErrorOccurred()) {
            int error = LastError();
            CloseFile(file);
            FailReleasing(ErrorNotice(error));
            return -2;
        }
        // Each page's records, checked while fresh: lines that are not
        // records of R bytes would come apart in the pages.
        for (int32_t k = 0; k < count; ++k) {
            const int32_t page = first + k;
            const int32_t records = std::min<int32_t>(l, lines - page * l);
            const bool last = page + 1 == pagesUsed;
            char* held = reinterpret_cast<char*>(pages[k]);
            if (!CheckRecords(held, records, r, last, static_cast<int64_t>(page) * l + 1,
                              LoadFault)) {
                CloseFile(file);
                Ems.lines = 0;
                return EmsNotRecords;
            }
            if (last) MakeLastRecordWhole(held + static_cast<size_t>(records - 1) * r, r);
            if (watch && records > 0)
                watch(static_cast<int32_t>(static_cast<int64_t>(page) * l + 1), held, records, r);
        }
    }
    CloseFile(file);
    Ems.lines = lines;
    Ems.blankWithin = false;
    return 0;
}

const FileIdentity& EmsLoadedFile() {
    return LoadedFile;
}

const RecordFault& EmsLoadFault() {
    return LoadFault;
}

void EmsFetchWindow(int32_t start) {
    // The command layer shows "Paging" while the pages are read.
    if (Tellers.paging) Tellers.paging(true);
    ForgetWindow();
    SetFlag(EmsBlankLine, false);
    const int l = L();
    const size_t r = static_cast<size_t>(R());
    // The window's lines lie in at most two pages, read in place; each
    // page is mapped when the first of its lines is read.
    const int32_t page = start >= 1 ? PageOf(start) : 0;
    const char* pages[2] = {};
    const int32_t first = start >= 1 ? (start - 1) % l : 0;
    int32_t end = start + l + 1;
    auto recordOf = [&](int32_t k, bool& failed) -> const char* {
        if (k < 1 || k > Ems.lines) return nullptr;
        const int32_t at = first + (k - start);
        const int which = at < l ? 0 : 1;
        if (!pages[which] && !(pages[which] = PageBytes(page + which))) {
            failed = true;
            return nullptr;
        }
        return pages[which] + static_cast<size_t>(at - which * l) * r;
    };
    bool failed = false;
    if (!Ems.blankWithin && start >= 1) {
        // No blank line before the end: the window runs to the line after
        // the last, or its full length; its pages are those of its ends.
        end = std::max(start, static_cast<int32_t>(std::min<int64_t>(
                                  end, static_cast<int64_t>(Ems.lines) + 1)));
        if (end <= start + l) SetFlag(EmsBlankLine, true);
        if (end > start) {
            recordOf(start, failed);
            if (!failed) recordOf(end - 1, failed);
        }
    } else {
        for (int32_t k = start; k <= start + l; ++k) {
            const char* record = recordOf(k, failed);
            // Beyond the listing a line is blank; a line with its line
            // end shows at its last byte that it is not.
            if (!record || (record[r - 1] == ' ' &&
                            std::string_view(record, r).find_first_not_of(' ') == std::string_view::npos)) {
                SetFlag(EmsBlankLine, true);
                end = k;
                break;
            }
        }
    }
    if (failed) {
        // The pages are given back: no window is left to read.
        ForgetWindow();
        if (Tellers.paging) Tellers.paging(false);
        return;
    }
    Ems.windowStart = start;
    Ems.windowEnd = end;
    Ems.windowFirst = first;
    Ems.windowPages[0] = pages[0];
    Ems.windowPages[1] = pages[1];
    Ems.windowWidth = static_cast<int>(r);
    Ems.windowPerPage = l;
    if (Tellers.paging) Tellers.paging(false);
}

int32_t EmsWindowStart() {
    return Ems.windowStart;
}
int32_t EmsWindowEnd() {
    return Ems.windowEnd;
}

std::string_view EmsLineAt(int32_t line) {
    if (line < 1 || line > Ems.lines) return BlankLine();
    if (line < Ems.windowStart || line >= Ems.windowEnd) {
        // Reading backwards (a line shortly before the window) takes the
        // window that ends at the line, so that a backward scan fetches once
        // a page as a forward one does.
        bool backwards = Ems.windowEnd > Ems.windowStart && line < Ems.windowStart &&
                         line >= Ems.windowStart - L();
        EmsFetchWindow(backwards ? std::max<int32_t>(1, line - L()) : line);
    }
    if (line < Ems.windowStart || line >= Ems.windowEnd) return EmsReadLine(line);
    return {WindowRecord(line), static_cast<size_t>(Ems.windowWidth)};
}

// The pages stay at their addresses while the handle holds them (mapping
// another page to the frame moves nothing), so a record's view holds until
// the records move or the pages are given back.
std::string_view EmsReadLine(int32_t line) {
    if (line < 1 || line > Ems.lines) return BlankLine().substr(0, static_cast<size_t>(R()));
    std::string_view record = EmsRecordAt(line);
    return record.empty() ? BlankLine().substr(0, static_cast<size_t>(R())) : record;
}

std::string_view EmsRecordAt(int32_t line) {
    if (line < 1 || line > Ems.lines) return {};
    // Reads go through physical page 0; the page it holds is kept with its
    // bytes, so a read in the same page costs no call to the manager.
    const Geometry& g = Current();
    const int32_t page = (line - 1) / g.perPage;
    if (page != Ems.cachedPage || !Ems.cachedFrame) {
        int status = Map(0, page);
        if (status != EmsOk) {
            FailReleasing("EMM: " + StatusText(status));
            return {};
        }
    }
    const size_t at = static_cast<size_t>(line - 1 - page * g.perPage) * static_cast<size_t>(g.width);
    return {reinterpret_cast<const char*>(Ems.cachedFrame) + at, static_cast<size_t>(g.width)};
}

void EmsWriteLine(int32_t line) {
    if (line < 1 || line > Ems.lines) return;
    int status = Map(0, PageOf(line));
    if (status != EmsOk) {
        Tell("Opps", false);
        return;
    }
    FmsLineText padded;
    char* record = reinterpret_cast<char*>(RecordIn(0, line));
    std::memcpy(record, PadLine(EntryBuffer.slot[0], padded).data(), VisibleWidth());
    if (std::string_view(record, static_cast<size_t>(R())).find_first_not_of(' ') ==
        std::string_view::npos)
        Ems.blankWithin = true;
}

void EmsWriteText(int32_t line, std::string_view text) {
    if (line < 1 || line > Ems.lines) return;
    StoreRecord(line, text, R());
}

bool EmsHasRoomFor(int64_t lines) {
    return (lines + L() - 1) / L() <= Ems.pagesHeld;
}

bool EmsInsertLines(int32_t position, const std::vector<std::string>& lines) {
    int32_t m = static_cast<int32_t>(lines.size());
    if (m == 0) return true;
    position = std::clamp<int32_t>(position, 1, Ems.lines + 1);
    int64_t total = static_cast<int64_t>(Ems.lines) + m;
    if (!EmsHasRoomFor(total)) return false; // the caller tells
    ForgetWindow();
    int32_t after = Ems.lines - position + 1;
    if (after > 0 && !MoveRecords(position, position + m, after)) return false;
    for (int32_t k = 0; k < m; ++k)
        if (!StoreRecord(position + k, lines[k], R())) return false;
    Ems.lines += m;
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
        StoreRecord(k, blank, R(), false);
    Ems.lines -= n;
}

bool EmsWrite(int fileHandle) {
    // The pages go to the disk in runs of a MiB, each gathered into one
    // write straight from the pages: one large transfer costs a fraction
    // of many small ones, and nothing is copied on the way.
    const int64_t l = L(), r = R();
    const int32_t pagesUsed = static_cast<int32_t>((Ems.lines + l - 1) / l);
    uint8_t* pages[PagesPerTransfer];
    std::string_view pieces[PagesPerTransfer];
    for (int32_t first = 0; first < pagesUsed; first += PagesPerTransfer) {
        const int32_t count = std::min(PagesPerTransfer, pagesUsed - first);
        if (int status = EmsPageRegion(Ems.handle, first, count, pages); status != EmsOk) {
            FailReleasing("EMM: " + StatusText(status));
            return false;
        }
        for (int32_t k = 0; k < count; ++k) {
            const int64_t records = std::min<int64_t>(l, Ems.lines - (first + k) * l);
            pieces[k] = std::string_view(reinterpret_cast<const char*>(pages[k]),
                                         static_cast<size_t>(records * r));
        }
        WritePieces(fileHandle, pieces, static_cast<size_t>(count));
        if (ErrorOccurred()) return false;
    }
    return true;
}

void EmsRelease() {
    if (Ems.handle <= 0) return;
    int handle = Ems.handle;
    Ems = EmsState{};
    if (int status = EmsReleasePages(handle); status != EmsOk) Tell("EMM: " + StatusText(status), true);
}

void EmsClear() {
    Ems.lines = 0;
    ForgetWindow();
}
