/*
 * Gives the shared state its storage and start-up values, with colour attributes as default.
 */
#include "console/app_state.h"

int StateFlags[StateFlagCount] = {};
AttributeSet Attr = ColourAttributes;
ManagerConfigValues ManagerConfig;
std::string CurFile;
std::string ShuntFile;
std::string CfgName = "TARN-MGR.CFG";
int BJumpLines = 200;
void (*StatusLineHook)() = nullptr;
