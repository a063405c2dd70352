// The central directory at the end of a ZIP archive: where the sizes and
// CRC of members written by streaming tools (flag bit 3) and of ZIP64
// members stand when their local headers lack them.
//
// End record "PK" 5 6 (22 bytes and a comment of up to 65535): +10 entries
// (2), +12 directory size (4), +16 directory offset (4). ZIP64: the locator
// "PK" 6 7 just before it gives at +8 the offset of the ZIP64 end record
// "PK" 6 6, which holds +32 entries (8), +40 directory size (8), +48
// directory offset (8).
//
// The entry counts are not trusted: writers without ZIP64 let the 16-bit
// count wrap, and a hostile one may claim any number. The directory is read
// from its start until its records stop or its end is reached, and nothing
// is sized from a count. Where the directory offset cannot be right (it
// stands as 0xFFFFFFFF with no ZIP64 record, as zip -fz writes to a pipe,
// or it runs past the end record), the directory is taken to end where the
// end record starts.
// Directory entry "PK" 1 2 (46 bytes): +16 CRC-32, +20 compressed size,
// +24 uncompressed size, +28 name length, +30 extra length, +32 comment
// length, +42 local header offset; 0xFFFFFFFF fields stand in the ZIP64
// extra field (id 1) in the order uncompressed, compressed, offset.
#pragma once

#include <cstdint>
#include <vector>

class ZipReader;

struct ZipCentralRecord {
    uint64_t localOffset = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint64_t nameHash = 0; // ZipNameHash of the member's name
};

struct ZipCentralDirectory {
    uint64_t start = 0; // offset of the directory's first entry
    // Bytes before the archive proper (a self-extractor's program) that its
    // offsets leave out; already added to every record's local offset.
    uint64_t base = 0;
    std::vector<ZipCentralRecord> records; // by local header offset
    std::vector<std::size_t> byName;       // indices of records, by name hash
};

// Reads the directory; where the end record's offset does not lead to it
// but the bytes just before the end record hold it, the archive was put
// behind a program after it was made and every offset is corrected by the
// program's length. False when the archive has no end record or its
// directory cannot be read (records then holds what was read before).
bool ReadCentralDirectory(ZipReader& reader, ZipCentralDirectory& directory);

// The record of the member whose local header is at offset and whose name
// hashes to nameHash; failing that, the one record of that name anywhere
// (a directory may name a wrong offset), then any record at that offset;
// null when there is none.
const ZipCentralRecord* FindCentralRecord(const ZipCentralDirectory& directory, uint64_t offset,
                                          uint64_t nameHash);
// A hash of a member's name (FNV-1a, 64 bits).
uint64_t ZipNameHash(const unsigned char* name, std::size_t length);
// Where the member after the one at offset starts: the next local header
// the directory names, or the directory itself after the last member.
uint64_t NextLocalOffset(const ZipCentralDirectory& directory, uint64_t offset);

// Walks the fields of an extra field for id 1 (ZIP64): false when absent.
// Requires: extra holds length bytes.
bool FindZip64Field(const unsigned char* extra, std::size_t length, const unsigned char*& data,
                    std::size_t& dataLength);
