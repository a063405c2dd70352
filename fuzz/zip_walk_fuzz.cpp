// Archives of any bytes through both passes of the ZIP header walk: the
// walk ends (libFuzzer's timeout catches a loop), reads nothing outside the
// file or its buffers (the sanitizers), and both passes agree on the result
// and the count, which can never exceed one member per 30 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "viewers/zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out("F.ZIP", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    long long count = -1;
    const int first = CountZipMembers("F.ZIP", count);
    std::vector<ZipEntry> entries;
    const int second = ReadZipMembers("F.ZIP", entries);
    if (first < ZipWalkOk || first > ZipWalkBadHeader || first == ZipWalkNoOpen) std::abort();
    if (first != second || count != static_cast<long long>(entries.size())) std::abort();
    if (count < 0 || static_cast<size_t>(count) > size / 30) std::abort();
    if ((first == ZipWalkBadHeader) !=
        (count > 0 && first != ZipWalkOk && first != ZipWalkReadError))
        std::abort();
    for (const ZipEntry& e : entries)
        if (ZipCrcText(e.crc).size() > 8 || ZipMethodName(e.method).empty()) std::abort();
    return 0;
}
