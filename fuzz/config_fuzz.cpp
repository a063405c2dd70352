// The configuration file, any bytes: start-up reads, checks and shows it,
// refusing a faulty one with its message, and never crashes or hangs.
#include "fuzz_board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzboard::Prepare();
    fuzzboard::WriteFile("TARN-MGR.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzboard::WriteFile("DIR01.FMS", "");
    // One Enter answers a fault's notice; then the run ends.
    fuzzboard::RunProgram("\x00");
    return 0;
}
