// Category files of any bytes: the reader keeps at most 100 records, each
// with its name and code field in their fixed columns; the valid codes and
// the download code list built from them stay within their limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/app_state.h"
#include "tools/category_file.h"
#include "tools/download_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream("FUZZ.CAT", std::ios::binary | std::ios::trunc) << bytes;
    ManagerConfig.CategoryFile = "FUZZ.CAT";

    std::vector<std::string> records;
    CategoryRead read;
    const int count = LoadCategoryRecords(records, read);
    if (count < 0 || count > MaxCategoryRecords || static_cast<size_t>(count) != records.size())
        std::abort();
    for (const std::string& r : records) {
        if (r.size() < CategoryDescCol - 1 || r[0] != ' ') std::abort();
        if (RecordCodeField(r).size() > CodeFieldWidth) std::abort();
    }

    const ValidCodes valid(records);
    if (!valid.Knows("***") || !valid.Knows("  .")) std::abort();
    for (size_t i = 0; i + 3 <= size && i < 64; ++i)
        (void)valid.Knows(bytes.substr(i, 3));

    for (const DownloadCode& c : BuildCodeList(records))
        if (c.code.size() != 3) std::abort();
    return 0;
}
