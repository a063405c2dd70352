/*
 * Paints the start-up picture: a light shade over rows 2 to 24, then two words in block letters on
 * top of it. BigWord looks up each letter's 5x5 pattern and writes it cell by cell with a shade.
 * The fill must come first, or it would wipe out the letters.
 */
#include "shell/title_screen.h"

#include <string>
#include <string_view>

#include "console/app_state.h"
#include "console/screen.h"

namespace {

constexpr char Block = char(219);
constexpr char Shadow = char(177);
constexpr char Light = char(176);

// Each row string needs five characters, since BigWord indexes positions 0 to 4.
struct Glyph {
    char letter;
    const char* rows[5];
};

// 5x5 letters: '#' is a full block.
constexpr Glyph Glyphs[] = {
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'A', {" ### ", "#   #", "#####", "#   #", "#   #"}},
    {'R', {"#### ", "#   #", "#### ", "#  # ", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #"}},
    {'M', {"#   #", "## ##", "# # #", "#   #", "#   #"}},
    {'G', {" ####", "#    ", "#  ##", "#   #", " ####"}},
    {'E', {"#####", "#    ", "#### ", "#    ", "#####"}},
};

const Glyph* FindGlyph(char c) {
    for (const Glyph& g : Glyphs)
        if (g.letter == c) return &g;
    return nullptr;
}

// Writes `word` in block letters, `scale` cells per pixel across, its top
// row at `row`, centred; each block casts a shade one cell down and right.
void BigWord(std::string_view word, int row, int scale) {
    // Two blank columns follow each letter, and the last gap is not counted in the width. "TARN"
    // at scale 2 has pitch 12 and width 46, so on an 80-column screen it starts at column 18.
    const int pitch = 5 * scale + 2;
    const int width = static_cast<int>(word.size()) * pitch - 2;
    const int left = (ScreenCols - width) / 2 + 1;
    for (size_t i = 0; i < word.size(); ++i) {
        // A character without a pattern is skipped but still takes up its pitch, as the column
        // comes from its index.
        const Glyph* g = FindGlyph(word[i]);
        if (!g) continue;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5 * scale; ++c) {
                // Dividing by the scale repeats each pixel across: at scale 2, cells 4 and 5 both
                // show pixel 2.
                if (g->rows[r][c / scale] != '#') continue;
                int col = left + static_cast<int>(i) * pitch + c;
                PutText(std::string(1, Block), row + r, col, InteriorAttr);
                // A block already in the cell is kept. A shade laid first is covered when the next
                // row's block is drawn there.
                if (CellAt(row + r + 1, col + 1).ch != static_cast<uint8_t>(Block))
                    PutText(std::string(1, Shadow), row + r + 1, col + 1, ShadowAttr);
            }
    }
}

void FillRows(int top, int bottom, char ch) {
    for (int g = GridRow(top); g <= GridRow(bottom); ++g) // every grid row between
        PutText(std::string(ScreenCols, ch), ScreenRowOf(g), 1, InteriorAttr);
}

} // namespace

void DrawTitleScreen() {
    FillRows(2, 24, Light);
    BigWord("TARN", 7, 2);
    BigWord("MANAGER", 13, 1);
    FillRect(25, 1, 25, ScreenCols, Attr.Normal);
}
