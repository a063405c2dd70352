// The ZOO directory walk against archives made here from the format (no
// Debian package writes ZOO) and listed by `lsar -j`: deleted entries, long
// and directory names, and chains that loop or lead outside the file.
#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "viewers/era_archive_tools.h"
#include "viewers/zoo_directory.h"

namespace {

WalkedDirectory WalkZoo(const std::string& bytes) {
    return WalkBytes(bytes, WalkZooDirectory);
}

// Stores v low byte first, so 0x1234 in 2 bytes becomes 34 12. The bytes must already exist in s,
// and more than 4 would shift a uint32_t too far.
void Put(std::string& s, std::size_t at, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
        s[at + k] = static_cast<char>(v >> (8 * k));
}

struct ZooMember {
    std::string shortName;
    std::string data;
    std::string longName; // a type-2 entry carries these
    std::string dirName;
    bool deleted = false;
    uint16_t date = 13 << 9 | 1 << 5 | 1; // 1993-01-01
    // DOS time counts seconds in pairs, so 29 is second 58 and the default is 23:59:58.
    uint16_t time = 23 << 11 | 59 << 5 | 29;
    uint16_t crc = 0x1234;
    bool typeTwo = true;
};

constexpr std::size_t HeaderBytes = 34;
constexpr uint32_t Tag = 0xFDC4A7DC;

// next and dataAt count from the start of the archive. They fill fixed-width fields, so the
// entry's length does not depend on them, which BuildZoo relies on.
std::string Entry(const ZooMember& m, uint32_t next, uint32_t dataAt) {
    std::string e(51, '\0');
    Put(e, 0, Tag, 4);
    e[4] = m.typeTwo ? 2 : 1;
    e[5] = 0; // stored
    Put(e, 6, next, 4);
    Put(e, 10, dataAt, 4);
    Put(e, 14, m.date, 2);
    Put(e, 16, m.time, 2);
    Put(e, 18, m.crc, 2);
    Put(e, 20, static_cast<uint32_t>(m.data.size()), 4);
    Put(e, 24, static_cast<uint32_t>(m.data.size()), 4);
    e[28] = 2;
    e[29] = 1;
    e[30] = m.deleted ? 1 : 0;
    // The short name's field is 13 zeroed bytes, 38 to 50, so a name of up to 12 characters such
    // as longname.txt keeps a NUL behind it and the fixed part stays 51 bytes long.
    e.replace(38, m.shortName.size(), m.shortName);
    if (m.typeTwo) {
        // The variable part: the two lengths (with their NULs), the names,
        // system id, attributes, version flag and number.
        std::string v(2, '\0');
        // The stored length counts the NUL, and an absent name has length 0 and no NUL. Long Name
        // Of The Member.text has 28 characters and stores 29.
        const std::size_t nameLength = m.longName.empty() ? 0 : m.longName.size() + 1;
        const std::size_t dirLength = m.dirName.empty() ? 0 : m.dirName.size() + 1;
        v[0] = static_cast<char>(nameLength);
        v[1] = static_cast<char>(dirLength);
        if (nameLength) v += m.longName + '\0';
        if (dirLength) v += m.dirName + '\0';
        v += std::string(8, '\0');
        // Its length, the time zone (none) and the entry's CRC go before it.
        std::string fixed(5, '\0');
        // The length covers v alone, not these five bytes, and lands at offset 51 of the entry.
        // With no names v is 10 bytes, so the entry is 51 + 5 + 10 = 66.
        Put(fixed, 0, static_cast<uint32_t>(v.size()), 2);
        fixed[2] = 127;
        e += fixed + v;
    }
    return e;
}

// An archive of these members in order, its chain ended by an empty entry.
std::string BuildZoo(const std::vector<ZooMember>& members) {
    std::string zoo = "ZOO 2.10 Archive.\x1A";
    zoo.resize(HeaderBytes, '\0');
    Put(zoo, 20, Tag, 4);
    Put(zoo, 24, HeaderBytes, 4);
    // The first entry's offset is stored a second time negated: 34 and 0xFFFFFFDE, which add up to
    // 0 in 32 bits.
    Put(zoo, 28, static_cast<uint32_t>(-static_cast<int32_t>(HeaderBytes)), 4);
    zoo[32] = 2;
    zoo[33] = 1;
    for (const ZooMember& m : members) {
        const std::size_t at = zoo.size();
        // Built with zero offsets only to learn its length. For readme.txt the entry starts at 34
        // and takes 51 bytes, so its data is at 85; 16 bytes of data put the next entry at 101.
        const std::size_t entryBytes = Entry(m, 0, 0).size();
        const uint32_t dataAt = static_cast<uint32_t>(at + entryBytes);
        zoo += Entry(m, static_cast<uint32_t>(dataAt + m.data.size()), dataAt) + m.data;
    }
    ZooMember end;
    end.typeTwo = true;
    std::string last = Entry(end, 0, 0);
    last.replace(10, 28, std::string(28, '\0')); // no data, sizes, times or name
    return zoo + last;
}

// Where the n-th entry of a built archive stands.
std::size_t EntryAt(const std::string& zoo, int n) {
    // Follows the next offsets, deleted entries included; n equal to the number of members gives
    // the empty last entry. No offset is checked, so pass an undamaged archive.
    std::size_t at = Le32(reinterpret_cast<const unsigned char*>(&zoo[24]));
    while (n-- > 0)
        at = Le32(reinterpret_cast<const unsigned char*>(&zoo[at + 6]));
    return at;
}

// The tests refer to these by position, so keep the order. Entry 1 is deleted and missing from the
// walk, which makes both.dat entry 4 but walked member 3.
const std::vector<ZooMember> Sample = {
    {"readme.txt", "Read me first.\r\n", "", "", false, 13 << 9 | 1 << 5 | 1, 0, 0x1111, false},
    {"old.txt", "deleted in place", "", "", true},
    {"longname.txt", "a long name", "Long Name Of The Member.text", ""},
    {"nested.txt", "in a directory", "", "docs/more"},
    {"both.dat", std::string(3000, 'z'), "Both A Long Name.data", "files", false,
     20 << 9 | 6 << 5 | 15, 8 << 11 | 30 << 5, 0xBEEF},
};

TEST(ZooDirectory, MatchesMemberForMemberWhatLsarLists) {
    ScratchDir dir;
    const std::string zoo = BuildZoo(Sample);
    dir.Write("t.zoo", zoo);
    const WalkedDirectory walk = WalkFile("t.zoo", WalkZooDirectory);
    EXPECT_EQ(walk.stop, WalkStop::None) << WalkStopName(walk.stop);
    const std::vector<std::string> names = {"readme.txt", "Long Name Of The Member.text",
                                            "docs/more/nested.txt", "files/Both A Long Name.data"};
    ASSERT_EQ(walk.members.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(walk.members[i].name, names[i]);
    const std::string json = RunIn(dir.Path(), "lsar -j t.zoo");
    // lsar lists deleted entries too, marked: the walk leaves them out.
    std::vector<LsarMember> listed;
    for (LsarMember& l : ParseLsar(json))
        if (l["ZooIsDeleted"] != "1") listed.push_back(l);
    ASSERT_EQ(listed.size(), walk.members.size()) << json;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const WalkedMember& w = walk.members[i];
        LsarMember l = listed[i];
        SCOPED_TRACE(l["XADFileName"]);
        EXPECT_EQ(w.name, l["XADFileName"]);
        EXPECT_EQ(w.size, std::stoull(l["XADFileSize"]));
        EXPECT_EQ(w.packedSize, std::stoull(l["XADCompressedSize"]));
        EXPECT_EQ(w.dataOffset, std::stoull(l["XADDataOffset"]));
        // Nineteen characters hold date and time as in 2000-06-15 08:30:00; whatever lsar prints
        // after them is cut.
        EXPECT_EQ(DosStampText(w.dosDate, w.dosTime), l["XADLastModificationDate"].substr(0, 19));
        EXPECT_EQ(w.crc, std::stoul(l["ZooCRC16"]));
        EXPECT_EQ(w.method, ZooMethodName(std::stoul(l["ZooMethod"])));
    }
    // Checks the walk against the values given in Sample, where the loop above compares it with
    // lsar alone.
    EXPECT_EQ(walk.members[3].crc, 0xBEEFu);
    EXPECT_EQ(DosStampText(walk.members[3].dosDate, walk.members[3].dosTime),
              "2000-06-15 08:30:00");
}

TEST(HostileZoo, BrokenChainsEndTheWalkAfterTheMembersBefore) {
    const std::string zoo = BuildZoo(Sample);
    // The entry number counts the deleted one, while the expected member counts leave it out. The
    // offset is looked up in the intact zoo, so a broken chain cannot mislead it.
    auto with = [&](int entry, std::size_t field, uint32_t value, int bytes = 4) {
        std::string s = zoo;
        Put(s, EntryAt(zoo, entry) + field, value, bytes);
        return s;
    };
    // A damaged next offset or data length leaves the entry itself in the count, so entry 2 gives
    // 2 members; a damaged short name drops it, giving 1.
    struct Case {
        const char* what;
        std::string bytes;
        WalkStop stop;
        std::size_t members;
    } cases[] = {
        {"empty file", "", WalkStop::NotArchive, 0},
        {"no tag", std::string(100, 'x'), WalkStop::NotArchive, 0},
        {"header alone", zoo.substr(0, HeaderBytes), WalkStop::Truncated, 0},
        {"a chain back to the first entry", with(2, 6, static_cast<uint32_t>(EntryAt(zoo, 0))),
         WalkStop::ChainLoop, 2},
        {"an entry pointing at itself", with(1, 6, static_cast<uint32_t>(EntryAt(zoo, 1))),
         WalkStop::ChainLoop, 1},
        {"a next entry past the end", with(2, 6, 0x7FFFFFF0u), WalkStop::Truncated, 2},
        {"a next entry without the tag", with(3, 0, 0x12345678u), WalkStop::BadHeader, 2},
        {"data past the end", with(2, 24, 0xFFFFFFF0u), WalkStop::Truncated, 2},
        {"a deleted entry's data is not read", with(1, 24, 0xFFFFFFF0u), WalkStop::None, 4},
        {"a short name without an end", with(2, 38, 0x41414141u), WalkStop::NameNoEnd, 1},
        {"a variable part longer than the file", with(2, 51, 0xFFFF, 2), WalkStop::None, 4},
    };
    {
        // The short name's whole field without a NUL.
        std::string s = zoo;
        s.replace(EntryAt(zoo, 2) + 38, 13, std::string(13, 'A'));
        // The index is this case's position in the table: a case added before it must move the
        // index.
        cases[9].bytes = s;
    }
    for (const Case& c : cases) {
        const WalkedDirectory w = WalkZoo(c.bytes);
        EXPECT_EQ(w.stop, c.stop) << c.what << ": " << WalkStopName(w.stop);
        EXPECT_EQ(w.members.size(), c.members) << c.what;
    }
}

TEST(HostileZoo, EveryTruncationKeepsWhatWasRead) {
    const std::string zoo = BuildZoo(Sample);
    const WalkedDirectory whole = WalkZoo(zoo);
    // The chain's last entry ends the walk by its fixed part alone.
    const std::size_t end = EntryAt(zoo, static_cast<int>(Sample.size())) + 51;
    // Each of these cuts lacks at least one byte of the last entry's fixed part, so none may end
    // with None. A cut may shorten the member list, not add to it.
    for (std::size_t cut = 0; cut < end; ++cut) {
        const WalkedDirectory w = WalkZoo(zoo.substr(0, cut));
        ASSERT_NE(w.stop, WalkStop::None) << cut;
        ASSERT_LE(w.members.size(), whole.members.size()) << cut;
    }
}

} // namespace
