// The member directory of a ZOO archive, read by following its chain of
// directory entries from the archive header.
//
// Archive header (little-endian): 0 text (20); 20 tag DC A7 C4 FD; 24
// offset of the first directory entry (4).
// Directory entry: 0 tag (4); 4 type (1 or 2); 5 method (0 stored, 1 LZW,
// 2 LZH); 6 offset of the next entry (4); 10 offset of the data (4); 14 DOS
// date (2); 16 DOS time (2); 18 CRC-16 (2); 20 original size (4); 24 packed
// size (4); 28 version, 29 minimum version; 30 deleted (1 = deleted); 31
// structure; 32 comment offset (4); 36 comment length (2); 38 short name
// (13, NUL-terminated). A type-2 entry goes on at 51 with the length of its
// variable part (2), a time-zone byte and the entry's CRC (2); the
// variable part at 56 holds the long-name length and the directory-name
// length (1 each, counting a closing NUL), the two names, then system id,
// attributes and version, each present only within the length.
// The entry whose next offset is 0 ends the chain and is no member;
// deleted entries stay in the chain and are left out.
#pragma once

#include "viewers/header_walk.h"

class ByteSource;

WalkedDirectory WalkZooDirectory(ByteSource& source);

// "Stored", "LZW", "LZH", or "Unknown".
const char* ZooMethodName(unsigned method);
