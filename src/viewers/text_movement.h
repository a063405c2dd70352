// Movement of the text viewer: which line stands on the window's first row
// and how many characters of every line are skipped. Lines end at LF.
#pragma once

#include "viewers/text_source.h"

struct TextView {
    long long top = 0;     // file offset of the line on the first row
    long long topLine = 1; // its number, from 1
    int shift = 0;         // characters skipped at the start of every line
    bool atEnd = false;    // the end of the file is on screen
};

// Just past the next LF, one line further; when the file ends first, the
// position stays at the start of the last line and atEnd is set.
void LineDown(TextSource& s, TextView& v);
// Just past the LF before the previous line (or the start of the file,
// which is line 1); nothing at the start. Clears atEnd.
void LineUp(TextSource& s, TextView& v);

// The viewer's keys; `height` is the window's number of rows.
void ViewHome(TextSource& s, TextView& v, int height);
void ViewUp(TextSource& s, TextView& v, int height);
void ViewPgUp(TextSource& s, TextView& v, int height);
void ViewDown(TextSource& s, TextView& v, int height);
void ViewPgDn(TextSource& s, TextView& v, int height);
void ViewEnd(TextSource& s, TextView& v, int height);
void ViewLeft(TextSource& s, TextView& v, int height);
void ViewRight(TextSource& s, TextView& v, int height);
