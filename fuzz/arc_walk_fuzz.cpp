// Archives of any bytes through the ARC header walk, from memory and from
// a file, with the checks of every header walk; at most one member per 25 bytes.
#include "header_walk_fuzz.h"
#include "viewers/arc_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return CheckHeaderWalk(data, size, WalkArcDirectory, 25, "F.ARC");
}
