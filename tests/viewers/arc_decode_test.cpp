// The ARC member decoders against what Debian's arc extracts from the
// archives it made, and against damaged and hostile data.
#include <gtest/gtest.h>

#include <set>

#include "support/scratch_dir.h"
#include "viewers/arc_decode.h"
#include "viewers/arc_directory.h"
#include "viewers/era_archive_tools.h"

namespace {

ArcDecodeResult Decode(const std::string& archive, const WalkedMember& m, unsigned method,
                       std::string& out, std::size_t limit = ArcDecodeLimit) {
    const auto* data = reinterpret_cast<const unsigned char*>(archive.data()) + m.dataOffset;
    return DecodeArcMember(method, data, static_cast<std::size_t>(m.packedSize), m.size,
                           static_cast<uint16_t>(m.crc), out, limit);
}

// The method number of a member: the byte after its header's marker.
unsigned MethodOf(const std::string& archive, const WalkedMember& m) {
    const std::size_t header =
        m.method == "Stored" && archive[m.dataOffset - 25] == '\x1A' ? 25 : 29;
    return static_cast<unsigned char>(archive[m.dataOffset - header + 1]);
}

class ArcDecoding : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [name, bytes] : SampleFiles())
            dir.Write(name, bytes);
        // Repeat marks among runs, and a run longer than one count holds.
        dir.Write("marks.txt", "A" + std::string(10, '\x90') + std::string(60, 'B') +
                                  std::string(30, '\x90') + " x\x90y" + std::string(600, '\x90') +
                                  std::string(700, 'q') + "\x90");
        std::string lines;
        for (int i = 0; i < 2500; ++i)
            lines += "FILE_ID line " + std::to_string(i * 7919 % 100003) + "\r\n";
        dir.Write("lines.txt", lines); // under 64 KiB, varied enough to fill the LZW tables
        std::string digits;
        for (int i = 1; i <= 2000; ++i)
            digits += std::to_string(i) + "\n";
        dir.Write("digits.txt", digits); // arc squeezes this
    }
    ScratchDir dir;
};

class HostileArcDecoding : public ArcDecoding {};

// The files themselves are the reference: arc and unar both lose the last
// byte of some squashed members (arc then reports a CRC failure), where
// the decoder here gives the whole file that the header's CRC describes.
// Where unar extracts a member whole, it must agree too.
TEST_F(ArcDecoding, EveryMethodGivesTheFilesArchived) {
    const std::string files =
        "a.txt b.bin words.txt runs.txt empty.txt marks.txt lines.txt digits.txt";
    std::set<std::string> methodsSeen;
    int agreedWithUnar = 0;
    for (const char* command : {"a", "aq", "as"}) {
        SCOPED_TRACE(command);
        const std::string name = std::string("t") + command + ".arc";
        const std::string unpacked = std::string("x") + command;
        RunIn(dir.Path(), std::string("arc ") + command + " " + name + " " + files);
        RunIn(dir.Path(), "unar -q -D -o " + unpacked + " " + name);
        const std::string archive = dir.Read(name);
        const WalkedDirectory walk = WalkBytes(archive, WalkArcDirectory);
        ASSERT_EQ(walk.members.size(), 8u);
        for (const WalkedMember& m : walk.members) {
            SCOPED_TRACE(m.name);
            std::string out;
            ASSERT_EQ(Decode(archive, m, MethodOf(archive, m), out), ArcDecodeResult::Ok)
                << m.method;
            EXPECT_TRUE(out == dir.Read(m.name)) << out.size();
            const std::string byUnar = dir.Read(unpacked + "/" + m.name);
            if (byUnar.size() == m.size) {
                EXPECT_TRUE(out == byUnar);
                ++agreedWithUnar;
            }
            methodsSeen.insert(m.method);
        }
    }
    EXPECT_GE(agreedWithUnar, 20);
    EXPECT_EQ(methodsSeen,
              (std::set<std::string>{"Stored", "Packed", "Squeezed", "Crunched", "Squashed"}));
}

TEST_F(ArcDecoding, OverTheLimitAndOtherMethodsAreNotDecoded) {
    std::string out = "old";
    const unsigned char data[4] = {1, 2, 3, 4};
    EXPECT_EQ(DecodeArcMember(2, data, 4, ArcDecodeLimit + 1, 0, out), ArcDecodeResult::TooLarge);
    EXPECT_TRUE(out.empty());
    for (unsigned method : {0u, 5u, 6u, 7u, 10u, 11u})
        EXPECT_EQ(DecodeArcMember(method, data, 4, 4, 0, out), ArcDecodeResult::Unsupported)
            << method;
    EXPECT_EQ(ArcCrc16(reinterpret_cast<const unsigned char*>("123456789"), 9), 0xBB3D);
}

TEST_F(HostileArcDecoding, DamagedDataIsDamagedNeverMore) {
    const std::string files = "words.txt marks.txt lines.txt runs.txt digits.txt";
    RunIn(dir.Path(), "arc a t.arc " + files + " && arc aq q.arc " + files);
    for (const char* name : {"t.arc", "q.arc"}) {
        const std::string archive = dir.Read(name);
        const WalkedDirectory walk = WalkBytes(archive, WalkArcDirectory);
        for (const WalkedMember& m : walk.members) {
            SCOPED_TRACE(m.name);
            const unsigned method = MethodOf(archive, m);
            std::string out;
            // Cut short, a flipped byte, a claimed size larger and smaller.
            for (std::size_t cut = 0; cut < m.packedSize; cut += 1 + m.packedSize / 40) {
                WalkedMember c = m;
                c.packedSize = cut;
                EXPECT_EQ(Decode(archive, c, method, out), ArcDecodeResult::Damaged) << cut;
                EXPECT_LE(out.size(), m.size);
            }
            for (std::size_t at = 0; at < m.packedSize; at += 1 + m.packedSize / 30) {
                std::string flipped = archive;
                flipped[m.dataOffset + at] ^= 0x5A;
                EXPECT_EQ(Decode(flipped, m, method, out), ArcDecodeResult::Damaged) << at;
            }
            WalkedMember bigger = m, smaller = m;
            bigger.size += 10;
            smaller.size = m.size / 2;
            EXPECT_EQ(Decode(archive, bigger, method, out), ArcDecodeResult::Damaged);
            EXPECT_EQ(Decode(archive, smaller, method, out), ArcDecodeResult::Damaged);
            EXPECT_LE(out.size(), smaller.size);
        }
    }
}

} // namespace
