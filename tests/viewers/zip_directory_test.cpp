// The ZIP header walk: its texts, its results on broken and hostile
// archives, and the members of real archives, streamed and ZIP64 ones too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "viewers/zip_builder.h"
#include "viewers/zip_directory.h"

namespace {

// The name is a fixed-width field, so the string takes its whole size and keeps the trailing
// blanks. Expected names are therefore written out to 12 characters: README.TXT is compared as
// "README.TXT  ".
std::string Name(const ZipEntry& e) {
    return std::string(e.name, sizeof e.name);
}

// Both passes over the file; the count and result must agree.
int Walk(const std::string& file, long long& count, std::vector<ZipEntry>& entries) {
    // Returns the result of the counting pass. Callers hand in vectors that still hold an earlier
    // archive's members, so the size check below also requires ReadZipMembers to replace the old
    // contents and not append to them. Failed walks are held to the same rule: the members met
    // before the failure are both counted and listed.
    const int first = CountZipMembers(file, count);
    const int second = ReadZipMembers(file, entries);
    EXPECT_EQ(first, second) << file;
    EXPECT_EQ(static_cast<long long>(entries.size()), count) << file;
    return first;
}

TEST(ZipTexts, DateTimeCrcAndMethod) {
    // A date packs the years since 1980 above bit 9, the month in bits 5 to 8 and the day in the
    // low five bits. The fields are printed as they stand, without a range check: 0xFFFF gives
    // month 15, day 31 and year 1980 + 127 = 2107.
    EXPECT_EQ(ZipDateText(13 * 512 + 1 * 32 + 1), "01-01-1993");
    EXPECT_EQ(ZipDateText(0), "00-00-1980");
    EXPECT_EQ(ZipDateText(0xFFFF), "15-31-2107");
    // Seconds are stored halved, so 29 in the low five bits prints as 58.
    EXPECT_EQ(ZipTimeText(23 * 2048 + 59 * 32 + 29), "23:59:58");
    EXPECT_EQ(ZipTimeText(0), "00:00:00");
    // The hex digits are not padded to eight places. The six digits of A1B2C3 get a single 0 in
    // front, zero becomes "00", and a value of eight digits stays as it is.
    EXPECT_EQ(ZipCrcText(0xA1B2C3), "0A1B2C3");
    EXPECT_EQ(ZipCrcText(0x1234ABCD), "1234ABCD");
    EXPECT_EQ(ZipCrcText(0), "00");
    // The index is the method number. Methods 2 to 5 share one name, and from 7 up the text is
    // "Unknown!", which includes 8, the deflate method of ordinary archives.
    const char* names[] = {"None",    "Shrunk",   "Reduced",  "Reduced", "Reduced",
                           "Reduced", "Imploded", "Unknown!", "Unknown!"};
    for (uint16_t m = 0; m <= 8; ++m)
        EXPECT_EQ(ZipMethodName(m), names[m]) << m;
    EXPECT_EQ(ZipMethodName(0xFFFF), "Unknown!");
}

TEST(HostileZip, ResultsOfBrokenAndHostileArchives) {
    ScratchDir dir;
    // The default member takes 40 bytes: a 30-byte header, five of name and five of data. Cutting
    // a second copy to 20 bytes, as one case does, ends the file inside its header.
    const std::string member = LocalMember({});
    // Builds a default member with a few fields changed, so that each case shows only what is odd
    // about it.
    auto with = [](auto change) {
        ZipMember m;
        change(m);
        return LocalMember(m);
    };
    // The count is the number of members whose header was read before the walk ended, so a member
    // whose data runs past the end still counts. A directory signature straight after a member is
    // enough for ZipWalkOk, even with the rest of that record cut off.
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        long long count;
    } cases[] = {
        {"empty file", "", ZipWalkReadError, 0},
        {"only an end record", EndRecord(0, 0, 0), ZipWalkNotZip, 0},
        {"text", std::string(100, 'x'), ZipWalkNotZip, 0},
        {"a member header cut short", "PK\x03\x04", ZipWalkReadError, 0},
        {"directory first", "PK\x01\x02" + std::string(60, '\0'), ZipWalkOk, 0},
        {"one member", member + "PK\x01\x02" + std::string(60, '\0'), ZipWalkOk, 1},
        {"directory cut short", member + member + "PK\x01\x02", ZipWalkOk, 2},
        {"garbage after a member", member + std::string(40, 'g'), ZipWalkBadHeader, 1},
        {"truncated second header", member + member.substr(0, 20), ZipWalkReadError, 1},
        {"data past the end", with([](ZipMember& m) { m.compressedSize = 1000; }), ZipWalkReadError,
         1},
        // Lengths and sizes that, taken as signed, point back at the same
        // header or before it, and so would loop for ever.
        {"name length -30", with([](ZipMember& m) {
                                // 0xFFE2 is -30 as a signed 16-bit number, and with no data the
                                // step to the next header would be 30 - 30 = 0. Taken unsigned it
                                // is 30 + 65506 = 65536, far past this 75-byte file, hence the
                                // read error. The next case does the same in 32 bits: 30 + 5 - 35
                                // = 0.
                                m.nameLength = 0xFFE2;
                                m.data = "";
                            }) + member,
         ZipWalkReadError, 1},
        {"compressed size -35", with([](ZipMember& m) { m.compressedSize = 0xFFFFFFDD; }) + member,
         ZipWalkReadError, 1},
        {"extra length -32768", with([](ZipMember& m) { m.extra = std::string(0x8000, 'e'); }),
         ZipWalkReadError, 1},
    };
    for (const Case& c : cases) {
        dir.Write("T.ZIP", c.bytes);
        // Starting from -1 shows that the walk sets the count itself, also when it fails.
        long long count = -1;
        std::vector<ZipEntry> entries;
        EXPECT_EQ(Walk("T.ZIP", count, entries), c.result) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
    // A file that can't be opened must still set the count, here from -1 to 0.
    long long count = -1;
    EXPECT_EQ(CountZipMembers("NONE.ZIP", count), ZipWalkNoOpen);
    EXPECT_EQ(count, 0);
}

TEST(ZipWalk, ListsEveryFieldOfEachMember) {
    ScratchDir dir;
    ZipMember a, b;
    a.name = "README.TXT";
    a.method = 8;
    a.time = 23 * 2048 + 59 * 32 + 29;
    a.crc = 0xA1B2C3;
    a.size = 0x80000001; // above 2 GiB: shown unsigned
    b.name = "SRC/LONG-NAME.C";
    b.method = 6;
    b.crc = 0x1234ABCD;
    b.data = std::string(5000, 'd');
    const std::string first = LocalMember(a), second = LocalMember(b);
    dir.Write("T.ZIP", first + second + CentralEntry(a, 0, a.crc, 5) + EndRecord(1, 0, 0));
    long long count = 0;
    std::vector<ZipEntry> e;
    ASSERT_EQ(Walk("T.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(Name(e[0]), "README.TXT  ");
    EXPECT_EQ(e[0].size, 0x80000001LL);
    EXPECT_EQ(std::string(e[0].time, 8), "23:59:58");
    EXPECT_EQ(std::string(e[0].date, 10), "01-01-1993");
    EXPECT_EQ(e[0].crc, 0xA1B2C3u);
    EXPECT_EQ(e[0].method, 8);
    EXPECT_EQ(Name(e[1]), "SRC/LONG-NAM");
    EXPECT_EQ(e[1].size, 5000);
    EXPECT_EQ(e[1].method, 6);
    EXPECT_EQ(e[0].wholeName, ""); // the cut name is the whole one
    EXPECT_EQ(e[1].wholeName, "SRC/LONG-NAME.C");
}

// Whole names are kept up to 255 bytes each and 8 MiB in all; the
// members after that keep only the cut name.
TEST(ZipWalk, WholeNamesAreKeptWithinBounds) {
    ScratchDir dir;
    const std::string longName(300, 'N');
    const std::size_t kept = WholeNamesKept / WholeNameLimit;
    std::string bytes;
    for (std::size_t i = 0; i < kept + 2; ++i) {
        ZipMember m;
        m.name = longName;
        bytes += LocalMember(m);
    }
    dir.Write("MANY.ZIP", bytes + "PK\x01\x02");
    std::vector<ZipEntry> e;
    ASSERT_EQ(ReadZipMembers("MANY.ZIP", e), ZipWalkOk);
    ASSERT_EQ(e.size(), kept + 2);
    EXPECT_EQ(e[0].wholeName, longName.substr(0, WholeNameLimit));
    EXPECT_EQ(e[kept - 1].wholeName.size(), WholeNameLimit);
    EXPECT_EQ(e[kept].wholeName, "");
    EXPECT_EQ(Name(e[kept]), std::string(12, 'N'));
}

// A member whose local header leaves its sizes to a data descriptor is
// walked by the central directory; without one the walk stops as before.
TEST(ZipWalk, StreamedMembersTakeTheirSizesFromTheCentralDirectory) {
    ScratchDir dir;
    ZipMember a, b;
    // Bit 3 of the flags says that the CRC and sizes follow the data in a descriptor, so the zeros
    // set below are placeholders and not an empty member.
    a.flags = b.flags = 8;
    a.compressedSize = a.size = b.compressedSize = b.size = 0;
    a.crc = b.crc = 0;
    a.data = "first member";
    b.name = "B.TXT";
    b.data = "second";
    const std::string descriptor = "PK\x07\x08" + Le(0x11111111, 4) + Le(12, 4) + Le(12, 4);
    const std::string localA = LocalMember(a) + descriptor;
    const std::string localB =
        LocalMember(b) + "PK\x07\x08" + Le(0x22222222, 4) + Le(6, 4) + Le(6, 4);
    // The second record's offset is the length of everything before it: 30 + 5 + 12 + 16 for the
    // descriptor = 63.
    const std::string central =
        CentralEntry(a, 0, 0x11111111, 12) + CentralEntry(b, localA.size(), 0x22222222, 6);
    const std::string archive = localA + localB;
    dir.Write("S.ZIP", archive + central +
                           EndRecord(2, static_cast<uint32_t>(central.size()),
                                     static_cast<uint32_t>(archive.size())));
    long long count = 0;
    std::vector<ZipEntry> e;
    ASSERT_EQ(Walk("S.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(e[0].crc, 0x11111111u);
    EXPECT_EQ(e[0].size, 12);
    EXPECT_EQ(Name(e[1]), "B.TXT       ");
    EXPECT_EQ(e[1].crc, 0x22222222u);

    // With the directory gone, the zero size in the first header leads the walk to offset 35, into
    // the text "first member", where no signature stands. The first member has been counted by
    // then. Passing the old two-entry vector also checks that it is cut back to one.
    dir.Write("S.ZIP", archive);
    EXPECT_EQ(Walk("S.ZIP", count, e), ZipWalkBadHeader);
    EXPECT_EQ(count, 1);
}

TEST(ZipWalk, Zip64MemberTakesItsSizesFromItsExtraField) {
    ScratchDir dir;
    ZipMember big, next;
    // All ones in a 32-bit size field mean that the real value is in the ZIP64 extra field.
    big.compressedSize = big.size = 0xFFFFFFFF;
    big.data = "0123456789";
    // An unrelated five-byte field comes first, so the reader has to step over it by its length to
    // reach field 1. That one holds the uncompressed size, too large for 32 bits, and then the
    // compressed size of 10, which must be used to find the next member at 30 + 5 + 25 + 10 = 70.
    big.extra =
        Le(0x5455, 2) + Le(1, 2) + "x" + Le(1, 2) + Le(16, 2) + Le(0x123456789, 8) + Le(10, 8);
    next.name = "NEXT.TXT";
    dir.Write("B.ZIP", LocalMember(big) + LocalMember(next) + "PK\x01\x02");
    long long count = 0;
    std::vector<ZipEntry> e;
    ASSERT_EQ(Walk("B.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(e[0].size, 0x123456789LL);
    EXPECT_EQ(Name(e[1]), "NEXT.TXT    ");
}

// A streamed ZIP64 member whose central record carries both sizes as
// 0xFFFFFFFF: its ZIP64 field holds the uncompressed size first, then the
// compressed one.
TEST(ZipWalk, Zip64CentralRecordGivesTheUncompressedSizeFirst) {
    ScratchDir dir;
    ZipMember big, next;
    big.flags = 8;
    big.method = 8;
    big.compressedSize = big.size = 0;
    big.crc = 0;
    big.data = "0123456789"; // 10 bytes as stored, 1,000 unpacked
    next.name = "NEXT.TXT";
    const std::string local =
        LocalMember(big) + "PK\x07\x08" + Le(0xC0FFEE, 4) + Le(10, 8) + Le(1000, 8);
    const std::string extra = Le(1, 2) + Le(16, 2) + Le(1000, 8) + Le(10, 8);
    const std::string central =
        "PK\x01\x02" + Le(45, 2) + Le(45, 2) + Le(big.flags, 2) + Le(big.method, 2) + Le(0, 2) +
        Le(big.date, 2) + Le(0xC0FFEE, 4) + Le(0xFFFFFFFF, 4) + Le(0xFFFFFFFF, 4) +
        Le(big.name.size(), 2) + Le(extra.size(), 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) +
        Le(0, 4) + big.name + extra + CentralEntry(next, local.size(), next.crc, next.data.size());
    const std::string members = local + LocalMember(next);
    dir.Write("B.ZIP", members + central +
                           EndRecord(2, static_cast<uint32_t>(central.size()),
                                     static_cast<uint32_t>(members.size())));
    long long count = 0;
    std::vector<ZipEntry> e;
    ASSERT_EQ(Walk("B.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(e[0].size, 1000);
    EXPECT_EQ(e[0].crc, 0xC0FFEEu);
    EXPECT_EQ(Name(e[1]), "NEXT.TXT    ");
}

// A streamed member: its sizes and CRC only in its data descriptor and in
// the central directory.
struct Streamed {
    // Kept beside the bytes so that a test can build the matching directory record from the same
    // name and data.
    ZipMember member;
    std::string local; // header, data and descriptor
};

Streamed StreamedMember(const std::string& name, const std::string& data) {
    Streamed s;
    s.member.name = name;
    s.member.data = data;
    s.member.flags = 8;
    s.member.crc = 0;
    s.member.compressedSize = s.member.size = 0;
    // The CRC is a made-up value that depends on the data's length, not a real checksum; the tests
    // look only at which value is reported.
    s.local = LocalMember(s.member) + "PK\x07\x08" + Le(0xC0DE0000u + data.size(), 4) +
              Le(data.size(), 4) + Le(data.size(), 4);
    return s;
}

// An end record claiming 2^60 members in a sparse 2 TiB file: nothing is
// sized from the count, and the walk ends with a result.
TEST(HostileZip, Zip64EndClaimingAHugeCountInASparseFile) {
    ScratchDir dir;
    const Streamed m = StreamedMember("A.TXT", "data");
    const uint64_t length = 2ULL << 40;
    // The record is 56 bytes long, and its own size field leaves out the first 12, hence 44. It
    // places the directory at offset 4096, inside the hole, where the file reads as zeros.
    const std::string zip64End = "PK\x06\x06" + Le(44, 8) + Le(45, 2) + Le(45, 2) + Le(0, 4) +
                                 Le(0, 4) + Le(1ULL << 60, 8) + Le(1ULL << 60, 8) +
                                 Le(length / 2, 8) + Le(4096, 8);
    // The tail must end exactly at the end of the file: the 56-byte record, its 20-byte locator
    // and the 22-byte end record. The locator stores this same offset.
    const uint64_t zip64At = length - 22 - 20 - zip64End.size();
    const std::string tail = zip64End + "PK\x06\x07" + Le(0, 4) + Le(zip64At, 8) + Le(1, 4) +
                             "PK\x05\x06" + Le(0, 4) + Le(0xFFFF, 2) + Le(0xFFFF, 2) +
                             Le(0xFFFFFFFF, 4) + Le(0xFFFFFFFF, 4) + Le(0, 2);
    dir.Write("H.ZIP", m.local);
    std::filesystem::resize_file(dir.Host("H.ZIP"), length);
    {
        // Opening for both reading and writing keeps the member already in the file. The inner
        // block closes the stream, so the tail is written out before the walk opens the file.
        std::fstream f(dir.Host("H.ZIP"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(zip64At));
        f.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    }
    long long count = -1;
    std::vector<ZipEntry> entries;
    EXPECT_EQ(Walk("H.ZIP", count, entries), ZipWalkBadHeader);
    EXPECT_EQ(count, 1);
}

// 70,002 streamed members and a plain end record whose count wrapped to
// 4,466: every member is listed, with the sizes and CRC of its record.
TEST(ZipWalk, AWrappedMemberCountListsEveryMember) {
    ScratchDir dir;
    const int members = 70002;
    std::string local, central;
    for (int i = 0; i < members; ++i) {
        const Streamed m = StreamedMember("M" + std::to_string(i), std::string(i % 3, 'x'));
        // The directory record must be added before the member's bytes, while the length of local
        // is still that member's offset. Sizes run 0, 1, 2 in turn, so a record matched to a
        // neighbouring member would show a wrong size and CRC.
        central += CentralEntry(m.member, local.size(), 0xC0DE0000u + i % 3, i % 3);
        local += m.local;
    }
    dir.Write("W.ZIP", local + central +
                           EndRecord(members % 65536, static_cast<uint32_t>(central.size()),
                                     static_cast<uint32_t>(local.size())));
    long long count = 0;
    std::vector<ZipEntry> e;
    ASSERT_EQ(Walk("W.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, members);
    EXPECT_EQ(Name(e[members - 1]), "M70001      ");
    EXPECT_EQ(e[members - 1].size, 70001 % 3);
    EXPECT_EQ(e[members - 1].crc, 0xC0DE0000u + 70001 % 3);
}

// Directory records that name a wrong offset, or whose first entry has a
// comment of 32 KiB or more: each streamed member is still listed, with its
// own sizes.
TEST(ZipWalk, StreamedMembersSurviveOddDirectoryRecords) {
    ScratchDir dir;
    const Streamed a = StreamedMember("A.TXT", "first member");
    const Streamed b = StreamedMember("B.TXT", "second");
    const Streamed c = StreamedMember("C.TXT", "third one");
    const std::string local = a.local + b.local + c.local;
    // A takes 30 + 5 + 12 + 16 = 63 bytes and B 57, so B starts at 63 and C at 120.
    const uint64_t atB = a.local.size(), atC = atB + b.local.size();
    struct Case {
        const char* what;
        std::string central;
    } cases[] = {
        {"B's record names A's offset", CentralEntry(a.member, 0, 0xA, 12) +
                                            CentralEntry(b.member, 0, 0xB, 6) +
                                            CentralEntry(c.member, atC, 0xC, 9)},
        {"a 40,000-byte comment on the first record",
         CentralEntry(a.member, 0, 0xA, 12, std::string(40000, 'c')) +
             CentralEntry(b.member, atB, 0xB, 6) + CentralEntry(c.member, atC, 0xC, 9)},
    };
    // The directory's CRCs differ from those in the descriptors, so 0xB for the second member
    // shows that its values came from its own directory record, even where that record names A's
    // offset.
    for (const Case& k : cases) {
        dir.Write("O.ZIP", local + k.central +
                               EndRecord(3, static_cast<uint32_t>(k.central.size()),
                                         static_cast<uint32_t>(local.size())));
        long long count = 0;
        std::vector<ZipEntry> e;
        ASSERT_EQ(Walk("O.ZIP", count, e), ZipWalkOk) << k.what;
        ASSERT_EQ(count, 3) << k.what;
        EXPECT_EQ(Name(e[1]), "B.TXT       ") << k.what;
        EXPECT_EQ(e[1].size, 6) << k.what;
        EXPECT_EQ(e[1].crc, 0xBu) << k.what;
        EXPECT_EQ(e[2].size, 9) << k.what;
        EXPECT_EQ(e[2].crc, 0xCu) << k.what;
    }
}

// Archives made by zip: written to a file, to a pipe (data descriptors),
// from standard input to a pipe (ZIP64 descriptors) and with ZIP64 forced to
// a pipe (a directory offset of 0xFFFFFFFF and no ZIP64 end record): the
// same members.
TEST(ZipWalk, ArchivesMadeByZipAreListedWhole) {
    ScratchDir dir;
    std::string big;
    // One long text, one short and one empty file, so the walk meets a large member and one
    // without data.
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(i) + "\r\n";
    dir.Write("a.txt", "hello\r\n");
    dir.Write("b.txt", big);
    dir.Write("c.txt", "");
    const std::string cd = "cd '" + dir.Path() + "' && ";
    ASSERT_EQ(std::system((cd + "zip -q plain.zip a.txt b.txt c.txt").c_str()), 0);
    // Passing the output through cat gives zip a pipe, where it can't go back to fill in the local
    // header. The shell's status is then that of cat, so an archive zip failed to make shows up
    // only in the walks below.
    ASSERT_EQ(std::system((cd + "zip -q - a.txt b.txt c.txt | cat > piped.zip").c_str()), 0);
    ASSERT_EQ(std::system((cd + "cat b.txt | zip -q - - | cat > stdin.zip").c_str()), 0);
    ASSERT_EQ(std::system((cd + "zip -q -fz - a.txt b.txt c.txt | cat > fz.zip").c_str()), 0);
    ASSERT_EQ(std::system((cd + "zip -q -fz -fd - a.txt b.txt c.txt | cat > fzfd.zip").c_str()), 0);

    long long count = 0;
    std::vector<ZipEntry> plain, piped, stdinZip;
    ASSERT_EQ(Walk("PLAIN.ZIP", count, plain), ZipWalkOk);
    ASSERT_EQ(count, 3);
    for (const char* name : {"PIPED.ZIP", "FZ.ZIP", "FZFD.ZIP"}) {
        ASSERT_EQ(Walk(name, count, piped), ZipWalkOk) << name;
        ASSERT_EQ(count, 3) << name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Name(piped[i]), Name(plain[i])) << name;
            EXPECT_EQ(piped[i].size, plain[i].size) << name << i;
            EXPECT_EQ(piped[i].crc, plain[i].crc) << name << i;
        }
    }
    // Ties the plain archive to the known length of the text; the comparisons above only show that
    // the archives agree with each other.
    EXPECT_EQ(plain[1].size, static_cast<int64_t>(big.size()));
    ASSERT_EQ(Walk("STDIN.ZIP", count, stdinZip), ZipWalkOk);
    ASSERT_EQ(count, 1);
    // Input from a pipe has no file name to store, so only the size and CRC are compared with
    // those of b.txt.
    EXPECT_EQ(stdinZip[0].size, plain[1].size);
    EXPECT_EQ(stdinZip[0].crc, plain[1].crc);
}

// A ZIP behind a program stub, its offsets corrected by zip -A or left as
// they were, is walked as the plain archive: same members, CRCs, methods.
TEST(ZipWalk, SelfExtractorsAreListedAsTheirArchive) {
    ScratchDir dir;
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(i) + "\r\n";
    dir.Write("a.txt", "hello\r\n");
    dir.Write("b.txt", big);
    dir.Write("stub.bin", "MZ" + std::string(5000, '\x90') + "PK\x05\x06 not the end");
    const std::string cd = "cd '" + dir.Path() + "' && ";
    ASSERT_EQ(std::system(
                  (cd + "zip -q plain.zip a.txt b.txt && cat stub.bin plain.zip > "
                        "asis.exe && cp asis.exe fixed.exe && zip -qA fixed.exe && "
                        "zip -q - a.txt b.txt > piped.zip && cat stub.bin piped.zip > streamed.exe")
                      .c_str()),
              0);
    long long count = 0;
    std::vector<ZipEntry> plain, piped, sfx;
    ASSERT_EQ(Walk("PLAIN.ZIP", count, plain), ZipWalkOk);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(Walk("PIPED.ZIP", count, piped), ZipWalkOk);
    // A streamed archive cannot store a member that did not shrink: its
    // methods are its own.
    for (const char* name : {"ASIS.EXE", "FIXED.EXE", "STREAMED.EXE"}) {
        SCOPED_TRACE(name);
        const std::vector<ZipEntry>& made = name[0] == 'S' ? piped : plain;
        EXPECT_TRUE(IsZipAfterProgram(name));
        ASSERT_EQ(Walk(name, count, sfx), ZipWalkOk);
        ASSERT_EQ(count, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Name(sfx[i]), Name(plain[i]));
            EXPECT_EQ(sfx[i].size, plain[i].size);
            EXPECT_EQ(sfx[i].crc, plain[i].crc);
            EXPECT_EQ(sfx[i].method, made[i].method);
        }
    }
    EXPECT_EQ(plain[1].method, 8);
    // A program with no archive behind it, and an archive no program is before.
    EXPECT_FALSE(IsZipAfterProgram("STUB.BIN"));
    EXPECT_FALSE(IsZipAfterProgram("PLAIN.ZIP"));
    EXPECT_FALSE(IsZipAfterProgram("NONE.EXE"));
}

// Traditional and AES encryption mark the member; an AES member gives its
// own method from its extra field, not the 99 that stands in its header.
TEST(ZipWalk, EncryptedMembersAreMarked) {
    ScratchDir dir;
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(i) + "\r\n";
    dir.Write("a.txt", "hello\r\n");
    dir.Write("b.txt", big);
    const std::string cd = "cd '" + dir.Path() + "' && ";
    ASSERT_EQ(std::system((cd + "zip -q -P secret zc.zip b.txt && zip -q zc.zip a.txt && "
                                "7z a -bd -bso0 -tzip -psecret -mem=AES256 aes.zip b.txt")
                              .c_str()),
              0);
    long long count = 0;
    std::vector<ZipEntry> e;
    ASSERT_EQ(Walk("ZC.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(e[0].encrypted);
    EXPECT_EQ(e[0].method, 8);
    EXPECT_FALSE(e[1].encrypted);
    ASSERT_EQ(Walk("AES.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(e[0].encrypted);
    EXPECT_EQ(e[0].method, 8);
    EXPECT_EQ(e[0].size, static_cast<int64_t>(big.size()));
}

// A name with the UTF-8 flag is shown in CP437 ("?" where it has no such
// character), converted before the cut at 12, so no character is split.
TEST(ZipWalk, Utf8NamesInCp437) {
    ScratchDir dir;
    dir.Write("\xC3\xA9t\xC3\xA9\xE2\x95\x90\xE2\x82\xAC\xC3\xB1\xC3\xBC\xC3\xBC\xC3\xBC.txt", "u");
    dir.Write("plain.txt", "p");
    ASSERT_EQ(
        std::system(
            ("cd '" + dir.Path() + "' && 7z a -bd -bso0 -tzip u.zip *.txt >/dev/null").c_str()),
        0);
    long long count = 0;
    std::vector<ZipEntry> e;
    ASSERT_EQ(Walk("U.ZIP", count, e), ZipWalkOk);
    ASSERT_EQ(count, 2);
    std::vector<std::string> names = {Name(e[0]), Name(e[1])};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names[0], "plain.txt   ");
    EXPECT_EQ(names[1], "\x82t\x82\xCD?\xA4\x81\x81\x81.tx");
}

} // namespace
