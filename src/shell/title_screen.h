// The title screen drawn once at start-up under the menu bar.
#pragma once

// Rows 2-5 and 19-24 in the light shade, the program's name in large block
// letters on rows 6-18, row 25 blank in the normal-text attribute.
void DrawTitleScreen();
