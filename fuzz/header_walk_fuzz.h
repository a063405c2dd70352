// The checks that every header walk's fuzz target makes: the walk of any
// bytes ends (libFuzzer's timeout catches a loop), reads nothing outside
// its source or buffers (the sanitizers), lists no more members than the
// bytes can hold, and gives the same members and stop from memory and
// from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "fuzz_require.h"
#include "viewers/byte_source.h"
#include "viewers/header_walk.h"

// `walk` reads a source; a member needs at least `bytesPerMember` bytes;
// `fileName` is the scratch file the second walk reads.
inline int CheckHeaderWalk(const uint8_t* data, size_t size,
                           WalkedDirectory (*walk)(ByteSource&), size_t bytesPerMember,
                           const char* fileName) {
    MemoryByteSource memory(data, size);
    const WalkedDirectory walked = walk(memory);
    Require(walked.members.size() <= size / bytesPerMember);
    Require(walked.stop != WalkStop::ReadError);
    Require(walked.archiveStart <= size);
    for (const WalkedMember& m : walked.members)
        Require(!m.method.empty() && m.name.size() < size);
    {
        std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileByteSource file;
    Require(file.Open(fileName));
    const WalkedDirectory again = walk(file);
    Require(again.stop == walked.stop && again.stopOffset == walked.stopOffset);
    Require(again.members.size() == walked.members.size());
    for (std::size_t i = 0; i < walked.members.size(); ++i)
        Require(again.members[i].name == walked.members[i].name &&
                again.members[i].size == walked.members[i].size &&
                again.members[i].crc == walked.members[i].crc);
    return 0;
}
