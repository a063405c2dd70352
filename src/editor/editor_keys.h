// Keys as the editor's loops take them.
#pragma once

// Letters a-z as A-Z; every other code unchanged.
int UpperKey(int key);
