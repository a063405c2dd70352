// The order of a write's steps on the disk, from the fault seam's call log:
// the work file is written, made durable, then renamed over the target, and
// only then is the directory made durable. Failing each call in turn cannot
// show a step that is missing; the order of the calls does.
#include "console/result_file.h"
#include "listing_fixture.h"
#include "platform/fault_seam.h"

#include <cstddef>
#include <sstream>

using namespace listing_test;

namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first call from `from` on of kind `op` whose path ends with `path`
// (and whose new name ends with `to`, when given).
std::size_t Find(const std::vector<FaultCall>& log, std::size_t from, FaultOp op,
                 const std::string& path, const std::string& to = "") {
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].op == op && EndsWith(log[i].path, path) && (to.empty() || EndsWith(log[i].to, to)))
            return i;
    return None;
}

std::string Describe(const std::vector<FaultCall>& log) {
    std::string text;
    for (const FaultCall& c : log)
        text += std::to_string(static_cast<int>(c.op)) + " " + c.path + (c.to.empty() ? "" : " -> " + c.to) + "\n";
    return text;
}

// Asserts the durable order for a write of `work` over `target` in `dir`.
void ExpectDurableOrder(const std::vector<FaultCall>& log, const std::string& dir,
                        const std::string& work, const std::string& target) {
    const std::string shown = Describe(log);
    std::size_t lastWrite = None;
    for (std::size_t i = Find(log, 0, FaultOp::Write, "/" + work); i != None;
         i = Find(log, i + 1, FaultOp::Write, "/" + work))
        lastWrite = i;
    ASSERT_NE(lastWrite, None) << "the work file was never written\n" << shown;
    const std::size_t synced = Find(log, lastWrite, FaultOp::Fsync, "/" + work);
    ASSERT_NE(synced, None) << "the work file was not made durable after its last write\n" << shown;
    const std::size_t renamed = Find(log, 0, FaultOp::Rename, "/" + work, "/" + target);
    ASSERT_NE(renamed, None) << "no rename over the target\n" << shown;
    EXPECT_GT(renamed, synced) << "renamed before it was durable\n" << shown;
    const std::size_t dirSynced = Find(log, renamed, FaultOp::Fsync, dir);
    ASSERT_NE(dirSynced, None) << "the directory was not made durable after the rename\n" << shown;
    EXPECT_EQ(log[dirSynced].path, dir) << shown;
}

class WriteOrderTest : public ListingTest {
  protected:
    std::string Dir() const { return std::filesystem::canonical(dir_).string(); }
};

TEST_F(WriteOrderTest, TheListingWriteInBothMemoryModes) {
    for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
        for (bool backup : {false, true}) {
            WriteAll("LIST.FMS", TestListing(500, 44));
            WriteAll("LIST.BAK", "old backup\r\n");
            ManagerConfig.AutoBackup = backup;
            // The program runs apart from the test: its log comes back as reports.
            Scenario s(
                [&] {
                    Load("LIST.FMS", mode);
                    FmsStore.DeleteLines(1, 1);
                    FaultLogStart();
                    const bool ok = WriteListing();
                    FaultLogStop();
                    for (const FaultCall& c : FaultLog())
                        ScenarioReport(std::to_string(static_cast<int>(c.op)) + "\n" + c.path + "\n" + c.to);
                    return ok ? 0 : 1;
                },
                In(dir_));
            ASSERT_TRUE(s.Ended()) << s.Screen();
            EXPECT_EQ(s.ExitStatus(), 0) << ModeName(mode);
            std::vector<FaultCall> log;
            for (const std::string& r : s.Reports()) {
                std::istringstream in(r);
                std::string op, path, to;
                std::getline(in, op);
                std::getline(in, path);
                std::getline(in, to);
                log.push_back({static_cast<FaultOp>(std::stoi(op)), path, to});
            }
            ExpectDurableOrder(log, Dir(), "LIST.$$$", "LIST.FMS");
            if (backup) {
                // The backup takes its name after the listing, before the directory is synced.
                const std::size_t listed = Find(log, 0, FaultOp::Rename, "/LIST.$$$", "/LIST.FMS");
                const std::size_t backedUp = Find(log, listed, FaultOp::Rename, "/LIST.BAK$", "/LIST.BAK");
                ASSERT_NE(backedUp, None) << Describe(log);
                EXPECT_NE(Find(log, backedUp, FaultOp::Fsync, Dir()), None) << Describe(log);
            }
            DiscardListingInBothModes();
        }
    }
}

TEST_F(WriteOrderTest, AResultFile) {
    WriteAll("OUT.DAT", "old\r\n");
    FaultLogStart();
    ResultFile out;
    ASSERT_TRUE(out.Begin("OUT.DAT"));
    for (int i = 0; i < 5000; ++i) out.Line("a line of the result");
    ASSERT_TRUE(out.Finish());
    FaultLogStop();
    ExpectDurableOrder(FaultLog(), Dir(), "OUT.$$$", "OUT.DAT");
}

} // namespace
