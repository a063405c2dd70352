// Archives of any bytes through the ZOO header walk, from memory and from
// a file: the walk ends (libFuzzer's timeout catches a loop), reads nothing
// outside its source or buffers (the sanitizers), lists at most one member
// per byte, and both sources give the same members and stop.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz_require.h"
#include "viewers/byte_source.h"
#include "viewers/zoo_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryByteSource memory(data, size);
    const WalkedDirectory walk = WalkZooDirectory(memory);
    Require(walk.members.size() <= size); // entries may overlap, never repeat
    Require(walk.stop != WalkStop::ReadError);
    Require(walk.archiveStart <= size);
    for (const WalkedMember& m : walk.members)
        Require(!m.method.empty() && m.name.size() < size);
    {
        std::ofstream out("F.ZOO", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileByteSource file;
    Require(file.Open("F.ZOO"));
    const WalkedDirectory again = WalkZooDirectory(file);
    Require(again.stop == walk.stop && again.stopOffset == walk.stopOffset);
    Require(again.members.size() == walk.members.size());
    for (std::size_t i = 0; i < walk.members.size(); ++i)
        Require(again.members[i].name == walk.members[i].name &&
                again.members[i].size == walk.members[i].size &&
                again.members[i].crc == walk.members[i].crc);
    return 0;
}
