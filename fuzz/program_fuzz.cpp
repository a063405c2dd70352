// The whole program on a fuzzed listing with fuzzed keys. Input: one byte
// choosing the configuration (sharing, expanded memory, backup, description
// length), two bytes giving the listing's length, the listing, then the
// keys (see fuzzboard::KeyOfByte).
#include "fuzz_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    fuzzboard::Prepare();
    const uint8_t cfg = data[0];
    const size_t listingSize = std::min<size_t>(size - 3, (size_t(data[1]) << 8) | data[2]);
    const char* bytes = reinterpret_cast<const char*>(data) + 3;
    fuzzboard::WriteFile("TARN-MGR.CFG", fuzzboard::ConfigText(cfg & 1, cfg & 2, cfg & 4, 42 + (cfg >> 3) % 5));
    fuzzboard::WriteFile("DIR01.FMS", std::string_view(bytes, listingSize));
    for (const char* stale : {"DIR01.BAK", "DIR01.$$$", "DIR02.FMS"}) ::unlink(stale);
    fuzzboard::RunProgram(std::string_view(bytes + listingSize, size - 3 - listingSize));
    return 0;
}
