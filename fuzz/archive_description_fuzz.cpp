// Archives of any bytes through the description reader: it ends, reads
// nothing outside its buffers (the sanitizers), never keeps more than the
// limit, and the lines made of what it found keep the rules of a listing's
// extended lines (no control codes, no blank or padded lines, at most six).
// The same bytes are read again as a file of the current directory, the
// way the import reads them.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "editor/archive_description.h"
#include "fuzz_require.h"

namespace {

void CheckDescription(const ArchiveDescription& d) {
    Require(d.text.size() <= DescriptionLimit);
    Require(d.kind == DescriptionKind::Found || d.text.empty());
    Require(DescriptionNotice(d).empty() ==
            (d.kind != DescriptionKind::TooLarge && d.kind != DescriptionKind::Encrypted &&
             d.kind != DescriptionKind::Damaged && d.kind != DescriptionKind::NotRegular &&
             d.kind != DescriptionKind::DirectoryTooLarge));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ArchiveDescription d = ReadArchiveDescription(data, size);
    CheckDescription(d);
    if (FILE* f = std::fopen("FUZZ.ARC", "wb")) {
        const bool whole = std::fwrite(data, 1, size, f) == size;
        if (std::fclose(f) == 0 && whole) {
            ArchiveDescription onDisk = ReadUploadDescription("FUZZ.ARC");
            Require(onDisk.kind != DescriptionKind::Missing);
            CheckDescription(onDisk);
            Require(onDisk.kind == d.kind && onDisk.text == d.text);
        }
    }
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
