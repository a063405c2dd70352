// The editor's commands: the Edit, Search and View menus opened from inside
// the editor, and the line, block, clipboard and tag operations.
#include <algorithm>
#include <string>

#include "console/app_state.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "editor/add_file_form.h"
#include "editor/ext_line_editor.h"
#include "editor/fms_editor.h"
#include "editor/fms_editor_state.h"
#include "editor/search.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"
#include "platform/program_exit.h"
#include "console/menu_driver.h"
#include "viewers/zip_viewer.h"
#include "tools/category_codes.h"
#include "console/screen_help.h"

namespace {

enum EditItem {
    LineEditorItem = 1,
    MarkBlockItem = 2,
    InsertItem = 3,
    DeleteItem = 4,
    ClipBoardItem = 6,
    OffLineTagItem = 8
};
// Lines cut to the clipboard wait in the EntryBuffer until pasted; this
// survives from one run of the editor to the next, as LineMarked does.
bool ClipboardHeld = false;

enum ViewItem {
    CommentsItem = 1,
    CallersItem = 2,
    CatCodesItem = 3,
    ClipboardItem = 4,
    ZipFileItem = 5,
    AnyFileItem = 6
};

// The listing rows as the editor shows them, a marked block included.
void RedrawRows(const EditorState& st) {
    DrawEditorRows(st);
    if (Flag(LineMarked) && st.blockLive) PaintBlock(st, st.blockFirst + EntryBuffer.count);
}

// Runs a pull-down from inside the editor until the sysop chooses an item
// (true) or leaves it. The area under the pull-down is not saved: the
// editor's rows are drawn again as soon as it closes, so the chosen item
// runs with the menu gone.
bool PullDown(const EditorState& st, int menu, int& item) {
    SetFlag(MenuFromEditor, true);
    int key = 0;
    for (;;) {
        RunMenu(menu, item, key, MenuMode::Poll);
        if (key == Key::Enter || key == Key::Esc) break;
        WaitForKeyboard();
    }
    SetFlag(MenuFromEditor, false);
    RedrawRows(st);
    return key == Key::Enter;
}

bool OnListing(const EditorState& st) {
    int32_t n = CurrentLine(st.pos);
    return n >= 1 && n <= EditorLineCount();
}

// ---- Mark Block ----

// Marks a block from the current line; true when Enter marked it.
bool MarkBlock(EditorState& st) {
    ScreenHelp help(kHelpMarkBlock);
    if (!OnListing(st)) return false;
    st.blockFirst = CurrentLine(st.pos);
    st.blockLive = false;
    ClipboardHeld = false;
    SetFlag(LineMarked, true);
    int extra = 0;
    for (;;) {
        int32_t last = st.blockFirst + extra;
        DrawEditorRows(st);
        PaintBlock(st, last);
        ShowEditorLineNumber(last);
        int key = NextKeyCode();
        if (key == Key::Down) {
            if (last >= EditorLineCount()) continue;
            if (extra == MaxExtendedLines) {
                Beep();
                SetFlag(LineMarked, false);
                EntryBuffer.count = 0;
                return false;
            }
            ++extra;
            if (st.blockFirst + extra - st.pos.top + EditorFirstRow > EditorLastRow(EditorGeometry())) {
                ++st.pos.top;
                st.pos.cursorRow = std::max(EditorFirstRow, st.pos.cursorRow - 1);
            }
        } else if (key == Key::Up) {
            extra = std::max(0, extra - 1);
        } else if (key == Key::Enter) {
            EntryBuffer.count = extra;
            st.blockLive = true;
            return true;
        } else if (key == Key::Esc) {
            EntryBuffer.count = 0;
            SetFlag(LineMarked, false);
            return false;
        }
    }
}

// ---- Delete, cut, paste ----

// Removes the marked block from the listing (true), or says why not.
bool RemoveBlock(EditorState& st, MessageId refusal) {
    if (!Flag(LineMarked) || !st.blockLive) {
        TimedNotice(Msg(refusal), 14, 36);
        return false;
    }
    int32_t count = EditorLineCount();
    int32_t extra = std::min<int32_t>(EntryBuffer.count, count - st.blockFirst);
    if (st.blockFirst >= 1 && st.blockFirst <= count) FmsStore.DeleteLines(st.blockFirst, extra);
    st.blockLive = false;
    ClampPos(st.pos, EditorGeometry());
    return true;
}

void DeleteBlock(EditorState& st) {
    if (RemoveBlock(st, kLinesDeleteMustMarked)) SetFlag(LineMarked, false);
}

void CutBlock(EditorState& st) {
    if (!Flag(LineMarked) || !st.blockLive) {
        TimedNotice(Msg(kClipboardLinesMustMarked), 14, 36);
        return;
    }
    int32_t count = EditorLineCount();
    int n = 1 + std::min<int>(EntryBuffer.count, static_cast<int>(count - st.blockFirst));
    for (int i = 0; i < EntrySlotCount; ++i)
        EntryBuffer.slot[EntrySlotCount - 1 - i] =
            i < n ? EditorLine(st.blockFirst + i) : std::string();
    RemoveBlock(st,
                kClipboardLinesMustMarked); // the lines now live on the clipboard; LineMarked stays
    ClipboardHeld = true;
}

void EditEntryLine(int top) {
    SetFlag(FormPrefilled, true);
    SetFlag(FormEditsLine, true);
    AddFileForm(top, 3, top + 5, 77);
    SetFlag(FormPrefilled, false);
    SetFlag(FormEditsLine, false);
    SetFlag(EntryPending, false);
}

// The Edit menu, reopened after a block was marked.
void EditMenuLoop(EditorState& st, int item);

void ChooseEditItem(EditorState& st, int item) {
    switch (item) {
    case LineEditorItem:
        LineEditor(st);
        break;
    case MarkBlockItem:
        if (MarkBlock(st)) EditMenuLoop(st, MarkBlockItem);
        break;
    case InsertItem:
        PasteClipboard(st);
        break;
    case DeleteItem:
        DeleteBlock(st);
        break;
    case ClipBoardItem:
        CutBlock(st);
        break;
    case OffLineTagItem:
        ToggleOffLineTag(st);
        break;
    default:
        break;
    }
}

void EditMenuLoop(EditorState& st, int item) {
    RedrawRows(st);
    if (PullDown(st, MenuEdit, item)) ChooseEditItem(st, item);
}

// ---- The clipboard view and the View menu ----

constexpr int ViewDisabled[] = {CommentsItem, CallersItem, AnyFileItem};

void ChooseViewItem(EditorState& st, int item) {
    switch (item) {
    case ZipFileItem: // the archive named by the line at the cursor
        ViewZipForListingLine(EditorLine(CurrentLine(st.pos)));
        break;
    case ClipboardItem:
        ShowClipboard();
        break;
    case CatCodesItem:
        CategoryViewer();
        break;
    default:
        Beep();
        break;
    }
}

void ApplyFound(EditorState& st, const FindResult& r) {
    if (!r.found) return;
    const int32_t count = EditorLineCount();
    st.lastFound = r.line;
    st.pos.top = r.line;
    const int rows = EditorGeometry().rows;
    if (r.line > count - (rows - 1)) st.pos.top = LastWindowTop(count, rows);
    st.foundTop = st.pos.top;
    st.pos.cursorRow = static_cast<int>(r.line - st.pos.top) + EditorFirstRow;
    // Bring the end of the match into view.
    int end = r.column + static_cast<int>(r.text.size()) - 1;
    if (end - (st.pos.viewCol - 1) > ScreenCols) st.pos.viewCol = std::min(3, end - ScreenCols + 1);
    st.highlight = {true, r.column, r.text, st.pos.cursorRow};
}

} // namespace

void EditMenu(EditorState& st) {
    EditMenuLoop(st, 1);
}

void ForgetStaleMark() {
    // A block marked in an earlier run and never cut: its line numbers may
    // no longer hold the same lines.
    if (Flag(LineMarked) && !ClipboardHeld) SetFlag(LineMarked, false);
}

void MarkBlockThenMenu(EditorState& st) {
    if (MarkBlock(st)) EditMenuLoop(st, MarkBlockItem);
}

void PasteClipboard(EditorState& st) {
    // A block that was marked but not cut has put nothing on the clipboard:
    // the slots hold older lines, which must not be pasted.
    if (!Flag(LineMarked) || !ClipboardHeld) {
        TimedNotice(Msg(kClipBoardEmpty), 14, 24);
        return;
    }
    SetFlag(ExtLinesPending, true);
    // Moved lines are not new entries: they are not shunted.
    int shunt = StateFlags[ShuntOn];
    StateFlags[ShuntOn] = 0;
    int32_t at = std::min(CurrentLine(st.pos) + 1, EditorLineCount() + 1);
    bool pasted = FmsStore.InsertEntry(std::max<int32_t>(1, at));
    StateFlags[ShuntOn] = shunt;
    SetFlag(ExtLinesPending, false);
    // Lines the store had no room for stay on the clipboard.
    if (!pasted) return;
    SetFlag(LineMarked, false);
    st.blockLive = false;
    ClipboardHeld = false;
}

void LineEditor(EditorState& st) {
    if (!OnListing(st)) {
        Beep();
        return;
    }
    const int32_t n = CurrentLine(st.pos);
    EntryBuffer.slot[0] = EditorLine(n);
    const int top = st.pos.cursorRow < 13 ? 17 : 5;
    switch (LineKind(EntryBuffer.slot[0])) {
    case FmsLineKind::Entry:
        EditEntryLine(top);
        break;
    case FmsLineKind::Extended:
        EditOtherLine(top, 1, top + 3, 79, ExtendedLineMode);
        break;
    default:
        EditOtherLine(top, 1, top + 3, 79, PlainLineMode);
        break;
    }
    EditorSetLine(n, EntryBuffer.slot[0]);
    SetFlag(LineMarked, false);
    st.blockLive = false;
    ClipboardHeld = false;
}

void ToggleOffLineTag(EditorState& st) {
    // Only a file entry has a size field; other lines hold text there.
    if (!OnListing(st) || LineKind(EditorLine(CurrentLine(st.pos))) != FmsLineKind::Entry) {
        Beep();
        return;
    }
    std::string line = EditorLine(CurrentLine(st.pos));
    if (IsTagged(line))
        UntagLine(line);
    else
        TagLine(line);
    EditorSetLine(CurrentLine(st.pos), line);
}

void ViewMenu(EditorState& st) {
    for (int item : ViewDisabled)
        SetItemEnabled(MenuView, item, false);
    int item = 1;
    bool chosen = PullDown(st, MenuView, item);
    for (int item2 : ViewDisabled)
        SetItemEnabled(MenuView, item2, true);
    if (chosen) ChooseViewItem(st, item);
}

void SearchMenu(EditorState& st) {
    st.pos.viewCol = 1;
    st.highlight.row = EditorFirstRow;
    DrawEditorRows(st);
    int item = 1;
    if (!PullDown(st, MenuSearch, item)) return;
    if (item == 1) {
        ApplyFound(st, FindText(1, st.pos.top));
    } else if (item == 2) {
        // In the last window the found line may lie below the top line:
        // while that window stands, go on after it rather than finding it
        // again.
        int32_t from = st.pos.top;
        if (st.pos.top == st.foundTop && st.lastFound > from) from = st.lastFound;
        ApplyFound(st, FindText(2, from));
    }
}

void ShowClipboard() {
    SavedBlock saved = SaveRect(7, 1, 16, ScreenCols);
    FillRect(8, 1, 15, ScreenCols, Attr.Normal);
    PaintRect(7, 1, 7, ScreenCols, ShadowAttr);
    PaintRect(16, 1, 16, ScreenCols, ShadowAttr);
    PutText(Msg(kClipBoard), 8, 35, Attr.Frame);
    for (int i = 0; i < EntrySlotCount; ++i) {
        const std::string& slot = EntryBuffer.slot[EntrySlotCount - 1 - i];
        size_t shown = std::min<size_t>(slot.size(),
                                        static_cast<size_t>(std::min(VisibleWidth(), ScreenCols)));
        PutText(PadRight(slot.substr(0, shown), ScreenCols), 9 + i, 1, Attr.InputField);
    }
    WaitKey();
    RestoreRect(7, 1, 16, ScreenCols, saved);
}
