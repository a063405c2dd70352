// The member directory of an ARJ archive, read by walking its headers.
//
// Each block (little-endian): 0 "60 EA"; 2 basic header size (2), counted
// from offset 4 to the comment's NUL, at most 2600, 0 at the end of the
// archive; 4 first-header size (1), from offset 4 to the end of the fixed
// part; 5 version, 6 minimum version, 7 host OS (2 = Unix), 8 flags (0x01
// garbled), 9 method, 10 file type (0 binary, 1 text, 2 main header, 3
// directory, 4 volume label), 12 time (4: DOS time and date, a Unix time
// from Unix hosts), 16 packed size, 20 original size, 24 CRC-32 of the
// data; at 4 + first-header size the name and then the comment, each
// NUL-terminated; then the CRC-32 of the basic header (4), then extended
// headers, each a size (2), its bytes and a CRC (4), until a size of 0.
// The member's data follows. The first block is the archive's main header.
//
// A self-extracting archive carries a program in front: the main header
// is the first "60 EA" in the first MiB whose header CRC checks.
#pragma once

#include <cstdint>

#include "viewers/header_walk.h"

class ByteSource;

// Walks the archive from its main header to its end header.
WalkedDirectory WalkArjDirectory(ByteSource& source);

// "Stored", "Method 1" ... "Method 4", or "Unknown".
const char* ArjMethodName(unsigned method);

// How far into the file a main header is looked for.
constexpr uint64_t ArjStubScanBytes = 1024 * 1024;
