// The ARJ member decoders against what Debian's arj extracts from the
// archives it made, and against damaged and hostile data.
#include <gtest/gtest.h>

#include <set>

#include "support/scratch_dir.h"
#include "viewers/arj_decode.h"
#include "viewers/arj_directory.h"
#include "viewers/era_archive_tools.h"

namespace {

// The method number of a member from its name.
unsigned MethodNumber(const WalkedMember& m) {
    // "Method 3" gives 3 from its last character, so such a name must end in a single digit;
    // "Stored" has none and stands for 0.
    return m.method == "Stored" ? 0 : static_cast<unsigned>(m.method.back() - '0');
}

// The sizes and the CRC come from m, not from the archive, so a test can pass a changed copy of a
// member over the same bytes.
ArjDecodeResult Decode(const std::string& archive, const WalkedMember& m, std::string& out) {
    const auto* data = reinterpret_cast<const unsigned char*>(archive.data()) + m.dataOffset;
    return DecodeArjMember(MethodNumber(m), data, static_cast<std::size_t>(m.packedSize), m.size,
                           m.crc, out);
}

class ArjDecoding : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [name, bytes] : SampleFiles())
            dir.Write(name, bytes);
        std::string lines;
        // The multiplier scatters the numbers (i = 13 gives 102947 % 100003 = 2944), so the lines
        // share their first words but not their digits.
        for (int i = 0; i < 2500; ++i)
            lines += "FILE_ID line " + std::to_string(i * 7919 % 100003) + "\r\n";
        dir.Write("lines.txt", lines);
        std::string far = std::string(20000, 'x');
        // Letters land on every sixth byte up to 17994, which leaves 2005 plain x before offset
        // 20000, where the copy of the first 9000 bytes begins.
        for (int i = 0; i < 3000; ++i)
            far[i * 6 % 20000] = static_cast<char>('a' + i % 26);
        dir.Write("far.txt", far + far.substr(0, 9000)); // matches from far back
    }
    ScratchDir dir;
};

class HostileArjDecoding : public ArjDecoding {};

TEST_F(ArjDecoding, EveryMethodGivesWhatArjExtracts) {
    const std::string files = "a.txt b.bin words.txt runs.txt empty.txt lines.txt far.txt";
    std::set<std::string> methods;
    for (int method = 0; method <= 4; ++method) {
        SCOPED_TRACE(method);
        const std::string name = "m" + std::to_string(method) + ".arj";
        const std::string unpacked = "x" + std::to_string(method);
        RunIn(dir.Path(), "arj a -m" + std::to_string(method) + " " + name + " " + files);
        // Unpacking into a directory of its own keeps arj's output apart from the files it packed.
        RunIn(dir.Path(), "mkdir " + unpacked + " && cd " + unpacked + " && arj x ../" + name);
        const std::string archive = dir.Read(name);
        const WalkedDirectory walk = WalkBytes(archive, WalkArjDirectory);
        ASSERT_EQ(walk.members.size(), 7u);
        for (const WalkedMember& m : walk.members) {
            SCOPED_TRACE(m.name);
            std::string out;
            ASSERT_EQ(Decode(archive, m, out), ArjDecodeResult::Ok) << m.method;
            // Comparing inside EXPECT_TRUE keeps a failure from printing both files; only the
            // decoded size is shown.
            EXPECT_TRUE(out == dir.Read(unpacked + "/" + m.name)) << out.size();
            // Taken from the members as walked, so a method that arj did not in fact use is
            // missing from the set checked at the end.
            methods.insert(m.method);
        }
    }
    EXPECT_EQ(methods,
              (std::set<std::string>{"Stored", "Method 1", "Method 2", "Method 3", "Method 4"}));
}

TEST_F(ArjDecoding, OverTheLimitAndOtherMethodsAreNotDecoded) {
    // Not empty at the start, to show that a refused member leaves no old bytes behind.
    std::string out = "old";
    const unsigned char data[4] = {1, 2, 3, 4};
    EXPECT_EQ(DecodeArjMember(0, data, 4, ArjDecodeLimit + 1, 0, out), ArjDecodeResult::TooLarge);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(DecodeArjMember(5, data, 4, 4, 0, out), ArjDecodeResult::Unsupported);
}

TEST_F(HostileArjDecoding, DamagedDataIsDamagedNeverMore) {
    const std::string files = "words.txt lines.txt far.txt";
    for (int method = 1; method <= 4; ++method) {
        const std::string name = "h" + std::to_string(method) + ".arj";
        RunIn(dir.Path(), "arj a -m" + std::to_string(method) + " " + name + " " + files);
        const std::string archive = dir.Read(name);
        const WalkedDirectory walk = WalkBytes(archive, WalkArjDirectory);
        for (const WalkedMember& m : walk.members) {
            SCOPED_TRACE(m.name + " " + m.method);
            std::string out;
            // At most about 40 cuts, each short of the full size: 4000 packed bytes give a step of
            // 101 and cuts from 0 to 3939.
            for (std::size_t cut = 0; cut < m.packedSize; cut += 1 + m.packedSize / 40) {
                WalkedMember c = m;
                c.packedSize = cut;
                EXPECT_EQ(Decode(archive, c, out), ArjDecodeResult::Damaged) << cut;
            }
            // A flipped byte gives damage, or (where it only changes a
            // block's count, which no block reaches) the member itself.
            std::string whole;
            ASSERT_EQ(Decode(archive, m, whole), ArjDecodeResult::Ok);
            int damaged = 0;
            // 3000 packed bytes give a step of 101 and 30 flips, of which at least 25 must be
            // reported as damage.
            for (std::size_t at = 0; at < m.packedSize; at += 1 + m.packedSize / 30) {
                std::string flipped = archive;
                flipped[m.dataOffset + at] ^= 0x5A;
                const ArjDecodeResult r = Decode(flipped, m, out);
                if (r == ArjDecodeResult::Damaged)
                    ++damaged;
                else
                    EXPECT_TRUE(r == ArjDecodeResult::Ok && out == whole) << at;
                // Holds for damaged results too: bad data must not make the output outgrow the
                // size the header declares.
                EXPECT_LE(out.size(), m.size);
            }
            EXPECT_GE(damaged, 25);
            WalkedMember bigger = m;
            // The packed data is whole but now ends ten bytes short of the declared size.
            bigger.size += 10;
            EXPECT_EQ(Decode(archive, bigger, out), ArjDecodeResult::Damaged);
        }
    }
}

} // namespace
