#include "viewers/text_movement.h"

#include <climits>

namespace {


void LinesUp(TextSource& s, TextView& v, int count) {
    for (int i = 0; i < count; ++i)
        LineUp(s, v);
}

// From the end of the file: so many lines up that the last line stands on
// the second-last row and the last row is blank.
void BackFromEnd(TextSource& s, TextView& v, int height) {
    LinesUp(s, v, height - 2);
}

} // namespace

void LineDown(TextSource& s, TextView& v) {
    const long long lf = SourceFindForward(s, v.top);
    if (lf < 0) {
        v.atEnd = true;
        return;
    }
    v.top = lf + 1;
    ++v.topLine;
}

void LineUp(TextSource& s, TextView& v) {
    v.atEnd = false;
    if (v.top <= 0) {
        v.topLine = 1;
        return;
    }
    // v.top - 1 holds the LF that ends the previous line.
    v.top = SourceFindBackward(s, v.top - 1) + 1;
    v.topLine = v.top == 0 ? 1 : v.topLine - 1;
}

void ViewHome(TextSource& s, TextView& v, int) {
    v = TextView{};
    RewindTextSource(s);
}

void ViewUp(TextSource& s, TextView& v, int) {
    LineUp(s, v);
}

void ViewPgUp(TextSource& s, TextView& v, int height) {
    LinesUp(s, v, height);
}

void ViewDown(TextSource& s, TextView& v, int) {
    if (!v.atEnd) LineDown(s, v);
}

// Down by the window's height, taken as height + 2 lines down and 2 up;
// when the end comes on the way, as End.
void ViewPgDn(TextSource& s, TextView& v, int height) {
    if (v.atEnd) return;
    for (int i = 0; i < height + 2; ++i) {
        LineDown(s, v);
        if (v.atEnd) return BackFromEnd(s, v, height);
    }
    LinesUp(s, v, 2);
}

void ViewEnd(TextSource& s, TextView& v, int height) {
    if (v.atEnd) return;
    while (!v.atEnd)
        LineDown(s, v);
    BackFromEnd(s, v, height);
}

void ViewLeft(TextSource&, TextView& v, int) {
    if (v.shift > 0) --v.shift;
}

void ViewRight(TextSource&, TextView& v, int) {
    if (v.shift < INT_MAX) ++v.shift;
}
