// ReadLine reads ahead in large pieces; its lines, errors and file positions
// must stay those of a reader that looks at the file afresh for every line.
// The reference below is that reader, over the file's bytes in memory.

#include "console/file_services.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct RefResult {
    std::string text;
    int err = 0;
};

// One line from `pos` of `bytes` as a byte-by-byte reader gives it.
RefResult ReferenceReadLine(const std::string& bytes, long long& pos, int width) {
    const long long size = static_cast<long long>(bytes.size());
    const std::string data =
        pos < size ? bytes.substr(static_cast<std::size_t>(pos), width + 1u) : "";
    if (data.empty()) return {"", 62};
    // Nothing but line feeds, and a Ctrl-Z ending the file, left: no line.
    std::string rest = bytes.substr(static_cast<std::size_t>(pos));
    if (rest.back() == 26) rest.pop_back();
    if (data[0] == '\n' && rest.find_first_not_of('\n') == std::string::npos) {
        pos = size;
        return {"", 62};
    }
    const std::size_t end = data.find_first_of("\r\n");
    if (end != std::string::npos && end <= static_cast<std::size_t>(width)) {
        long long next = pos + static_cast<long long>(end) + 1;
        if (data[end] == '\r' && next < size && bytes[static_cast<std::size_t>(next)] == '\n') ++next;
        pos = next;
        return {data.substr(0, end), 0};
    }
    if (data.size() <= static_cast<std::size_t>(width)) {
        pos += static_cast<long long>(data.size());
        std::string line = data;
        if (line.back() == 26) line.pop_back();
        if (line.find_first_not_of('\n') == std::string::npos) return {"", 62};
        return {line, 0};
    }
    pos += width;
    return {data.substr(0, static_cast<std::size_t>(width)), 83};
}

// Bytes rich in what makes line ends odd: CR without LF, LF alone, Ctrl-Z,
// runs longer than any buffer width, NULs and high bytes.
std::string OddBytes(std::mt19937& rng, std::size_t size) {
    static const char alphabet[] = {'\r', '\n', 26, 'a', 'b', ' ', '\0', '\xFF'};
    std::string s;
    while (s.size() < size) {
        const unsigned pick = rng() % 16;
        if (pick < 8) {
            s.push_back(alphabet[pick]);
        } else if (pick < 14) {
            s.append(rng() % 90, 'x');
            s += "\r\n";
        } else {
            s.append(rng() % 200000, 'y'); // crosses read-ahead pieces
        }
    }
    return s;
}

TEST(ReadLineBuffer, SameLinesErrorsAndPositionsAsReadingAfresh) {
    ScratchDir dir;
    std::mt19937 rng(20261220);
    for (int round = 0; round < 12; ++round) {
        const std::string bytes = OddBytes(rng, round < 6 ? 200 + rng() % 400 : 300000);
        dir.Write("odd.txt", bytes);
        const int h = OpenFile("ODD.TXT");
        ASSERT_GT(h, 0);
        long long pos = 0;
        const unsigned seekEvery = round < 6 ? 20 : 2000; // long runs of reads cross pieces
        for (int step = 0; step < 8000; ++step) {
            if (rng() % seekEvery == 0) { // a seek between reads, sometimes past the end
                pos = static_cast<long long>(rng() % (bytes.size() + 10));
                SeekFile(h, pos);
            }
            const int width =
                rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 3) : 80 + static_cast<int>(rng() % 8);
            const RefResult want = ReferenceReadLine(bytes, pos, width);
            const std::string got = ReadLine(h, width);
            ASSERT_EQ(got, want.text) << "round " << round << " step " << step;
            ASSERT_EQ(LastError(), want.err) << "round " << round << " step " << step;
            ASSERT_EQ(FilePosition(h), pos) << "round " << round << " step " << step;
            if (want.err == 62 && rng() % 2 == 0) {
                pos = 0;
                SeekFile(h, 0);
            }
        }
        CloseFile(h);
    }
}

// A write through the handle, or through another handle on the same file,
// is read back at once, not from the old piece.
TEST(ReadLineBuffer, WritesThroughTheHandleAreSeen) {
    ScratchDir dir;
    dir.Write("w.txt", "AAAA\r\nBBBB\r\nCCCC\r\n");
    const int h = OpenFile("W.TXT");
    EXPECT_EQ(ReadLine(h, 82), "AAAA");
    WriteText(h, "bb");
    EXPECT_EQ(ReadLine(h, 82), "BB");
    SeekFile(h, 0);
    EXPECT_EQ(ReadLine(h, 82), "AAAA");
    EXPECT_EQ(ReadLine(h, 82), "bbBB");
    WriteRecord(h, "cc", 2, 7); // bytes 12-13
    char crlf[2];
    ReadRecord(h, crlf, 2, 6); // back to byte 12 without a seek
    EXPECT_EQ(ReadLine(h, 82), "ccCC");
    // Through another handle on the same file, and by emptying it by name.
    SeekFile(h, 0);
    EXPECT_EQ(ReadLine(h, 82), "AAAA");
    const int other = OpenFile("W.TXT");
    WriteText(other, "1234\r\n5678");
    CloseFile(other);
    EXPECT_EQ(ReadLine(h, 82), "5678");
    SeekFile(h, 0);
    EXPECT_EQ(ReadLine(h, 82), "1234");
    CreateFile("W.TXT");
    EXPECT_EQ(ReadLine(h, 82), "");
    EXPECT_EQ(LastError(), 62);
    CloseFile(h);
}

// A run of lines of one length, as a listing holds them, and then lines
// whose end is not where the run's lines end: before it, after it, a lone
// CR or a lone LF there, an empty line. Each is read as the reference
// reads it, whatever the line before.
TEST(ReadLineBuffer, LinesOfOneLengthAndTheOddOneAfter) {
    ScratchDir dir;
    const std::string record = std::string(80, 'r') + "\r\n";
    const std::string odd[] = {
        std::string(40, 'e') + "\n" + std::string(39, 'f') + "\r\n", // LF before the run's end
        std::string(40, 'e') + "\r" + std::string(39, 'f') + "\r\n", // CR before it
        std::string(80, 'g') + "\rx\r\n",                            // a lone CR there
        std::string(80, 'h') + "\nx\r\n",                            // a lone LF there
        std::string(81, 'i') + "\r\n",                                // one longer
        std::string(79, 'j') + "\r\n",                                // one shorter
        "\r\n" + std::string(80, 'k') + "\r\n",                     // an empty line
        std::string(31, 'l') + "\r\n" + std::string(32, 'm') + "\r\n", // around a 32-byte step
    };
    for (const std::string& o : odd) {
        std::string bytes;
        for (int k = 0; k < 50; ++k)
            bytes += record;
        bytes += o + record + record;
        dir.Write("run.txt", bytes);
        const int h = OpenFile("RUN.TXT");
        ASSERT_GT(h, 0);
        long long pos = 0;
        for (int step = 0; step < 60; ++step) {
            const RefResult want = ReferenceReadLine(bytes, pos, 84);
            ASSERT_EQ(ReadLine(h, 84), want.text) << o << " step " << step;
            ASSERT_EQ(LastError(), want.err) << o << " step " << step;
            ASSERT_EQ(FilePosition(h), pos) << o << " step " << step;
        }
        CloseFile(h);
    }
}

} // namespace
