#include "shell/program_run.h"

#include <algorithm>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "fms/ems_store.h"
#include "fms/listing_store.h"
#include "platform/dos_fs.h"
#include "platform/program_exit.h"
#include "shell/config_reader.h"
#include "shell/startup.h"

namespace {

// The file name part of a DOS or host path: what the configuration's first
// line must name.
std::string NamePart(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The menu program's run, given back when the program ends.
ProgramRun* ProgramsRun = nullptr;

void ReleaseProgramsRun() {
    if (ProgramsRun) ProgramsRun->Release();
}

} // namespace

ProgramRun::ProgramRun() : handlesBefore_(DosOpenHandles()), workFilesBefore_(DosWorkFilesMade()) {
    ResetSharedState();
    EmsForgetFailure();
}

ProgramRun::ProgramRun(WholeProgram) : wholeProgram_(true) {
    ResetSharedState();
    EmsForgetFailure();
    ProgramsRun = this;
    SetProgramTeardown(ReleaseProgramsRun);
}

ProgramRun::~ProgramRun() {
    Release();
    if (wholeProgram_ && ProgramsRun == this) {
        ProgramsRun = nullptr;
        SetProgramTeardown(nullptr);
    }
}

void ProgramRun::Release() {
    if (released_) return;
    released_ = true;
    if (Flag(FmsLoaded)) UnloadListing();
    EmsRelease(); // gives the pages back when a handle is held
    EmsForgetFailure();
    // The work files first, while their handles still hold the names.
    DosRemoveWorkFilesFrom(workFilesBefore_);
    for (int handle : DosOpenHandles())
        if (!std::binary_search(handlesBefore_.begin(), handlesBefore_.end(), handle))
            CloseFile(handle);
    ResetSharedState();
}

std::string ProgramRun::PrepareQuietly(const std::string& config, const std::string& listing) {
    CfgName = config;
    if (!FileExists(CfgName)) return Msg(kNoValidConfig);
    ManagerConfigValues cfg;
    std::vector<std::string> lines;
    ConfigFault fault = ReadConfigValues(NamePart(CfgName), cfg, lines);
    if (!fault.ok) return fault.text;
    ManagerConfig = cfg;
    CurFile = listing.empty() ? cfg.FmsFile : listing;
    if (!FileExists(CurFile)) return CurFile + Msg(kFileDoesNotExist);
    if (!ManagerConfig.UseEms) return "";
    // The set-up as the menu program makes it, without its window: a
    // missing driver or a refused allocation fails the run with its text.
    EmsSetupReport report = EmsSetupCore();
    if (!report.fatal.empty()) return report.fatal;
    notice_ = report.notice;
    SetFlag(EmsStoreInUse, report.result > 0);
    return "";
}
