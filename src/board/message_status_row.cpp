#include "board/message_status_row.h"

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_box.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "platform/memory.h"

void ShowBoardFileRow(const std::string& path) {
    constexpr std::size_t Width = 7;
    const long long bytes = FreeMemoryBytes();
    std::string figure = std::to_string(bytes < 0 ? 0 : bytes);
    if (figure.size() > Width) figure = std::to_string(bytes >> 10) + "K";
    if (figure.size() > Width) figure = std::to_string(bytes >> 20) + "M";
    PutText(PadRight(figure, Width), 25, 65, Attr.Normal);
    PutText(PadRight(path, 25), 25, 10, Attr.Frame);
}

int OpenBoardFile(const std::string& path) {
    const int handle = OpenConfigured(path);
    if (handle > 0) return handle;
    const std::string notice = ErrorNotice(LastError());
    MessageBox(notice, static_cast<int>(notice.size()), 10);
    WaitKey();
    MessageBox("", 0, 0);
    return 0;
}
