// Listing lines of any bytes through the format check: every record is
// D + 38 characters ending in CR LF, keeps the kind of its line, and a
// second full check changes nothing (an extended line as wide as the whole
// text area aside, whose last character moves into the code area).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fms/fms_line.h"
#include "fuzz_require.h"
#include "tools/format_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int d = MinDescLength + data[0] % (MaxDescLength - MinDescLength + 1);
    const bool full = data[1] & 1;
    std::string line(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::string once;
    FormatLine(line, d, full, once);
    Require(once.size() == static_cast<size_t>(d + 38) && once.compare(d + 36, 2, "\r\n") == 0);
    std::string visible = once.substr(0, d + 36);
    Require(LineKind(visible) == LineKind(line));
    if (!full) return 0;
    std::string twice;
    FormatLine(visible, d, true, twice);
    bool wideExtended = LineKind(line) == FmsLineKind::Extended && once[d + 33] != ' ';
    Require(twice == once || wideExtended);
    return 0;
}
