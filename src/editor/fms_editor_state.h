// State shared by the FMS editor's files while the editor runs.
#pragma once

#include <cstdint>
#include <string>

#include "editor/fms_editor_move.h"

struct EditorHighlight {
    bool on = false;
    int column = 0; // the matched text's column in the line
    std::string text;
    int row = 2; // the screen row to show it on
};

struct EditorState {
    EditorPos pos;
    EditorHighlight highlight;
    int32_t blockFirst = 0; // first line of the marked block
    bool blockLive = false; // a marked block still stands in the listing (not cut)
    int32_t lastFound = 0;  // the line the last search found
    int32_t foundTop = 0;   // the top line the last search set
};

// ---- Data source (fms_editor_source.cpp): the listing as the editor sees it ----
int32_t EditorLineCount();
std::string EditorLine(int32_t n); // "" beyond the listing
void EditorSetLine(int32_t n, const std::string& text);
EditorExtent EditorGeometry(); // count, jump lines, paging rules

// ---- Drawing (fms_editor_draw.cpp) ----
void DrawEditorRows(const EditorState& st);           // rows 2-24 and the cursor bar
void ShowEditorLineNumber(int32_t n);                 // row 25: "Line:" and the number
void ShowHighlight(EditorState& st);                  // once, then cleared
void PaintBlock(const EditorState& st, int32_t last); // the marked rows

// ---- Key commands (fms_editor_commands.cpp) ----
void EditMenu(EditorState& st);          // Alt-E
void ViewMenu(EditorState& st);          // Alt-V
void SearchMenu(EditorState& st);        // Alt-S
void MarkBlockThenMenu(EditorState& st); // Ctrl-B
void PasteClipboard(EditorState& st);    // Ctrl-I / Tab
void LineEditor(EditorState& st);        // Ctrl-L
void ToggleOffLineTag(EditorState& st);  // Ctrl-T
void ForgetStaleMark();                  // at the start of a run
