// Any bytes through the listing of archives other than ZIP: from memory and
// from a file through the file services. The listing ends (libFuzzer's
// timeout catches a loop), reads nothing outside its buffers (the
// sanitizers), gives one of its results, and the two ways agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "viewers/archive_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out("F.BIN", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const ArchiveKind kind = ArchiveKindOfBytes(data, size);
    if (ArchiveKindOf("F.BIN") != kind) std::abort();
    const ArchiveListing memory = ListArchiveBytes(data, size);
    const ArchiveListing file = ListArchive("F.BIN");
    for (const ArchiveListing* l : {&memory, &file})
        if (l->result < ArchiveListOk || l->result > ArchiveDirectoryTooLarge || l->members.Size() > l->count ||
            (l->result != ArchiveNotRecognised && l->result != ArchiveEncrypted && l->format.empty()))
            std::abort();
    if (memory.result != file.result || memory.members.Size() != file.members.Size() ||
        memory.count != file.count) std::abort();
    return 0;
}
