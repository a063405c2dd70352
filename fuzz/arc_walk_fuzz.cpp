// Archives of any bytes through the ARC header walk, from memory and from
// a file: the walk ends (libFuzzer's timeout catches a loop), reads nothing
// outside its source or buffers (the sanitizers), lists at most one member
// per 25 bytes, and both sources give the same members and stop.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz_require.h"
#include "viewers/arc_directory.h"
#include "viewers/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryByteSource memory(data, size);
    const WalkedDirectory walk = WalkArcDirectory(memory);
    Require(walk.members.size() <= size / 25);
    Require(walk.stop != WalkStop::ReadError);
    Require(walk.archiveStart <= size);
    for (const WalkedMember& m : walk.members)
        Require(!m.method.empty() && m.name.size() < size);
    {
        std::ofstream out("F.ARC", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileByteSource file;
    Require(file.Open("F.ARC"));
    const WalkedDirectory again = WalkArcDirectory(file);
    Require(again.stop == walk.stop && again.stopOffset == walk.stopOffset);
    Require(again.members.size() == walk.members.size());
    for (std::size_t i = 0; i < walk.members.size(); ++i)
        Require(again.members[i].name == walk.members[i].name &&
                again.members[i].size == walk.members[i].size &&
                again.members[i].crc == walk.members[i].crc);
    return 0;
}
