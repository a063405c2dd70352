/*
 * Refreshes the free-memory figure, then writes the board file's path on row 25.
 */
#include "board/message_status_row.h"

#include "console/app_state.h"
#include "console/free_memory_figure.h"
#include "console/message_box.h"
#include "console/screen.h"

void ShowBoardFileRow(const std::string& path) {
    ShowFreeMemory();
    PutText(PadRight(path, 25), 25, 10, Attr.Frame);
}
