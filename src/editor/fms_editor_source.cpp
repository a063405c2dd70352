// The editor's view of the loaded listing. Every line goes through the
// store's operations; in expanded-memory mode the store fetches the window
// of lines around the one asked for, so a redraw maps at most one new window.
#include "console/app_state.h"
#include "console/screen.h"
#include "editor/fms_editor_state.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"

int32_t EditorLineCount() {
    return FmsStore.Count();
}

std::string EditorLine(int32_t n) {
    if (n < 1 || n > FmsStore.Count()) return std::string();
    return PadLine(FmsStore.LineAt(n));
}

void EditorSetLine(int32_t n, const std::string& text) {
    if (n >= 1 && n <= FmsStore.Count()) FmsStore.SetLine(n, text);
}

EditorExtent EditorGeometry() {
    return EditorExtent{FmsStore.Count(), BJumpLines, Flag(EmsStoreInUse), ListRows()};
}
