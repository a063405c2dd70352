// Archives of any bytes through the ZOO header walk, from memory and from
// a file, with the checks of every header walk; at most one member per
// byte (entries may overlap, never repeat).
#include "header_walk_fuzz.h"
#include "viewers/zoo_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return CheckHeaderWalk(data, size, WalkZooDirectory, 1, "F.ZOO");
}
