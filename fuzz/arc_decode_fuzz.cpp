// Member data of any bytes through the ARC decoders, for each method they
// decode and a claimed size taken from the input: the decoder ends, reads
// nothing outside its input (the sanitizers), and writes at most the
// claimed size, which must then be exactly what it gives when it says Ok.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "viewers/arc_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // The first five bytes choose the method, the claimed size and the CRC.
    static const unsigned methods[] = {2, 3, 4, 8, 9};
    const unsigned method = methods[data[0] % 5];
    const std::size_t claimed = (data[1] | data[2] << 8) % (ArcDecodeLimit + 2);
    const uint16_t crc = static_cast<uint16_t>(data[3] | data[4] << 8);
    std::string out;
    const ArcDecodeResult r = DecodeArcMember(method, data + 5, size - 5, claimed, crc, out);
    Require(out.size() <= claimed && out.size() <= ArcDecodeLimit);
    Require(r != ArcDecodeResult::Unsupported);
    Require((r == ArcDecodeResult::TooLarge) == (claimed > ArcDecodeLimit));
    if (r == ArcDecodeResult::Ok)
        Require(out.size() == claimed &&
                ArcCrc16(reinterpret_cast<const unsigned char*>(out.data()), out.size()) == crc);
    else
        Require(out.empty());
    return 0;
}
