// The menus of the program: the start-up contents of the menu tables. The
// bar and pull-down driver that shows them is console/menu_driver.h.
#pragma once

#include "console/menu_driver.h"

// Fills both tables with the start-up contents and resets the driver.
void BuildMenus();
