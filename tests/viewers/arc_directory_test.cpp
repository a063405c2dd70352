// The ARC and PAK header walk against archives made by Debian's arc and
// listed by `arc v`, `nomarch -lv` and `lsar -j`, and against damaged and
// hostile archives.
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <sstream>

#include "platform/fault_seam.h"
#include "support/scratch_dir.h"
#include "viewers/arc_directory.h"
#include "viewers/era_archive_tools.h"

namespace {

// Walks bytes held in memory, so a test can splice or damage an archive without writing it to disk
// first.
WalkedDirectory WalkArc(const std::string& bytes) {
    return WalkBytes(bytes, WalkArcDirectory);
}

// One row of a tool's listing in a form common to nomarch and arc v, so ExpectSame can check
// either against the walk. An empty stamp means the date and time are not compared.
struct Listed {
    std::string name, method;
    uint64_t size = 0, packed = 0;
    uint32_t crc = 0;
    std::string stamp; // "YYYY-MM-DD HH:MM" where the tool shows it
};

// nomarch -lv: name, "N (Method)", packed size, size, date, time, CRC.
std::vector<Listed> ParseNomarch(const std::string& text) {
    std::vector<Listed> listed;
    std::istringstream in(text);
    // The pattern must match a whole line, so headings and totals drop out without notice; a
    // member row that failed to match would show up as a wrong count in ExpectSame. Packed size is
    // group 4 and original size group 5, the reverse of the order in Listed. Group 2, the method
    // number, is not used.
    static const std::regex row(
        R"(^(\S+) *\t(\d+) \((\w+)\)\t *(\d+) +(\d+) +(\S+ \S+) +([0-9A-F]{4})$)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, row))
            listed.push_back({m[1], m[3], std::stoull(m[5]), std::stoull(m[4]),
                              static_cast<uint32_t>(std::stoul(m[7], nullptr, 16)), m[6]});
    return listed;
}

// arc v: name, length, stowage, ratio, size now, date, time, crc.
std::vector<Listed> ParseArcV(const std::string& text) {
    std::vector<Listed> listed;
    std::istringstream in(text);
    // Here the original length comes before the packed one, unlike nomarch. The date and time fall
    // under the loose ".*" and are not captured, so the stamp stays empty. A stowage of "--" is
    // turned into "Stored" to agree with the walk's method names.
    static const std::regex row(R"(^(\S+) +(\d+) +(\S+) +(?:\d+%|---) +(\d+) +.*  ([0-9a-f]{4})$)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, row))
            listed.push_back({m[1], m[3] == "--" ? "Stored" : std::string(m[3]), std::stoull(m[2]),
                              std::stoull(m[4]),
                              static_cast<uint32_t>(std::stoul(m[5], nullptr, 16)), ""});
    return listed;
}

void ExpectSame(const WalkedDirectory& walk, const std::vector<Listed>& listed, const char* tool) {
    SCOPED_TRACE(tool);
    // The counts must agree before the loop indexes both lists. A failed ASSERT returns from this
    // helper only; the calling test goes on.
    ASSERT_EQ(walk.members.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const WalkedMember& w = walk.members[i];
        SCOPED_TRACE(listed[i].name);
        EXPECT_EQ(w.name, listed[i].name);
        EXPECT_EQ(w.method, listed[i].method);
        EXPECT_EQ(w.size, listed[i].size);
        EXPECT_EQ(w.packedSize, listed[i].packed);
        EXPECT_EQ(w.crc, listed[i].crc);
        if (!listed[i].stamp.empty()) {
            // Sixteen characters reach as far as the minutes, which is all that a listed stamp
            // holds.
            EXPECT_EQ(DosStampText(w.dosDate, w.dosTime).substr(0, 16), listed[i].stamp);
        }
    }
}

// The strictest of the comparisons: it also checks where each member's data starts and the seconds
// of its stamp. The method is compared by turning lsar's number into a name with ArcMethodName.
void ExpectMatchesLsar(const WalkedDirectory& walk, const std::string& json) {
    const std::vector<LsarMember> listed = ParseLsar(json);
    ASSERT_EQ(walk.members.size(), listed.size()) << json;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const WalkedMember& w = walk.members[i];
        LsarMember l = listed[i];
        SCOPED_TRACE(l["XADFileName"]);
        EXPECT_EQ(w.name, l["XADFileName"]);
        EXPECT_EQ(w.size, std::stoull(l["XADFileSize"]));
        EXPECT_EQ(w.packedSize, std::stoull(l["XADCompressedSize"]));
        EXPECT_EQ(w.dataOffset, std::stoull(l["XADDataOffset"]));
        EXPECT_EQ(w.crc, std::stoul(l["ARCCRC16"]));
        EXPECT_EQ(w.method, ArcMethodName(std::stoul(l["ARCMethod"])));
        // Nineteen characters are "YYYY-MM-DD HH:MM:SS"; whatever lsar puts after the seconds is
        // cut off.
        EXPECT_EQ(DosStampText(w.dosDate, w.dosTime), l["XADLastModificationDate"].substr(0, 19));
    }
}

class ArcArchives : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [name, bytes] : SampleFiles())
            dir.Write(name, bytes);
        // Times with odd and even seconds; arc keeps them to two seconds.
        RunIn(dir.Path(), "touch -d '1993-01-01 23:59:59' a.txt && "
                          "touch -d '2001-06-15 08:30:00' words.txt");
    }
    // Each call takes a new archive name, so arc never adds to an archive made earlier in the
    // test. The file names go into a shell command as they are: a caller must quote any that the
    // shell could misread.
    std::string Make(const std::string& command, const std::string& files) {
        const std::string name = "t" + std::to_string(made++) + ".arc";
        RunIn(dir.Path(), "arc " + command + " " + name + " " + files);
        return name;
    }
    ScratchDir dir;
    // Starts at 0 for each test, as gtest builds a new fixture object every time; the first
    // archive of a test is therefore t0.arc.
    int made = 0;
};

class HostileArc : public ArcArchives {};

// The header of the first member and where the next one starts.
std::size_t FirstLength(const std::string& archive) {
    // The packed size is the little-endian number at offset 15, and the data follows a 29-byte
    // header. This holds for the long header only; the short form is 4 bytes less.
    return 29 + Le32(reinterpret_cast<const unsigned char*>(&archive[15]));
}

TEST_F(ArcArchives, MatchMemberForMemberWhatArcNomarchAndLsarList) {
    const std::string all = "a.txt b.bin words.txt runs.txt empty.txt";
    // Arc sorts the members, so the columns stand for a.txt, b.bin, empty.txt, runs.txt and
    // words.txt, not for the order in `all`. Only the last two change their method with the
    // command.
    struct Case {
        const char* command;
        std::vector<std::string> methods; // in arc's order: by name
    } cases[] = {
        {"a", {"Stored", "Stored", "Stored", "Packed", "Crunched"}},
        {"aq", {"Stored", "Stored", "Stored", "Packed", "Squashed"}},
        {"as", {"Stored", "Stored", "Stored", "Stored", "Stored"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string name = Make(c.command, all);
        const WalkedDirectory walk = WalkFile(name, WalkArcDirectory);
        EXPECT_EQ(walk.stop, WalkStop::None) << WalkStopName(walk.stop);
        ASSERT_EQ(walk.members.size(), c.methods.size());
        for (std::size_t i = 0; i < c.methods.size(); ++i)
            EXPECT_EQ(walk.members[i].method, c.methods[i]) << walk.members[i].name;
        ExpectSame(walk, ParseNomarch(RunIn(dir.Path(), "nomarch -lv " + name)), "nomarch");
        ExpectSame(walk, ParseArcV(RunIn(dir.Path(), "arc v " + name)), "arc v");
        ExpectMatchesLsar(walk, RunIn(dir.Path(), "lsar -j " + name));
    }
    // t0.arc comes from the first case, "a", and its first member is a.txt. DOS time counts
    // seconds in twos: 59 is kept as 29, which reads back as 58.
    const WalkedDirectory walk = WalkFile("t0.arc", WalkArcDirectory);
    EXPECT_EQ(DosStampText(walk.members[0].dosDate, walk.members[0].dosTime),
              "1993-01-01 23:59:58");
}

TEST_F(ArcArchives, OldShortHeadersAndItemsAreReadAsLsarReadsThem) {
    // Stored members are needed here: method 1 means unpacked data, so the packed size can stand
    // in for the original size that the short header lacks.
    const std::string archive = dir.Read(Make("as", "a.txt words.txt"));
    // The first member in the old short form (method 1, no original size).
    const std::size_t first = FirstLength(archive);
    // The first 25 bytes run through the CRC; the 4 left out are the original size. The data then
    // has to follow at once, so it is taken from offset 29 of the long form.
    std::string shortForm = archive.substr(0, 25);
    shortForm[1] = 1;
    shortForm += archive.substr(29, first - 29);
    // An information item (method 20) between the members.
    std::string item = archive.substr(0, 29);
    item[1] = 20;
    // The packed size must equal the length of "notes", 5, or the walk would not land on the next
    // header. The explicit length 4 keeps the zero bytes in the string.
    item.replace(15, 4, std::string("\x05\0\0\0", 4));
    item += "notes";
    const std::string bytes = shortForm + item + archive.substr(first);
    dir.Write("short.arc", bytes);
    const WalkedDirectory walk = WalkArc(bytes);
    EXPECT_EQ(walk.stop, WalkStop::None) << WalkStopName(walk.stop);
    ASSERT_EQ(walk.members.size(), 2u);
    EXPECT_EQ(walk.members[0].size, 13u);
    EXPECT_EQ(walk.members[0].method, "Stored");
    // lsar lists the item too, as a member of no known method: it is none.
    std::vector<LsarMember> listed;
    for (LsarMember& l : ParseLsar(RunIn(dir.Path(), "lsar -j short.arc")))
        if (l["ARCMethod"] != "20") listed.push_back(l);
    ASSERT_EQ(listed.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        LsarMember l = listed[i];
        EXPECT_EQ(walk.members[i].name, l["XADFileName"]);
        EXPECT_EQ(walk.members[i].size, std::stoull(l["XADFileSize"]));
    }
}

TEST_F(ArcArchives, NamesKeepTheirBytes) {
    const std::string name = "\x80\x9A\xE1.TXT"; // Çüß in CP437
    dir.Write(name, "x");
    const WalkedDirectory walk = WalkFile(Make("a", "'" + name + "'"), WalkArcDirectory);
    EXPECT_EQ(walk.stop, WalkStop::None) << WalkStopName(walk.stop);
    ASSERT_EQ(walk.members.size(), 1u);
    EXPECT_EQ(walk.members[0].name, name);
}

TEST_F(ArcArchives, AReadThatFailsEndsTheWalkAfterTheMembersRead) {
    // Twenty stored members of 5000 bytes: past the first window of reads.
    std::string names;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "n" + std::to_string(i) + ".bin";
        // Dropping i bytes in front and adding i at the end keeps the length the same while the
        // contents differ.
        dir.Write(name, SampleFiles()["b.bin"].substr(i) + std::string(i, 'p'));
        names += " " + name;
    }
    const std::string archive = Make("a", names);
    FileByteSource source;
    ASSERT_TRUE(source.Open(archive));
    // The first read succeeds and gives the walk some members; the second fails with EIO.
    FaultArm(FaultOp::Read, 2, EIO);
    const WalkedDirectory walk = WalkArcDirectory(source);
    const bool struck = FaultStruck();
    // Disarmed before the checks, because the last one walks the same archive again and must find
    // all twenty members.
    FaultDisarm();
    EXPECT_TRUE(struck);
    EXPECT_EQ(walk.stop, WalkStop::ReadError) << WalkStopName(walk.stop);
    EXPECT_GT(walk.members.size(), 5u);
    EXPECT_LT(walk.members.size(), 20u);
    EXPECT_EQ(WalkFile(archive, WalkArcDirectory).members.size(), 20u);
}

TEST_F(ArcArchives, PakMethodsHaveTheirNames) {
    // The index is the method number.
    const char* names[] = {"Unknown",  "Stored",   "Stored",   "Packed",   "Squeezed", "Crunched",
                           "Crunched", "Crunched", "Crunched", "Squashed", "Crushed",  "Distilled"};
    for (unsigned m = 0; m < std::size(names); ++m)
        EXPECT_STREQ(ArcMethodName(m), names[m]) << m;
}

TEST_F(HostileArc, EveryTruncationKeepsWhatWasRead) {
    const std::string archive = dir.Read(Make("a", "a.txt words.txt runs.txt"));
    const WalkedDirectory whole = WalkArc(archive);
    ASSERT_EQ(whole.members.size(), 3u);
    // The longest cut tried leaves out the two-byte end mark and one byte more. Adding 2 on the
    // left avoids an unsigned subtraction.
    for (std::size_t cut = 0; cut + 2 < archive.size(); ++cut) {
        const WalkedDirectory w = WalkArc(archive.substr(0, cut));
        ASSERT_NE(w.stop, WalkStop::None) << cut;
        // A member whose header is whole may be listed although its data is cut, so only the upper
        // bound and the names are checked.
        ASSERT_LE(w.members.size(), whole.members.size()) << cut;
        for (std::size_t i = 0; i < w.members.size(); ++i)
            ASSERT_EQ(w.members[i].name, whole.members[i].name) << cut;
    }
}

TEST_F(HostileArc, DamageStopsTheWalkAfterTheMembersBefore) {
    const std::string archive = dir.Read(Make("a", "a.txt words.txt runs.txt"));
    const std::size_t second = FirstLength(archive);
    // Overwrites bytes in place without changing the length, so offsets worked out from the sound
    // archive still hold.
    auto at = [&](std::size_t offset, const std::string& with) {
        std::string s = archive;
        s.replace(offset, with.size(), with);
        return s;
    };
    // Offsets from `second` follow the header: method at 1, name at 2, packed size at 15. Thirteen
    // N's fill the whole name field and leave no room for its closing zero.
    struct Case {
        const char* what;
        std::string bytes;
        WalkStop stop;
        // Damage in a later header keeps the members before it. A packed size that runs past the
        // end still counts its own member, hence 2 there and not 1.
        std::size_t members;
    } cases[] = {
        {"empty file", "", WalkStop::NotArchive, 0},
        {"the end mark alone", std::string("\x1A\0", 2), WalkStop::None, 0},
        {"another archiver's 1A", "\x1AHP" + archive.substr(3), WalkStop::NotArchive, 0},
        {"a first name that is not one", at(2, "\x01\x02"), WalkStop::NotArchive, 0},
        {"no end mark", archive.substr(0, archive.size() - 2), WalkStop::Truncated, 3},
        {"second marker broken", at(second, "x"), WalkStop::BadHeader, 1},
        {"second method unknown", at(second + 1, "\x0F"), WalkStop::BadHeader, 1},
        {"second name without an end", at(second + 2, std::string(13, 'N')), WalkStop::NameNoEnd,
         1},
        {"second packed size past the end", at(second + 15, "\xF0\xFF\xFF\xFF"),
         WalkStop::Truncated, 2},
    };
    for (const Case& c : cases) {
        const WalkedDirectory w = WalkArc(c.bytes);
        EXPECT_EQ(w.stop, c.stop) << c.what << ": " << WalkStopName(w.stop);
        EXPECT_EQ(w.members.size(), c.members) << c.what;
    }
}

} // namespace
