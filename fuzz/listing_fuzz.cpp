// Whole listings of any bytes, loaded and written in ordinary and expanded
// memory. A file of whole records (each its line and CR LF; the last may be
// short, or lack its line end) loads; the first write keeps every record
// but the last, which becomes a whole record of its text; a second load
// and write gives the same bytes again, the backup holds what the listing
// held, and no work file is left. Any other file is refused, said, and
// left as it was.
#include "fuzz_board.h"

#include "console/app_state.h"
#include "fms/fms_line.h"

namespace {

std::string Listing() { return fuzzboard::ReadFile("DIR01.FMS"); }

// The last record's text as the load keeps it: up to its CR LF, or without
// its trailing blanks when it has no line end; empty when the record is
// not a short last line of the file.
bool LastLineText(std::string record, size_t r, std::string& text) {
    record.resize(r, ' ');
    const size_t end = record.find_first_of("\r\n");
    if (end == std::string::npos) {
        text = record.substr(0, record.find_last_not_of(' ') + 1);
        return text.size() <= r - 2;
    }
    if (record[end] != '\r' || end + 1 >= r || record[end + 1] != '\n') return false;
    text = record.substr(0, end);
    return end == r - 2 || record.find_first_not_of(' ', end + 2) == std::string::npos;
}

// True when the bytes are records the store takes; `whole` then holds them
// as the first write gives them back.
bool Records(const std::string& bytes, size_t r, std::string& whole) {
    const size_t n = (bytes.size() + r - 1) / r;
    whole.clear();
    for (size_t k = 0; k + 1 < n; ++k) {
        const std::string record = bytes.substr(k * r, r);
        if (record.find_first_of("\r\n") != r - 2 || record[r - 2] != '\r' || record[r - 1] != '\n')
            return false;
        whole += record;
    }
    if (n == 0) return true;
    std::string text;
    if (!LastLineText(bytes.substr((n - 1) * r), r, text)) return false;
    text.resize(r - 2, ' ');
    whole += text + "\r\n";
    return true;
}

bool LoadAndWrite() {
    CurFile = "DIR01.FMS"; // a header "(name)" may have moved it
    const StoreReport report = LoadListingCore();
    if (!Flag(FmsLoaded)) {
        if (report.text.empty()) std::abort();
        return false;
    }
    if (!WriteListing()) std::abort();
    UnloadListing();
    if (::access("DIR01.$$$", F_OK) == 0) std::abort();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzboard::Prepare();
    OpenConsole(ConsoleKind::Headless);
    headless::SetHandOver([] { throw fuzzboard::RunEnded{-1}; }); // nothing may wait for a key
    const uint8_t cfg = data[0];
    const std::string original(reinterpret_cast<const char*>(data) + 1, size - 1);
    ManagerConfig = ManagerConfigValues{};
    ManagerConfig.DescLength = MinDescLength + cfg % 5;
    ManagerConfig.UseEms = (cfg & 8) != 0;
    ManagerConfig.FileSharing = (cfg & 16) != 0;
    ManagerConfig.AutoBackup = (cfg & 32) != 0;
    ManagerConfig.BackupExt = "BAK";
    ::unlink("DIR01.BAK");
    fuzzboard::WriteFile("DIR01.FMS", original);
    CurFile = "DIR01.FMS";
    SetFlag(EmsStoreInUse, false);
    if (ManagerConfig.UseEms) {
        if (EmsSetup() <= 0) std::abort();
        SetFlag(EmsStoreInUse, true);
    }
    const size_t r = static_cast<size_t>(RecordWidth());

    std::string whole;
    const bool records = Records(original, r, whole);
    if (LoadAndWrite() != records) std::abort();
    if (!records) {
        if (Listing() != original) std::abort();
        if (::access("DIR01.BAK", F_OK) == 0) std::abort();
    } else {
        const std::string first = Listing();
        if (first != whole) std::abort();
        if (ManagerConfig.AutoBackup && fuzzboard::ReadFile("DIR01.BAK") != original) std::abort();

        if (!LoadAndWrite()) std::abort();
        if (Listing() != first) std::abort();
        if (ManagerConfig.AutoBackup && fuzzboard::ReadFile("DIR01.BAK") != first) std::abort();
    }

    if (EmsHandle() > 0) EmsRelease();
    SetFlag(EmsStoreInUse, false);
    headless::SetHandOver(nullptr);
    return 0;
}
