// Large listings for the benchmarks: entries F0000001.ZIP ... of the given
// description length, every tagEvery-th one tagged off-line (0: none).
#pragma once

#include "fms/fms_line.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

inline void MakeBenchListing(const std::string& name, int lines, int descLength, int tagEvery = 0) {
    std::ofstream out(name, std::ios::binary);
    std::string block;
    for (int k = 1; k <= lines; ++k) {
        char file[16];
        std::snprintf(file, sizeof file, "F%07d.ZIP", k);
        std::string size = std::to_string(k * 17 % 9999999);
        if (tagEvery > 0 && k % tagEvery == 0) {
            size.resize(std::min<size_t>(size.size(), 6)); // GCC 12 warns of "{" + substr + "}"
            size.insert(size.begin(), '{');
            size.push_back('}');
        }
        block += BuildEntryLine({file, size, "03-14-94",
                                 "Description of file number " + std::to_string(k), "ABC"},
                                descLength)
                     .substr(0, RecordWidth(descLength));
        if (block.size() > (1 << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block;
}
