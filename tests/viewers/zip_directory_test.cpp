// The ZIP header walk: its texts, its results on broken and hostile
// archives, and the members of real archives, streamed and ZIP64 ones too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "viewers/zip_builder.h"
#include "viewers/zip_directory.h"

namespace {

std::string Name(const ZipEntry& e) {
    return std::string(e.name, sizeof e.name);
}

// Both passes over the file; the count and result must agree.
int Walk(const std::string& file, long long& count, std::vector<ZipEntry>& entries) {
    const int first = CountZipMembers(file, count);
    const int second = ReadZipMembers(file, entries);
    EXPECT_EQ(first, second) << file;
    EXPECT_EQ(static_cast<long long>(entries.size()), count) << file;
    return first;
}

TEST(ZipTexts, DateTimeCrcAndMethod) {
    EXPECT_EQ(ZipDateText(13 * 512 + 1 * 32 + 1), "01-01-1993");
    EXPECT_EQ(ZipDateText(0), "00-00-1980");
    EXPECT_EQ(ZipDateText(0xFFFF), "15-31-2107");
    EXPECT_EQ(ZipTimeText(23 * 2048 + 59 * 32 + 29), "23:59:58");
    EXPECT_EQ(ZipTimeText(0), "00:00:00");
    EXPECT_EQ(ZipCrcText(0xA1B2C3), "0A1B2C3");
    EXPECT_EQ(ZipCrcText(0x1234ABCD), "1234ABCD");
    EXPECT_EQ(ZipCrcText(0), "00");
    const char* names[] = {"None",    "Shrunk",   "Reduced",  "Reduced", "Reduced",
                           "Reduced", "Imploded", "Unknown!", "Unknown!"};
    for (uint16_t m = 0; m <= 8; ++m)
        EXPECT_EQ(ZipMethodName(m), names[m]) << m;
    EXPECT_EQ(ZipMethodName(0xFFFF), "Unknown!");
}

TEST(ZipWalk, ResultsOfBrokenAndHostileArchives) {
    ScratchDir dir;
    const std::string member = LocalMember({});
    auto with = [](auto change) {
        ZipMember m;
        change(m);
        return LocalMember(m);
    };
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
        long long count = -1;
        std::vector<ZipEntry> entries;
        EXPECT_EQ(Walk("T.ZIP", count, entries), c.result) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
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
}

// A member whose local header leaves its sizes to a data descriptor is
// walked by the central directory; without one the walk stops as before.
TEST(ZipWalk, StreamedMembersTakeTheirSizesFromTheCentralDirectory) {
    ScratchDir dir;
    ZipMember a, b;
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

    dir.Write("S.ZIP", archive);
    EXPECT_EQ(Walk("S.ZIP", count, e), ZipWalkBadHeader);
    EXPECT_EQ(count, 1);
}

TEST(ZipWalk, Zip64MemberTakesItsSizesFromItsExtraField) {
    ScratchDir dir;
    ZipMember big, next;
    big.compressedSize = big.size = 0xFFFFFFFF;
    big.data = "0123456789";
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

// Archives made by zip: written to a file, to a pipe (data descriptors) and
// from standard input to a pipe (ZIP64 descriptors): the same members.
TEST(ZipWalk, ArchivesMadeByZipAreListedWhole) {
    ScratchDir dir;
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(i) + "\r\n";
    dir.Write("a.txt", "hello\r\n");
    dir.Write("b.txt", big);
    dir.Write("c.txt", "");
    const std::string cd = "cd '" + dir.Path() + "' && ";
    ASSERT_EQ(std::system((cd + "zip -q plain.zip a.txt b.txt c.txt").c_str()), 0);
    ASSERT_EQ(std::system((cd + "zip -q - a.txt b.txt c.txt | cat > piped.zip").c_str()), 0);
    ASSERT_EQ(std::system((cd + "cat b.txt | zip -q - - | cat > stdin.zip").c_str()), 0);

    long long count = 0;
    std::vector<ZipEntry> plain, piped, stdinZip;
    ASSERT_EQ(Walk("PLAIN.ZIP", count, plain), ZipWalkOk);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(Walk("PIPED.ZIP", count, piped), ZipWalkOk);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Name(piped[i]), Name(plain[i]));
        EXPECT_EQ(piped[i].size, plain[i].size) << i;
        EXPECT_EQ(piped[i].crc, plain[i].crc) << i;
    }
    EXPECT_EQ(plain[1].size, static_cast<int64_t>(big.size()));
    ASSERT_EQ(Walk("STDIN.ZIP", count, stdinZip), ZipWalkOk);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(stdinZip[0].size, plain[1].size);
    EXPECT_EQ(stdinZip[0].crc, plain[1].crc);
}

} // namespace
