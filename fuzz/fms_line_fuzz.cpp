// Listing lines of any bytes: classification, field reads, dates, sizes and
// the off-line tag must never read outside the line, and tagging then
// untagging an entry gives back its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fms/fms_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int descLength = MinDescLength + data[0] % (MaxDescLength - MinDescLength + 1);
    std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);

    (void)LineKind(line);
    (void)EntryName(line);
    (void)EntrySizeField(line);
    (void)EntryDateField(line);
    (void)EntryDescription(line, descLength);
    (void)EntryCategory(line, descLength);
    (void)ExtendedText(line, descLength);
    (void)EntryDate(line);
    (void)DateIsLater(line, std::string_view(line).substr(line.size() / 2));
    (void)DateFieldBlank(line);
    (void)HasSecurityPrefix(line);
    (void)SecurityLevel(line, descLength);
    (void)NameFieldMarked(line);
    (void)PadLine(line);
    (void)WithLineEnd(line, descLength);

    std::string padded = PadLine(line);
    const int64_t size0 = ReadSize(padded);
    if (!IsTagged(padded) && size0 >= 0 && size0 <= 99999999) {
        std::string entry = padded;
        PutSize(entry, size0);
        TagLine(entry);
        if (!IsTagged(entry)) std::abort();
        UntagLine(entry);
        if (IsTagged(entry) || ReadSize(entry) != size0) std::abort();
    }
    return 0;
}
