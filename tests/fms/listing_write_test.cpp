// The listing write's promises one by one: what a load and write without an
// edit gives, another program's lock, and listings larger than 32 bits can
// count.
#include "console/file_services.h"
#include "console/keys.h"
#include "listing_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>

using namespace listing_test;

namespace {

class ListingWriteTest : public ListingTest {};

// A listing whose last line is shorter than its record, or has no line
// end, is made a whole record (its text blank-padded, then CR LF) by the
// first write; loading and writing it again gives the same bytes, in both
// memory modes.
TEST_F(ListingWriteTest, SecondRoundTripGivesTheSameBytes) {
    const std::string entry = TestRecord(1, 44);
    const struct {
        const char* what;
        std::string bytes;
        std::string written; // by the first write
    } cases[] = {
        {"short last line", entry + entry.substr(0, 36) + "\r\n",
         entry + WithLineEnd(entry.substr(0, 36), 44).substr(0, 82)},
        {"no line end", "AB", WithLineEnd("AB", 44).substr(0, 82)},
        {"blank record", entry + std::string(82, ' '), entry + WithLineEnd("", 44).substr(0, 82)},
    };
    for (Mode mode : {Mode::Ordinary, Mode::Expanded}) {
        for (const auto& c : cases) {
            WriteAll("LIST.FMS", c.bytes);
            std::string first, second;
            Scenario s(
                [mode, this] {
                    for (int round = 0; round < 2; ++round) {
                        Load("LIST.FMS", mode);
                        if (!WriteListing()) return 1;
                        ScenarioReport(ReadAll("LIST.FMS"));
                    }
                    return 0;
                },
                In(dir_));
            const std::string where = std::string(ModeName(mode)) + ", " + c.what;
            ASSERT_TRUE(s.Ended()) << where << "\n" << s.Screen();
            ASSERT_EQ(s.Reports().size(), 2u) << where;
            first = s.Reports()[0];
            second = s.Reports()[1];
            EXPECT_EQ(first, c.written) << where;
            EXPECT_EQ(second, first) << where << ": grew from " << first.size() << " to " << second.size();
        }
    }
}

// Another program holds a write lock on the listing (an ordinary POSIX
// lock): Write File is refused with the sharing conflict and the listing
// stays, with file sharing on or off.
TEST_F(ListingWriteTest, AnotherProgramsLockRefusesTheWrite) {
    const std::string original = TestListing(50, 44);
    for (bool sharing : {false, true}) {
        WriteAll("LIST.FMS", original);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t holder = ::fork();
        if (holder == 0) {
            int fd = ::open("LIST.FMS", O_RDWR);
            struct flock fl{};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0) ::_exit(1);
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        Scenario s(
            [sharing] {
                ManagerConfig.DescLength = 44;
                ManagerConfig.FileSharing = sharing;
                CurFile = "LIST.FMS";
                LoadListing(); // with sharing on, the load itself is refused
                if (!Flag(FmsLoaded)) {
                    ManagerConfig.FileSharing = false;
                    ScenarioReport("load refused");
                    LoadListing();
                    ManagerConfig.FileSharing = true;
                }
                FmsStore.DeleteLines(1, 9);
                ScenarioReport(WriteListing() ? "written" : "not written");
                return 0;
            },
            In(dir_));
        bool told = false;
        for (int i = 0; i < 3 && !s.Ended(); ++i) {
            told |= s.Contains("Error 86 occurred - Sharing conflict");
            s.Key(Key::Enter);
        }
        EXPECT_TRUE(told) << "sharing " << sharing;
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().back(), "not written") << "sharing " << sharing;
        EXPECT_EQ(ReadAll("LIST.FMS"), original) << "sharing " << sharing;
        EXPECT_FALSE(Exists("LIST.$$$"));
    }
}

// Sizes beyond 32 bits are measured whole (a sparse file of 5 GiB); the
// 30-byte directory record, which holds 32 bits, shows the largest value.
// Such a listing is refused before anything is written when the pages
// cannot hold it.
TEST_F(ListingWriteTest, FilesBeyondFourGigabytesAreMeasuredWhole) {
    const long long size = 5LL << 30;
    {
        int fd = ::open("HUGE.FMS", O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }
    EXPECT_EQ(FileSize("HUGE.FMS"), size);
    uint32_t total = 0;
    std::vector<DirRecord> records = ReadDirectory("HUGE.FMS", total);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(DirRecordSize(records[0]), 0xFFFFFFFFu);

    WriteAll("SMALL.FMS", TestListing(10, 44));
    Scenario s(
        [this] {
            Load("SMALL.FMS", Mode::Expanded);
            CurFile = "HUGE.FMS";
            LoadListing();
            ScenarioReport(std::to_string(Flag(FmsLoaded)) + std::to_string(Flag(LoadFailed)));
            return 0;
        },
        In(dir_, {{"TARN_EMS_PAGES", "64"}}));
    EXPECT_TRUE(s.Contains("Not Enough Available Memory to Load")) << s.Screen();
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), "01");
    EXPECT_EQ(std::filesystem::file_size("HUGE.FMS"), static_cast<uintmax_t>(size));
}

} // namespace
