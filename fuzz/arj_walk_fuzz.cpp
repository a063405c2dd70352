// Archives of any bytes through the ARJ header walk, from memory and from
// a file, with the checks of every header walk; at most one member per 40 bytes.
#include "header_walk_fuzz.h"
#include "viewers/arj_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return CheckHeaderWalk(data, size, WalkArjDirectory, 40, "F.ARJ");
}
