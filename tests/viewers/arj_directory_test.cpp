// The ARJ header walk against archives made by Debian's arj, listed by
// `arj v` and `lsar -j`, and against damaged and hostile archives.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/scratch_dir.h"
#include "viewers/arj_directory.h"
#include "viewers/era_archive_tools.h"

namespace {

WalkedDirectory WalkArj(const std::string& bytes) {
    return WalkBytes(bytes, WalkArjDirectory);
}

// A member as `arj v` lists it: name, original and compressed size, and
// the time as "YY-MM-DD HH:MM:SS".
struct ArjListed {
    std::string name;
    uint64_t size, packed;
    std::string stamp;
};

// Pairs two lines for each member: a number of three or more digits with ")" and the name, then a
// line with the sizes and the time. Lines that fit neither place, such as titles and totals, are
// passed over.
std::vector<ArjListed> ParseArjV(const std::string& text) {
    std::vector<ArjListed> listed;
    std::istringstream in(text);
    static const std::regex nameLine(R"(^\d{3,}\) (.*)$)");
    static const std::regex detail(R"(^ *\d+ +\S+ +(\d+) +(\d+) +[\d.]+ +(\S+ \S+))");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, m, nameLine)) continue;
        // The name is copied out of m here, before the search in the next line overwrites m.
        ArjListed a{m[1], 0, 0, ""};
        std::string next;
        if (std::getline(in, next) && std::regex_search(next, m, detail)) {
            a.size = std::stoull(m[1]);
            a.packed = std::stoull(m[2]);
            a.stamp = m[3];
        }
        listed.push_back(a);
    }
    return listed;
}

// A time text with its seconds put down to the even second a DOS time holds.
std::string EvenSeconds(std::string stamp) {
    // Changing the last digit is enough, because the tens of seconds are even anyway: "59" becomes
    // "58" and "40" stays. The text must end in that digit.
    const std::size_t s = stamp.size() - 1;
    stamp[s] = static_cast<char>('0' + (stamp[s] - '0') / 2 * 2);
    return stamp;
}

void ExpectMatchesLsar(const WalkedDirectory& walk, const std::string& json) {
    const std::vector<LsarMember> listed = ParseLsar(json);
    // The loop below indexes both lists with one counter, so a differing count has to end the
    // comparison here.
    ASSERT_EQ(walk.members.size(), listed.size()) << json;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const WalkedMember& w = walk.members[i];
        // A copy, because operator[] on a map adds a missing key; a key that lsar leaves out then
        // reads as empty text, which counts as "not set" for the two flags below.
        LsarMember l = listed[i];
        SCOPED_TRACE(l["XADFileName"]);
        EXPECT_EQ(w.name, l["XADFileName"]);
        EXPECT_EQ(w.size, std::stoull(l["XADFileSize"].empty() ? "0" : l["XADFileSize"]));
        EXPECT_EQ(w.packedSize, std::stoull(l["XADCompressedSize"]));
        EXPECT_EQ(w.dataOffset, std::stoull(l["XADDataOffset"]));
        // Read as a signed 64-bit number and then cut to 32 bits, so a CRC listed as -1 and one
        // listed as 4294967295 compare alike.
        EXPECT_EQ(w.crc, static_cast<uint32_t>(std::stoll(l["ARJCRC32"])));
        EXPECT_EQ(w.method, ArjMethodName(std::stoul(l["ARJMethod"])));
        EXPECT_EQ(w.directory, l["XADIsDirectory"] == "1");
        EXPECT_EQ(w.encrypted, l["XADIsEncrypted"] == "1");
        // The first 19 characters are the date and time; whatever follows them is dropped.
        EXPECT_EQ(DosStampText(w.dosDate, w.dosTime),
                  EvenSeconds(l["XADLastModificationDate"].substr(0, 19)));
    }
}

void ExpectMatchesArjV(const WalkedDirectory& walk, const std::string& text) {
    const std::vector<ArjListed> listed = ParseArjV(text);
    ASSERT_EQ(walk.members.size(), listed.size()) << text;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const WalkedMember& w = walk.members[i];
        SCOPED_TRACE(listed[i].name);
        EXPECT_EQ(w.name, listed[i].name);
        EXPECT_EQ(w.size, listed[i].size);
        EXPECT_EQ(w.packedSize, listed[i].packed);
        // arj lists years with two digits, so "1993-01-01" is compared from its third character
        // on.
        EXPECT_EQ(DosStampText(w.dosDate, w.dosTime).substr(2), EvenSeconds(listed[i].stamp));
    }
}

// Rewrites the basic header of every block after the main header through
// change(index, basic) and puts its CRC right again; the sizes must stay.
template <typename Change> std::string RewriteHeaders(std::string bytes, Change change) {
    // Steps from block to block by the sizes stored in them, so bytes must be a well-formed
    // archive with its end mark, a block of size 0. Index -1 is the main header, which is not
    // passed to change; the first member is 0.
    std::size_t at = 0;
    for (int index = -1;; ++index) {
        const std::size_t size = Le16(reinterpret_cast<const unsigned char*>(&bytes[at + 2]));
        if (size == 0) break;
        std::string basic = bytes.substr(at + 4, size);
        // Read before change runs: the step to the next block must follow the data really there,
        // even when change writes a false packed size. The main header has no data after it.
        const uint32_t packed =
            index < 0 ? 0 : Le32(reinterpret_cast<const unsigned char*>(&basic[12]));
        if (index >= 0) change(index, basic);
        // Taken over the changed header, so the walker gets past its CRC check and meets the
        // altered field itself.
        const uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>(basic.data()), size);
        bytes.replace(at + 4, size, basic);
        for (int k = 0; k < 4; ++k)
            bytes[at + 4 + size + k] = static_cast<char>(crc >> (8 * k));
        // Id and size, basic header, CRC, the two-byte zero that ends the extended headers, then
        // the data: a 50-byte header with 100 packed bytes moves on by 160.
        at += 4 + size + 4 + 2 + packed; // no extended headers in these archives
    }
    return bytes;
}

// Low byte first, over four bytes that must already exist: 0x01020304 is written as 04 03 02 01.
void Put32(std::string& s, std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        s[at + k] = static_cast<char>(v >> (8 * k));
}

class ArjArchives : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [name, bytes] : SampleFiles())
            dir.Write(name, bytes);
        dir.Write("d1/d2/f.txt", "in a directory\n");
        dir.Write("d1/g.txt", "beside it\n");
    }
    // Each call gets a new archive name, since "arj a" adds to an archive that is already there.
    // The name returned is relative to the scratch directory.
    std::string Make(const std::string& options, const std::string& files) {
        const std::string name = "t" + std::to_string(made++) + ".arj";
        RunIn(dir.Path(), "arj a " + options + " " + name + " " + files);
        return name;
    }
    ScratchDir dir;
    int made = 0;
};

// Hostile input gets the short timeout of the Hostile suites.
class HostileArj : public ArjArchives {};

TEST_F(ArjArchives, MatchMemberForMemberWhatArjAndLsarList) {
    const std::string all = "a.txt b.bin words.txt runs.txt empty.txt";
    struct Case {
        const char* options;
        std::string files;
        // The d1 case expects three members from a tree of two files, so a directory has an entry
        // of its own there.
        std::size_t members;
    } cases[] = {
        {"-m0", all, 5}, {"-m1", all, 5},         {"-m2", all, 5},          {"-m3", all, 5},
        {"-m4", all, 5}, {"-r -a1 -m1", "d1", 3}, {"-m1 -gsecret", all, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Made once and walked twice: the walk turns Unix-host times into DOS fields by the zone
        // in force, so each listing needs a walk made under the same zone as the tool.
        const std::string name = Make(c.options, c.files);
        WalkedDirectory walk;
        {
            // lsar shows a Unix time in UTC whatever the zone.
            HeldTimeZone utc("UTC0");
            walk = WalkFile(name, WalkArjDirectory);
            EXPECT_EQ(walk.stop, WalkStop::None) << WalkStopName(walk.stop);
            EXPECT_EQ(walk.members.size(), c.members);
            ExpectMatchesLsar(walk, RunIn(dir.Path(), "lsar -j " + name));
        }
        {
            // arj shows local time: a Unix-host time must go through the zone.
            HeldTimeZone eastern("EST5EDT");
            walk = WalkFile(name, WalkArjDirectory);
            ExpectMatchesArjV(walk, RunIn(dir.Path(), "arj v " + name));
        }
    }
}

TEST_F(ArjArchives, NamesKeepTheirBytes) {
    // High bytes must come back unconverted. The single quotes around the name below keep the
    // shell from treating its characters specially.
    const std::string name = "\x80\x9A\xE1.TXT"; // Çüß in CP437
    dir.Write(name, "x");
    const WalkedDirectory walk = WalkFile(Make("-m0", "'" + name + "'"), WalkArjDirectory);
    ASSERT_EQ(walk.members.size(), 1u);
    EXPECT_EQ(walk.members[0].name, name);
}

TEST_F(ArjArchives, DosHostTimesAreTheStoredFieldsWhateverTheZone) {
    HeldTimeZone eastern("EST5EDT");
    const std::string dosStamp = "1993-01-01 23:59:58";
    // Date in the high half, time in the low half. The year is stored as 13 for 1980 + 13, and the
    // seconds as 29 for 58.
    const uint32_t stamp = (13u << 9 | 1u << 5 | 1u) << 16 | (23u << 11 | 59u << 5 | 29u);
    const std::string bytes =
        RewriteHeaders(dir.Read(Make("-m1", "a.txt words.txt")), [&](int, std::string& basic) {
            basic[3] = 0; // MS-DOS
            // Both members get the same stamp. If the walker sent it through the zone as it does
            // Unix times, the hours would no longer read 23.
            Put32(basic, 8, stamp);
        });
    dir.Write("dos.arj", bytes);
    const WalkedDirectory walk = WalkArj(bytes);
    ASSERT_EQ(walk.members.size(), 2u);
    for (const WalkedMember& m : walk.members)
        EXPECT_EQ(DosStampText(m.dosDate, m.dosTime), dosStamp);
    ExpectMatchesLsar(walk, RunIn(dir.Path(), "lsar -j dos.arj"));
}

TEST_F(ArjArchives, SelfExtractingArchiveIsFoundAfterItsProgram) {
    const std::string archive = dir.Read(Make("-m1", "a.txt words.txt b.bin"));
    const WalkedDirectory plain = WalkArj(archive);
    // A program stub holding a header id whose header does not check.
    std::string stub = "MZ" + std::string(20000, '\x90');
    // The explicit length keeps the zero byte, at which a plain literal would end. The header
    // claims 0x0028 = 40 bytes, but the filler after it does not hold their CRC.
    stub.replace(700, 8, std::string("\x60\xEA\x28\x00\x1E\x0B\x01\x02", 8));
    std::string copy = archive.substr(0, 120); // a copy whose main header does not check
    // Byte 12 lies inside the basic header, which begins at byte 4, so one changed bit spoils the
    // CRC while id and size still look right.
    copy[12] ^= 0x40;
    stub.replace(9000, copy.size(), copy);
    const WalkedDirectory sfx = WalkArj(stub + archive);
    EXPECT_EQ(sfx.stop, WalkStop::None) << WalkStopName(sfx.stop);
    // Both decoys overwrite filler of equal length, so the stub stays 20002 bytes and the archive
    // must be found exactly there, past the two false starts.
    EXPECT_EQ(sfx.archiveStart, stub.size());
    ASSERT_EQ(sfx.members.size(), plain.members.size());
    for (std::size_t i = 0; i < plain.members.size(); ++i) {
        // Data offsets are not compared, as they differ by the length of the stub.
        EXPECT_EQ(sfx.members[i].name, plain.members[i].name);
        EXPECT_EQ(sfx.members[i].crc, plain.members[i].crc);
    }
}

TEST_F(HostileArj, EveryTruncationKeepsWhatWasRead) {
    const std::string archive = dir.Read(Make("-m1", "a.txt words.txt runs.txt"));
    const WalkedDirectory whole = WalkArj(archive);
    ASSERT_EQ(whole.members.size(), 3u);
    // Tries every shorter length, from nothing to one byte less than the whole. Even the last
    // loses part of the end mark, so each walk must report a stop, and the members it did read
    // must be the first ones of the whole list, in order.
    for (std::size_t cut = 0; cut < archive.size(); ++cut) {
        const WalkedDirectory w = WalkArj(archive.substr(0, cut));
        ASSERT_NE(w.stop, WalkStop::None) << cut;
        ASSERT_LE(w.members.size(), whole.members.size()) << cut;
        for (std::size_t i = 0; i < w.members.size(); ++i)
            ASSERT_EQ(w.members[i].name, whole.members[i].name) << cut;
    }
}

TEST_F(HostileArj, DamageStopsTheWalkAfterTheMembersBefore) {
    const std::string archive = dir.Read(Make("-m1", "a.txt words.txt runs.txt"));
    // Offsets of the second member's block.
    const std::size_t mainSize = Le16(reinterpret_cast<const unsigned char*>(&archive[2]));
    // The main block is id and size, header, CRC and the empty extended header. The second
    // member's offset follows in the same way, plus the first member's packed size, which stands
    // 12 bytes into its basic header.
    const std::size_t first = 4 + mainSize + 4 + 2;
    const std::size_t firstSize = Le16(reinterpret_cast<const unsigned char*>(&archive[first + 2]));
    const std::size_t second =
        first + 4 + firstSize + 4 + 2 +
        Le32(reinterpret_cast<const unsigned char*>(&archive[first + 4 + 12]));
    // Overwrites bytes in a copy and leaves the CRC as it was; for damage to the CRC itself, to
    // the framing, or to a header whose CRC should then fail.
    auto at = [&](std::size_t offset, const std::string& with) {
        std::string s = archive;
        s.replace(offset, with.size(), with);
        return s;
    };
    // Changes only the second member's header and repairs its CRC, so the stop comes from the
    // field's own check and not from HeaderCrc.
    auto secondHeader = [&](auto change) {
        return RewriteHeaders(archive, [&](int index, std::string& basic) {
            if (index == 1) change(basic);
        });
    };
    struct Case {
        const char* what;
        std::string bytes;
        WalkStop stop;
        std::size_t members;
    } cases[] = {
        {"empty file", "", WalkStop::NotArchive, 0},
        {"a header id alone", "\x60\xEA", WalkStop::NotArchive, 0},
        {"text", std::string(5000, 'x'), WalkStop::NotArchive, 0},
        {"main header CRC broken", at(4 + mainSize, "XXXX"), WalkStop::NotArchive, 0},
        {"second header CRC broken", at(second + 20, "\x7F"), WalkStop::HeaderCrc, 1},
        {"second header id broken", at(second, "PK"), WalkStop::BadHeader, 1},
        {"basic header over 2600", at(second + 2, std::string("\x29\x0A", 2)), WalkStop::BadHeader,
         1},
        {"first-header size below the fixed part", secondHeader([](std::string& b) { b[0] = 10; }),
         WalkStop::BadHeader, 1},
        {"name and comment without an end", secondHeader([](std::string& b) {
             // Fills every zero from the end of the fixed part on, so neither text has an end
             // while the header keeps its length.
             for (std::size_t i = static_cast<unsigned char>(b[0]); i < b.size(); ++i)
                 if (b[i] == 0) b[i] = 'N';
         }),
         WalkStop::NameNoEnd, 1},
        {"packed size past the end",
         secondHeader([](std::string& b) { Put32(b, 12, 0xFFFFFFF0u); }), WalkStop::Truncated, 2},
        {"extended header past the end",
         at(second + 4 + Le16(reinterpret_cast<const unsigned char*>(&archive[second + 2])) + 4,
            std::string("\xFF\xFF", 2)),
         WalkStop::Truncated, 1},
        {"main header beyond the scan", std::string(ArjStubScanBytes, 'x') + archive,
         WalkStop::NotArchive, 0},
        {"a program full of header ids that claim 2600 bytes",
         [] {
             // Every 11 bytes another header claims 0x0A28 = 2600 bytes, the most allowed.
             // Checking a CRC for each would read about 236 bytes for every byte scanned, so this
             // case also tests the walk's speed against the suite's timeout.
             std::string s;
             while (s.size() < ArjStubScanBytes)
                 s += std::string("\x60\xEA\x28\x0A\x1E\x0B\x01\x02\x00\x00\x02", 11);
             return s;
         }(),
         WalkStop::NotArchive, 0},
    };
    for (const Case& c : cases) {
        const WalkedDirectory w = WalkArj(c.bytes);
        EXPECT_EQ(w.stop, c.stop) << c.what << ": " << WalkStopName(w.stop);
        EXPECT_EQ(w.members.size(), c.members) << c.what;
    }
}

} // namespace
