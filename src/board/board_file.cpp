/*
 * Opens board files through the console file services and puts the outcome in a report: a positive
 * handle is passed on, anything else becomes 0 with the error number and openFailed set.
 */
#include "board/board_file.h"

#include "console/app_state.h"
#include "console/file_services.h"

namespace {

int Opened(int handle, const std::string& path, BoardFileReport& report) {
    report.file = path;
    if (handle > 0) return handle;
    report.error = LastError();
    report.openFailed = true;
    return 0;
}

} // namespace

int OpenBoardFileQuietly(const std::string& path, BoardFileReport& report) {
    return Opened(ManagerConfig.FileSharing ? OpenShared(path) : OpenFile(path), path, report);
}

int OpenBoardFileForReading(const std::string& path, BoardFileReport& report) {
    return Opened(OpenForReading(path), path, report);
}
