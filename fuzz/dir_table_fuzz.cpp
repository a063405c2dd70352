// Directory tables and listings of any bytes: the first byte counts the
// 30-byte directory records that follow, the rest is the listing file.
// Sorting keeps every record and orders the base names; a disk name finds
// only a line that carries it; a size written in place changes the eight
// bytes of its columns and nothing else of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/file_services.h"
#include "editor/import_dir.h"
#include "fms/fms_line.h"
#include "tools/date_size_tables.h"

namespace {

std::string ReadBack(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t count = std::min<size_t>(data[0] % 8, (size - 1) / DirRecordLength);
    std::vector<DirRecord> records(count);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(records[i].data(), data + 1 + i * DirRecordLength, DirRecordLength);
    const size_t used = 1 + count * DirRecordLength;
    TextLines t;
    t.data.assign(reinterpret_cast<const char*>(data) + used, size - used);
    SplitTextLines(t.data, 0, true, t.spans);
    ListingTable table;
    table.Build(t);

    SortDirectoryTable(records);
    for (size_t i = 1; i < records.size(); ++i)
        if (std::memcmp(records[i - 1].data(), records[i].data(), 8) > 0) std::abort();

    for (const DirRecord& r : records) {
        if (DirEntrySlot(r, MinDescLength).size() !=
            static_cast<size_t>(RecordWidth(MinDescLength)))
            std::abort();
        const DiskValues v = DiskValuesOf(r);
        if (v.date.size() != 8 || ValuesLine(v.name, v.size, v.date).size() != 31) std::abort();
        if (MarkedLine(v.name, v.size, v.date).size() != 33) std::abort();
        const int32_t index = table.Find(v.name);
        if (index < 0) continue;
        if (ListingMatchName(t.Line(static_cast<size_t>(index))) != v.name) std::abort();
        if (table.Line(index) != t.Line(static_cast<size_t>(index))) std::abort();
        const ListingRecord& rec = table.At(index);
        if (!SizeWriteProblem(rec, v.size).empty()) continue;
        std::ofstream("L.FMS", std::ios::binary | std::ios::trunc) << t.data;
        const int h = OpenFile("L.FMS");
        if (h <= 0) continue;
        const int error = WriteSizeInPlace(h, rec, v.size);
        CloseFile(h);
        if (error != 0) continue;
        std::string want = t.data;
        want.replace(static_cast<size_t>(rec.offset) + SizeCol - 1, SizeWidth,
                     FormatSize(std::stoll(v.size)));
        if (ReadBack("L.FMS") != want) std::abort();
    }
    return 0;
}
