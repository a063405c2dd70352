// Whole listings of any bytes, loaded and written in ordinary and expanded
// memory: the first write keeps every byte of the file (records past its end
// are blank), a second load and write gives the same bytes again, the
// backup holds what the listing held, and no work file is left.
#include "fuzz_board.h"

#include "console/app_state.h"
#include "fms/fms_line.h"

namespace {

std::string Listing() { return fuzzboard::ReadFile("DIR01.FMS"); }

void LoadAndWrite() {
    CurFile = "DIR01.FMS"; // a header "(name)" may have moved it
    LoadListing();
    if (!Flag(FmsLoaded)) std::abort();
    if (!WriteListing()) std::abort();
    UnloadListing();
    if (::access("DIR01.$$$", F_OK) == 0) std::abort();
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

    LoadAndWrite();
    const std::string first = Listing();
    if (first.size() % r != 0 || first.size() < original.size()) std::abort();
    if (first.compare(0, original.size(), original) != 0) std::abort();
    if (first.find_first_not_of(' ', original.size()) != std::string::npos) std::abort();
    if (ManagerConfig.AutoBackup && fuzzboard::ReadFile("DIR01.BAK") != original) std::abort();

    LoadAndWrite();
    if (Listing() != first) std::abort();
    if (ManagerConfig.AutoBackup && fuzzboard::ReadFile("DIR01.BAK") != first) std::abort();

    if (EmsHandle() > 0) EmsRelease();
    SetFlag(EmsStoreInUse, false);
    headless::SetHandOver(nullptr);
    return 0;
}
