// The tools' two line readings over ReadLine: a line cut to a width, and a
// whole line joined from its pieces.
#include "console/file_services.h"
#include "console/line_reading.h"
#include "platform/fault_seam.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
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
    return lines;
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
