// What the long scans of the tools show on row 25 while they run: the
// spinner, the "Sorting ..." notice and the free-memory figure. Each puts
// the screen on the terminal now and then, so that it moves while the scan
// runs and not only at the next key wait.
#pragma once

#include <functional>

// One item of a scan: the spinner at row 25, column 47 advances (on every
// fifth item), and every few hundred items the screen is presented.
void WorkStep(long long item);
// Runs sort with "Sorting ..." at row 25, column 34, blanked afterwards.
void SortWithDisplay(const std::function<void()>& sort);
// The free-memory figure at row 25, column 65, put on the terminal soon.
void ShowFreeMemoryFigure();
