// The terminal key decoder over any stream of characters and function-key
// codes: every key it gives is one character or a 0 byte and a scan code,
// and it never gives more keys than it was handed.
#include "platform/curses_keys.h"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<InputEvent> burst;
    for (size_t i = 0; i + 2 < size; i += 3)
        burst.push_back({(data[i] & 1) != 0, (data[i + 1] << 8 | data[i + 2]) - (data[i] & 2 ? 0 : 32768)});
    std::deque<KeyText> out;
    DecodeBurst(burst, out);
    if (out.size() > burst.size()) std::abort();
    for (const KeyText& k : out) {
        if (k.size() == 1) continue;
        if (k.size() != 2 || k[0] != '\0' || k[1] == '\0') std::abort();
    }
    return 0;
}
