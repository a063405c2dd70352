#include "board/message_status_row.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/free_memory_figure.h"
#include "console/message_box.h"
#include "console/result_file.h"
#include "console/screen.h"

void ShowBoardFileRow(const std::string& path) {
    ShowFreeMemory();
    PutText(PadRight(path, 25), 25, 10, Attr.Frame);
}

int OpenBoardFile(const std::string& path) {
    const int handle = OpenConfigured(path);
    if (handle > 0) return handle;
    NoticeAndWait(ErrorNotice(LastError()), 10);
    return 0;
}
