// Member data of any bytes through the ARJ decoders, for each method and a
// claimed size taken from the input: the decoder ends, reads nothing
// outside its input (the sanitizers), writes at most the claimed size, and
// when it says Ok gives exactly that many bytes of the claimed CRC-32.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_require.h"
#include "viewers/arj_decode.h"
#include "viewers/header_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    // The first seven bytes choose the method, the claimed size and the CRC.
    const unsigned method = data[0] % 5;
    const std::size_t claimed = (data[1] | data[2] << 8) % (ArjDecodeLimit + 2);
    const uint32_t crc = static_cast<uint32_t>(data[3] | data[4] << 8 | data[5] << 16) |
                         static_cast<uint32_t>(data[6]) << 24;
    std::string out;
    const ArjDecodeResult r = DecodeArjMember(method, data + 7, size - 7, claimed, crc, out);
    Require(out.size() <= claimed && out.size() <= ArjDecodeLimit);
    Require(r != ArjDecodeResult::Unsupported);
    Require((r == ArjDecodeResult::TooLarge) == (claimed > ArjDecodeLimit));
    if (r == ArjDecodeResult::Ok)
        Require(out.size() == claimed &&
                Crc32(reinterpret_cast<const unsigned char*>(out.data()), out.size()) == crc);
    else
        Require(out.empty());
    return 0;
}
