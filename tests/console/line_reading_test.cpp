// The tools' line readings over ReadLine: a line cut to a width (copied,
// or as a view of the read-ahead), and a whole line joined from its pieces.
#include "console/file_services.h"
#include "console/line_reading.h"
#include "platform/fault_seam.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every line the reading gives, then the error that ended it.
std::vector<std::string> LinesOf(ScratchDir& dir, const std::string& bytes, bool whole,
                                 int width, size_t keep, int& endError) {
    dir.Write("T.TXT", bytes);
    const int handle = OpenFile("T.TXT");
    std::vector<std::string> lines;
    std::string line, rest;
    while (whole ? ReadWholeLine(handle, width, line, rest, keep) : ReadLineCut(handle, width, line, rest))
        lines.push_back(line);
    endError = LastError();
    CloseFile(handle);
    if (whole || endError != 62) return lines;
    // The view gives the same lines and ends the same way.
    const int again = OpenFile("T.TXT");
    std::vector<std::string> views;
    std::string_view view;
    while (ReadLineView(again, width, view, rest))
        views.push_back(std::string(view));
    EXPECT_EQ(views, lines);
    EXPECT_EQ(LastError(), endError);
    CloseFile(again);
    return lines;
}

// Lines of every length and every line end, over several read-ahead pieces:
// the view and the copy give the same lines and leave the handle at the
// same position after each.
TEST(LineReading, TheViewReadsAsTheCopyAcrossPieces) {
    ScratchDir dir;
    std::string bytes;
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n"};
    for (int k = 0; bytes.size() < 900 * 1024; ++k) {
        const int length = k % 97 == 0 ? 200 : 60 + k % 31;
        bytes.append(static_cast<size_t>(length), static_cast<char>('a' + k % 26));
        bytes += ends[k % 7 == 0 ? 1 + k % 3 : 0];
    }
    bytes += "last";
    dir.Write("P.TXT", bytes);
    // Each line with the position after it, the one reading after the other.
    auto read = [](bool view) {
        const int handle = OpenFile("P.TXT");
        std::vector<std::pair<std::string, long long>> lines;
        std::string line, rest;
        std::string_view seen;
        while (view ? ReadLineView(handle, 90, seen, rest) : ReadLineCut(handle, 90, line, rest))
            lines.emplace_back(view ? std::string(seen) : line, FilePosition(handle));
        EXPECT_EQ(LastError(), 62);
        CloseFile(handle);
        return lines;
    };
    const auto copied = read(false);
    const auto viewed = read(true);
    ASSERT_GT(copied.size(), 10000u);
    EXPECT_EQ(copied.back().first, "last");
    ASSERT_EQ(viewed.size(), copied.size());
    for (size_t i = 0; i < copied.size(); ++i)
        ASSERT_EQ(viewed[i], copied[i]) << "line " << i + 1;
}

TEST(LineReading, LineEndsAndLongLines) {
    ScratchDir dir;
    const std::string longLine = std::string(20, 'a') + std::string(20, 'b') + "c";
    const struct {
        const char* what;
        std::string bytes;
        bool whole;
        size_t keep;
        std::vector<std::string> lines;
    } cases[] = {
        {"every line end", "A\r\nB\nC\rD", false, std::string::npos, {"A", "B", "C", "D"}},
        {"cut", longLine + "\r\nE\r\n", false, std::string::npos, {std::string(20, 'a'), "E"}},
        {"whole", longLine + "\r\nE\r\n", true, std::string::npos, {longLine, "E"}},
        {"kept in part", longLine + "\nE", true, 25, {longLine.substr(0, 25), "E"}},
        {"empty lines count", "\r\n\r\nX\x1a", false, std::string::npos, {"", "", "X"}},
        {"empty file", "", true, std::string::npos, {}},
    };
    for (const auto& c : cases) {
        int endError = 0;
        EXPECT_EQ(LinesOf(dir, c.bytes, c.whole, 20, c.keep, endError), c.lines) << c.what;
        EXPECT_EQ(endError, 62) << c.what;
    }
}

TEST(LineReading, AFailedReadEndsTheReadingWithItsError) {
    ScratchDir dir;
    for (bool whole : {false, true}) {
        int endError = 0;
        FaultArm(FaultOp::Read, 1, EIO);
        const auto lines = LinesOf(dir, "A\r\nB\r\n", whole, 20, std::string::npos, endError);
        FaultDisarm();
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(endError, 57);
    }
}

} // namespace
