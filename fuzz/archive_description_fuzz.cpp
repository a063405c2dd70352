// Archives of any bytes through the description reader: it ends, reads
// nothing outside its buffers (the sanitizers), never keeps more than the
// limit, and the lines made of what it found keep the rules of a listing's
// extended lines (no control codes, no blank or padded lines, at most six).
#include <cstddef>
#include <cstdint>

#include "editor/archive_description.h"
#include "fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ArchiveDescription d = ReadArchiveDescription(data, size);
    Require(d.text.size() <= DescriptionLimit);
    Require(d.kind == DescriptionKind::Found || d.text.empty() || d.kind == DescriptionKind::TooLarge ||
            d.kind == DescriptionKind::Damaged || d.kind == DescriptionKind::Encrypted);
    Require(DescriptionNotice(d).empty() ==
            (d.kind != DescriptionKind::TooLarge && d.kind != DescriptionKind::Encrypted &&
             d.kind != DescriptionKind::Damaged));
    // The line rules, on the member and on the raw bytes alike.
    for (std::string_view text : {std::string_view(d.text),
                                  std::string_view(reinterpret_cast<const char*>(data), size)}) {
        auto lines = DescriptionLines(text, 6);
        Require(lines.size() <= 6);
        for (const std::string& l : lines) {
            Require(!l.empty() && l.front() != ' ' && l.back() != ' ');
            for (unsigned char c : l) Require(c >= 0x20 && c != 0x7F);
        }
    }
    return 0;
}
