// The member directory of an ARC or PAK archive, read by walking its
// member headers from the start of the file to the end mark "1A 00".
//
// Member header (little-endian): 0 marker 1A; 1 method (0 end of archive);
// 2 name (13, NUL-padded); 15 packed size (4); 19 DOS date (2); 21 DOS time
// (2); 23 CRC-16 of the data (2); 25 original size (4). Method 1 (stored,
// the old short form) has no original size: its header is 25 bytes and
// the packed size is the size. The member's data follows the header.
// Methods 20-39 (information and control items of ARC 6 and later) are no
// members and are passed over by their size.
//
// Other formats begin with 1A too: a method no ARC or PAK writes, or a
// name that is not printable, ends the walk as not an ARC header.
#pragma once

#include "viewers/header_walk.h"

class ByteSource;

WalkedDirectory WalkArcDirectory(ByteSource& source);

// "Stored", "Packed", "Squeezed", "Crunched", "Squashed", "Crushed",
// "Distilled", or "Unknown".
const char* ArcMethodName(unsigned method);
