// Import files of any bytes: split into lines in two pieces the result is
// the same as at once, and every entry line becomes a slot of exactly one
// record whose size and date columns are the line's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/import_lines.h"
#include "fms/fms_line.h"
#include "fms/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int D = MinDescLength + data[0] % (MaxDescLength - MinDescLength + 1);
    TextLines t;
    t.data.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

    SplitTextLines(t.data, 0, true, t.spans);
    std::vector<TextLineSpan> pieces;
    const size_t cut = t.data.size() / 2;
    size_t resume = SplitTextLines(std::string_view(t.data).substr(0, cut), 0, false, pieces);
    SplitTextLines(t.data, resume, true, pieces);
    if (pieces.size() != t.spans.size()) std::abort();
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (pieces[k].offset != t.spans[k].offset || pieces[k].length != t.spans[k].length)
            std::abort();
        if (t.spans[k].offset + t.spans[k].length > static_cast<int64_t>(t.data.size()))
            std::abort();
    }

    for (size_t k = 0; k < t.spans.size(); ++k) {
        std::string_view line = t.Line(k).substr(0, ImportLineWidth);
        if (ImportExtendedLine(line)) continue;
        std::string slot = ImportEntrySlot(line, D);
        if (slot.size() != static_cast<size_t>(RecordWidth(D))) std::abort();
        if (slot.compare(slot.size() - 2, 2, "\r\n") != 0) std::abort();
        if (FieldText(slot, SizeCol, SizeWidth) != FieldText(line, SizeCol, SizeWidth))
            std::abort();
        if (FieldText(slot, DateCol, DateWidth) != FieldText(line, DateCol, DateWidth))
            std::abort();
    }
    return 0;
}
