// Archives other than ZIP: their kinds by signature, the members of archives
// made by the tools that make them, and broken archives of every format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "viewers/archive_listing.h"

namespace {

// Takes exactly `width` characters, blanks included and without stopping at a zero, so the field
// must hold at least that many.
std::string Text(const char* field, std::size_t width) {
    return std::string(field, width);
}

TEST(ArchiveKinds, BySignatureNotByName) {
    // The zeros are added as a counted string, since a plain literal would end at the first one.
    // The text is 18 bytes, and 2 zeros put the four signature bytes at offset 20.
    const std::string zoo = "ZOO 2.10 Archive.\x1a" + std::string(2, '\0') + "\xdc\xa7\xc4\xfd";
    struct Case {
        const char* what;
        // Heads with zeros in them give their length, or they would be cut at the first zero. The
        // ARC literal is in two pieces because the F of FILE would otherwise be read as another
        // hex digit of \x08.
        std::string head;
        ArchiveKind kind;
    } cases[] = {
        {"ZIP member", "PK\x03\x04rest", ArchiveKind::Zip},
        {"ZIP end record only", "PK\x05\x06", ArchiveKind::Zip},
        {"ARJ", std::string("\x60\xea\x29\x00", 4), ArchiveKind::Arj},
        {"ZOO", zoo, ArchiveKind::Zoo},
        {"ARC",
         std::string("\x1a\x08"
                     "FILE.TXT\0\0\0\0\0\0\0",
                     17),
         ArchiveKind::Arc},
        {"ARC end marker alone", std::string("\x1a\x00", 2), ArchiveKind::Other},
        {"1A and no name", std::string("\x1a\x08\0\0\0\0\0\0\0\0\0\0\0\0\0", 15),
         ArchiveKind::Other},
        {"LZH header", std::string("\x2a\x15-lh5-", 7), ArchiveKind::Other},
        {"text", "just some text", ArchiveKind::Other},
        {"empty", "", ArchiveKind::Other},
        {"one P", "P", ArchiveKind::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveKindOfBytes(reinterpret_cast<const unsigned char*>(c.head.data()),
                                     c.head.size()),
                  c.kind)
            << c.what;
    EXPECT_STREQ(ArchiveKindName(ArchiveKind::Arj), "ARJ");
    EXPECT_STREQ(ArchiveKindName(ArchiveKind::Zoo), "ZOO");
    EXPECT_STREQ(ArchiveKindName(ArchiveKind::Arc), "ARC");
}

// One archive of each format the board meets, made by its own tool.
struct Made {
    const char* file;
    const char* command;
    const char* format;
    const char* method; // of the large member: blank where the format has none of its own
};
const Made MadeArchives[] = {
    {"t.lzh", "lha -aq t.lzh a.txt big.txt", "LZH", "-lh5-"},
    {"t.7z", "7z a -bd -bso0 t.7z a.txt big.txt", "7Z", ""},
    {"t.cab", "gcab -cz t.cab a.txt big.txt", "CAB", "MSZIP"},
    {"t.tgz", "tar czf t.tgz a.txt big.txt", "TAR.GZ", ""},
    {"t.tbz", "tar cjf t.tbz a.txt big.txt", "TAR.BZ2", ""},
    {"t.txz", "tar cJf t.txz a.txt big.txt", "TAR.XZ", ""},
    {"t.tar", "tar cf t.tar a.txt big.txt", "TAR", ""},
};

void MakeFiles(ScratchDir& dir) {
    // The numbers 0 to 3999 make 42890 bytes of repetitive text, which packs well; the methods
    // expected of the large member depend on that.
    std::string big;
    for (int i = 0; i < 4000; ++i)
        big += "line " + std::to_string(i) + "\r\n";
    dir.Write("a.txt", "hello\r\n");
    dir.Write("big.txt", big);
    // The joined commands run the tool only after the directory change and the stamp succeed, so
    // the one exit status covers all three.
    const std::string cd = "cd '" + dir.Path() + "' && touch -d '1993-01-01 23:59:58' a.txt && ";
    for (const Made& m : MadeArchives)
        ASSERT_EQ(std::system((cd + m.command + " >/dev/null 2>&1").c_str()), 0) << m.command;
}

TEST(ArchiveListing, ArchivesMadeByTheirToolsAreListedWhole) {
    ScratchDir dir;
    MakeFiles(dir);
    for (const Made& m : MadeArchives) {
        SCOPED_TRACE(m.file);
        const ArchiveListing l = ListArchive(m.file);
        ASSERT_EQ(l.result, ArchiveListOk);
        EXPECT_EQ(l.format, m.format);
        ASSERT_EQ(l.members.Size(), 2u);
        const bool aFirst = l.members.At(0).name[0] == 'a';
        const ArchiveMember a = l.members.At(aFirst ? 0 : 1);
        const ArchiveMember big = l.members.At(aFirst ? 1 : 0);
        EXPECT_EQ(Text(a.name, 12), "a.txt       ");
        EXPECT_TRUE(a.sizeKnown);
        EXPECT_EQ(a.size, 7);
        EXPECT_EQ(Text(big.name, 12), "big.txt     ");
        EXPECT_EQ(big.size, static_cast<int64_t>(dir.Read("big.txt").size()));
        EXPECT_EQ(Text(big.method, 8), (std::string(m.method) + "        ").substr(0, 8));
        // CAB keeps 2-second steps, LZH level 0 as well: the stamp is even.
        EXPECT_EQ(Text(a.date, 10), "01-01-1993");
        EXPECT_EQ(Text(a.time, 8), "23:59:58");
    }
    // The same from memory.
    const std::string bytes = dir.Read("t.lzh");
    const ArchiveListing mem = ListArchiveBytes(bytes.data(), bytes.size());
    EXPECT_EQ(mem.result, ArchiveListOk);
    EXPECT_EQ(mem.members.Size(), 2u);

    // Beyond the limit: the first members and a result that says so.
    const ArchiveListing cut = ListArchive("t.7z", 1);
    EXPECT_EQ(cut.result, ArchiveTooMany);
    EXPECT_EQ(cut.members.Size(), 1u);
    EXPECT_EQ(cut.count, 2u);
    EXPECT_EQ(cut.format, "7Z");

    EXPECT_EQ(ListArchive("NONE.LZH").result, ArchiveNotRecognised);
    dir.Write("plain.txt", "not an archive at all\r\n");
    EXPECT_EQ(ListArchive("plain.txt").result, ArchiveNotRecognised);
}

// The table of a million members stays compact (fixed fields packed, the
// shown names in one arena, each method once) and gives each member back
// as it was added.
TEST(ArchiveListing, AMillionMembersInACompactTable) {
    ArchiveTable table;
    const char* methods[] = {"-lh5-", "-lh0-", "-lh7-"};
    for (int i = 0; i < 1000000; ++i)
        table.Add("DIR/F" + std::to_string(i) + ".TXT", i % 7 != 0, i, i % 5 != 0, 662688000 + i,
                  methods[i % 3]);
    ASSERT_EQ(table.Size(), 1000000u);
    EXPECT_LT(table.Bytes(), std::size_t{40} << 20);
    for (int i : {0, 1, 14, 999999}) {
        const ArchiveMember m = table.At(static_cast<std::size_t>(i));
        EXPECT_EQ(Text(m.name, 12), ("DIR/F" + std::to_string(i) + ".TXT     ").substr(0, 12));
        EXPECT_EQ(m.sizeKnown, i % 7 != 0);
        EXPECT_EQ(m.size, i % 7 != 0 ? i : 0);
        EXPECT_EQ(Text(m.method, 8), (std::string(methods[i % 3]) + "   ").substr(0, 8));
        EXPECT_EQ(Text(m.date, 10) == std::string(10, ' '), i % 5 == 0);
    }
}

// Every made archive cut short at several points and with bytes spoilt in
// its middle: each ends with a result, never a crash or a hang.
TEST(HostileArchive, BrokenArchivesOfEveryFormatEndWithAResult) {
    ScratchDir dir;
    MakeFiles(dir);
    for (const Made& m : MadeArchives) {
        SCOPED_TRACE(m.file);
        const std::string whole = dir.Read(m.file);
        std::vector<std::string> broken;
        for (std::size_t cut : {std::size_t{1}, std::size_t{7}, std::size_t{40}, whole.size() / 3,
                                whole.size() / 2, whole.size() - 1})
            broken.push_back(whole.substr(0, cut));
        for (std::size_t at :
             {std::size_t{8}, std::size_t{30}, whole.size() / 2, whole.size() - 30}) {
            std::string spoilt = whole;
            for (std::size_t i = at; i < at + 16 && i < spoilt.size(); ++i)
                spoilt[i] = static_cast<char>(~spoilt[i]);
            broken.push_back(spoilt);
        }
        for (const std::string& b : broken) {
            dir.Write("broken.bin", b);
            const ArchiveListing l = ListArchive("broken.bin");
            EXPECT_TRUE(l.result == ArchiveListOk || l.result == ArchiveDamaged ||
                        l.result == ArchiveNotRecognised);
            EXPECT_LE(l.members.Size(), 2u);
            const ArchiveListing mem = ListArchiveBytes(b.data(), b.size());
            EXPECT_EQ(mem.result, l.result);
        }
    }
}

// An LZH member with a level-0 header, as DOS tools wrote them: the name
// bytes as given (CP437) and a DOS time and date.
std::string LzhLevel0(const std::string& name, const std::string& data, uint16_t time,
                      uint16_t date) {
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
        return s;
    };
    std::string body = "-lh0-" + le(static_cast<uint32_t>(data.size()), 4) +
                       le(static_cast<uint32_t>(data.size()), 4) + le(time, 2) + le(date, 2) +
                       "\x20" + std::string(1, '\0') +
                       std::string(1, static_cast<char>(name.size())) + name + le(0, 2);
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    return std::string(1, static_cast<char>(body.size())) +
           std::string(1, static_cast<char>(sum & 0xFF)) + body + data;
}

// The time zone for one test, put back after it.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) old_ = was, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string old_;
    bool had_ = false;
};

// CP437 names in LZH headers are listed byte for byte, the members before
// and after them too; a DOS stamp is shown as stored in any time zone, the
// spring-forward hour too, in LZH and CAB; a stamp stored as UTC is shown
// as local time.
TEST(ArchiveListing, LzhNamesInCp437AndDosStampsAsStored) {
    // 02:30:00 on 03-14-2021 (no such time in New York) and 12:00:00 on 07-04-1995.
    const uint16_t gapTime = 2 << 11 | 30 << 5, gapDate = 41 << 9 | 3 << 5 | 14;
    const uint16_t noonTime = 12 << 11, noonDate = 15 << 9 | 7 << 5 | 4;
    const std::string lzh = LzhLevel0("\x80\x81\x82\xE1.TXT", "x\r\n", gapTime, gapDate) +
                            LzhLevel0("PLAIN.TXT", "hello", noonTime, noonDate) +
                            std::string(1, '\0');
    ScratchDir dir;
    dir.Write("a.txt", "hello\r\n");
    ASSERT_EQ(std::system(("cd '" + dir.Path() +
                           "' && touch -d '2021-03-14 07:30:00 UTC' a.txt && tar cf t.tar a.txt"
                           " && touch -d '2021-03-14 02:30:00 UTC' a.txt && mkdir d && cp -p a.txt"
                           " d/b.txt && TZ=UTC gcab -c t.cab a.txt d/b.txt")
                              .c_str()),
              0);
    for (const char* zone : {"America/New_York", "UTC", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        const TimeZone tz(zone);
        const ArchiveListing l = ListArchiveBytes(lzh.data(), lzh.size());
        ASSERT_EQ(l.result, ArchiveListOk);
        ASSERT_EQ(l.members.Size(), 2u);
        const ArchiveMember first = l.members.At(0), second = l.members.At(1);
        EXPECT_EQ(Text(first.name, 12), "\x80\x81\x82\xE1.TXT    ");
        EXPECT_EQ(first.size, 3);
        EXPECT_EQ(Text(first.time, 8), "02:30:00");
        EXPECT_EQ(Text(first.date, 10), "03-14-2021");
        EXPECT_EQ(Text(second.name, 12), "PLAIN.TXT   ");
        EXPECT_EQ(Text(second.time, 8), "12:00:00");
        EXPECT_EQ(Text(second.date, 10), "07-04-1995");
        // tar keeps UTC: 07:30 UTC is 03:30 in New York (daylight time by then).
        const ArchiveListing tar = ListArchive("t.tar");
        ASSERT_EQ(tar.members.Size(), 1u);
        const std::string local = std::string(zone) == "UTC" ? "07:30:00"
                                  : zone[0] == 'A'           ? "03:30:00"
                                                             : "08:30:00";
        EXPECT_EQ(Text(tar.members.At(0).time, 8), local);
        // CAB keeps DOS local times: made where it was 02:30, shown so.
        const ArchiveListing cab = ListArchive("t.cab");
        ASSERT_EQ(cab.members.Size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(Text(cab.members.At(i).time, 8), "02:30:00");
            EXPECT_EQ(Text(cab.members.At(i).date, 10), "03-14-2021");
        }
        EXPECT_EQ(Text(cab.members.At(1).name, 12), "d/b.txt     ");
    }
}

// A file whose headers run over many read blocks, from a file as from
// memory: the stamps read beside the library (LZH, CAB) never disturb the
// bytes it is reading, so every member is listed, in order, each with its
// own stamp.
TEST(ArchiveListing, HeadersOverManyBlocksAreAllListed) {
    const uint16_t time = 10 << 11 | 4 << 5, date = 20 << 9 | 6 << 5 | 1;
    constexpr int Members = 5000;
    std::string lzh;
    for (int i = 0; i < Members; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.TXT", i);
        lzh += LzhLevel0(name, std::string(static_cast<std::size_t>(i % 97), 'x'), time, date);
    }
    lzh += std::string(1, '\0');
    ScratchDir dir;
    dir.Write("many.lzh", lzh);
    const ArchiveListing fromFile = ListArchive("many.lzh");
    const ArchiveListing fromMemory = ListArchiveBytes(lzh.data(), lzh.size());
    for (const ArchiveListing* l : {&fromFile, &fromMemory}) {
        ASSERT_EQ(l->result, ArchiveListOk);
        ASSERT_EQ(l->members.Size(), static_cast<std::size_t>(Members));
        for (int i : {0, 1, 1500, 2999, Members - 1}) {
            char name[16];
            std::snprintf(name, sizeof name, "F%05d.TXT  ", i);
            const ArchiveMember m = l->members.At(static_cast<std::size_t>(i));
            EXPECT_EQ(Text(m.name, 12), name);
            EXPECT_EQ(m.size, i % 97);
            EXPECT_EQ(Text(m.time, 8), "10:04:00");
            EXPECT_EQ(Text(m.date, 10), "06-01-2000");
        }
    }
    ASSERT_EQ(std::system(("cd '" + dir.Path() +
                           "' && mkdir c && for i in $(seq 1000 4999); do echo $i > c/F$i.TXT;"
                           " done && gcab -c many.cab c/*")
                              .c_str()),
              0);
    const ArchiveListing cab = ListArchive("many.cab");
    ASSERT_EQ(cab.result, ArchiveListOk);
    ASSERT_EQ(cab.members.Size(), 4000u);
    for (std::size_t i = 0; i < cab.members.Size(); ++i)
        ASSERT_NE(Text(cab.members.At(i).date, 10), std::string(10, ' ')) << i;
}

// Without TZ the stamps are the local time of /etc/localtime, DOS stamps
// as stored, and TZ is still unset after the listing.
TEST(ArchiveListing, WithoutTzStampsAreLocalAndTzStaysUnset) {
    const char* was = std::getenv("TZ");
    const std::string old = was ? was : "";
    ::unsetenv("TZ");
    ::tzset();
    ScratchDir dir;
    dir.Write("a.txt", "hello\r\n");
    ASSERT_EQ(std::system(("cd '" + dir.Path() +
                           "' && touch -d '2021-07-04 12:00:00 UTC' a.txt && tar cf t.tar a.txt")
                              .c_str()),
              0);
    const std::string lzh = LzhLevel0("PLAIN.TXT", "hello", 12 << 11, 15 << 9 | 7 << 5 | 4);
    const ArchiveListing tar = ListArchive("t.tar");
    const ArchiveListing dos = ListArchiveBytes(lzh.data(), lzh.size());
    EXPECT_EQ(std::getenv("TZ"), nullptr);
    ASSERT_EQ(tar.members.Size(), 1u);
    const std::time_t t = 1625400000; // 2021-07-04 12:00:00 UTC
    std::tm local{};
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
    EXPECT_EQ(Text(tar.members.At(0).time, 8), expected);
    ASSERT_EQ(dos.members.Size(), 1u);
    EXPECT_EQ(Text(dos.members.At(0).time, 8), "12:00:00");
    if (was) ::setenv("TZ", old.c_str(), 1);
    ::tzset();
}

// Encrypted members are marked and counted, the members of a damaged
// archive before the damage kept; directories end in "/", an ISO's root is
// no member, and UTF-8 names come out in CP437 or "?".
TEST(ArchiveListing, EncryptionDirectoriesAndUtf8Names) {
    ScratchDir dir;
    dir.Write("a.txt", "hello\r\n");
    dir.Write("d/f.txt", "q");
    dir.Write("\xC3\xA9t\xC3\xA9\xE2\x95\x90\xE2\x82\xAC.txt", "utf"); // été═€.txt
    const std::string cd = "cd '" + dir.Path() + "' && ";
    ASSERT_EQ(std::system((cd + "7z a -bd -bso0 -psecret e.7z a.txt d >/dev/null && "
                                "7z a -bd -bso0 -psecret -mhe=on he.7z a.txt >/dev/null && "
                                "bsdtar --format iso9660 -cf i.iso a.txt d && "
                                "bsdtar --format pax -cf p.tar d *.txt && "
                                "7z a -bd -bso0 u.7z *.txt >/dev/null")
                              .c_str()),
              0);
    const ArchiveListing e = ListArchive("e.7z");
    ASSERT_EQ(e.result, ArchiveListOk);
    bool sawFile = false, sawDir = false;
    for (std::size_t i = 0; i < e.members.Size(); ++i) {
        const ArchiveMember m = e.members.At(i);
        const std::string name = Text(m.name, 12);
        if (name == "a.txt       ") sawFile = m.encrypted;
        if (name == "d/          ") sawDir = !m.encrypted;
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawDir);
    EXPECT_TRUE(e.encrypted);
    EXPECT_EQ(ListArchive("he.7z").result, ArchiveEncrypted);

    const ArchiveListing iso = ListArchive("i.iso");
    ASSERT_EQ(iso.result, ArchiveListOk);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < iso.members.Size(); ++i)
        names.push_back(Text(iso.members.At(i).name, 12));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt       ", "d/          ", "d/f.txt     "}));
    EXPECT_EQ(iso.count, 3u);
    EXPECT_EQ(iso.total, 8u);
    EXPECT_FALSE(iso.encrypted);

    for (const char* file : {"p.tar", "u.7z"}) {
        SCOPED_TRACE(file);
        const ArchiveListing l = ListArchive(file);
        bool found = false;
        for (std::size_t i = 0; i < l.members.Size(); ++i)
            found = found || Text(l.members.At(i).name, 12) == "\x82t\x82\xCD?.txt   ";
        EXPECT_TRUE(found);
    }

    // A tar cut inside its second member: the first is kept, the result says damaged.
    const std::string tar = dir.Read("p.tar");
    const ArchiveListing cut = ListArchiveBytes(tar.data(), 512 * 4 + 100);
    EXPECT_EQ(cut.result, ArchiveDamaged);
    EXPECT_GE(cut.members.Size(), 1u);
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return s;
}

// A RAR 4 block: its CRC (the low half of the CRC-32 of what follows it),
// type, flags, size, then the body.
std::string RarBlock(unsigned type, uint16_t flags, const std::string& body) {
    const std::string h = std::string(1, static_cast<char>(type)) + Le(flags, 2) +
                          Le(static_cast<uint32_t>(7 + body.size()), 2) + body;
    return Le(Crc32(h) & 0xFFFF, 2) + h;
}

// A stored RAR 4 member; flag 4 says its data is encrypted.
std::string RarMember(const std::string& name, uint16_t flags) {
    const std::string data = "hello";
    const std::string body = Le(5, 4) + Le(5, 4) + std::string(1, '\0') + Le(Crc32(data), 4) +
                             Le(0x1A210000, 4) + "\x1d\x30" +
                             Le(static_cast<uint32_t>(name.size()), 2) + Le(0x20, 4) + name;
    return RarBlock(0x74, static_cast<uint16_t>(0x8000 | flags), body) + data;
}

// A RAR (no RAR writer is in Debian: made from the format) whose second
// member's data is encrypted: both are listed, the second marked.
TEST(ArchiveListing, EncryptedRarMembersAreMarked) {
    const std::string rar = "Rar!\x1a\x07" + std::string(1, '\0') +
                            RarBlock(0x73, 0, std::string(6, '\0')) + RarMember("PLAIN.TXT", 0) +
                            RarMember("SECRET.TXT", 4) + RarBlock(0x7B, 0x4000, "");
    const ArchiveListing l = ListArchiveBytes(rar.data(), rar.size());
    EXPECT_EQ(l.format, "RAR");
    ASSERT_EQ(l.members.Size(), 2u);
    EXPECT_EQ(Text(l.members.At(0).name, 12), "PLAIN.TXT   ");
    EXPECT_FALSE(l.members.At(0).encrypted);
    EXPECT_EQ(Text(l.members.At(1).name, 12), "SECRET.TXT  ");
    EXPECT_TRUE(l.members.At(1).encrypted);
    EXPECT_TRUE(l.encrypted);
    EXPECT_EQ(l.total, 10u);
}

} // namespace
