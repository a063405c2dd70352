// ReadLine and CountLines over any bytes: ReadLine always moves on or ends
// with error 62, never returns more than its buffer width, and never gives
// more whole lines than CountLines counts.
#include "fuzz_board.h"

#include "console/file_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzboard::Prepare();
    const int width = 1 + data[0] % 120;
    const int countBuffer = 256 + data[1];
    fuzzboard::WriteFile("LINES.TXT", std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
    const long long counted = CountLines("LINES.TXT", countBuffer);
    if (counted < 0 || counted > static_cast<long long>(size)) std::abort();
    if (CountLines("LINES.TXT", 255) != -1 || LastError() != 83) std::abort();

    int handle = OpenFile("LINES.TXT");
    if (handle <= 0) std::abort();
    long long lines = 0, position = 0;
    for (size_t calls = 0;; ++calls) {
        if (calls > size + 2) std::abort(); // no progress: a hang
        std::string piece = ReadLine(handle, width);
        const int error = LastError();
        if (piece.size() > static_cast<size_t>(width)) std::abort();
        if (error == 62) {
            if (!piece.empty()) std::abort();
            break;
        }
        if (error != 0 && error != 83) std::abort();
        const long long now = FilePosition(handle);
        if (now <= position) std::abort();
        position = now;
        if (error == 0) ++lines;
    }
    CloseFile(handle);
    if (lines > counted) std::abort();
    return 0;
}
