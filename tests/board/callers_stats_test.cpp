// The counts the statistics pictures and pages draw from the callers log.
#include <gtest/gtest.h>

#include "board/callers_stats.h"
#include "console/file_services.h"
#include "platform/dos_fs.h"
#include "platform/fault_seam.h"
#include "support/scratch_dir.h"

namespace {

// Joins the texts into one log image of fixed 64-byte records with no separators. Each text is
// blank-padded or cut to 64, so the loop takes a copy it may resize.
std::string Log(const std::vector<std::string>& lines) {
    std::string out;
    for (std::string l : lines) {
        l.resize(64, ' ');
        out += l;
    }
    return out;
}

// Runs the count over a real file: the length of the open file gives the record count, and the
// reader works on the handle until it is closed. The checks are EXPECT because a gtest ASSERT
// cannot be used in a function that returns a value.
CallersStats Count(const std::string& bytes) {
    ScratchDir dir;
    dir.Write("CALLERS", bytes);
    const int handle = OpenFile("CALLERS");
    EXPECT_GT(handle, 0);
    CallersLogReader log(handle, CallerRecordCount(FileLength(handle)));
    CallersStats stats;
    EXPECT_TRUE(CountCallers(log, stats));
    CloseFile(handle);
    return stats;
}

TEST(CallersStats, CountsCallsTheirHoursDaysRatesAndEvents) {
    const CallersStats s = Count(Log({
        "OLD.ZIP >> uploaded 1 bytes", // before any logon: totals only
        "} JOHN SMITH",
        "JOHN SMITH on at 03-17-93  07:41:30 2400 BAUD,N,8,1",
        "A.ZIP >> uploaded 33,418 bytes",
        "B.ZIP Downloaded Zmodem",
        "} LINDA PARK",
        "LINDA PARK on at 03-18-93  23:05:00 14400 BAUD,N,8,1",
        "C.ZIP Downloaded Xmodem",
        "D.ZIP Downloaded Xmodem",
        "JOHN SMITH on at 03-21-93  07:01:44 LOCAL",
        "BAD DATE on at 13-40-93  99:00:00 2400 BAUD",
    }));
    // The "}" lines are no logons; the call with the impossible date still is one.
    EXPECT_EQ(s.logons, 4);
    // OLD.ZIP and A.ZIP. The first comes before any logon, so JOHN SMITH is credited with one
    // upload only.
    EXPECT_EQ(s.uploads, 2);
    EXPECT_EQ(s.downloads, 3);
    EXPECT_EQ(s.undated, 1);
    EXPECT_EQ(s.perHour[7], 2);
    EXPECT_EQ(s.perHour[23], 1);
    // 03-17-93 was a Wednesday, 03-18-93 a Thursday, 03-21-93 a Sunday.
    EXPECT_EQ(s.perWeekday[3], 1);
    EXPECT_EQ(s.perWeekday[4], 1);
    EXPECT_EQ(s.perWeekday[0], 1);
    ASSERT_EQ(s.callers.size(), 3u);
    EXPECT_EQ(s.callers[0].name, "JOHN SMITH");
    EXPECT_EQ(s.callers[0].calls, 2);
    EXPECT_EQ(s.callers[0].uploads, 1);
    EXPECT_EQ(s.callers[0].downloads, 1);
    const auto down = TopCallers(s, &CallerTally::downloads, 10);
    // Three callers and a limit of 10 give two entries: a caller without downloads is left out.
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].name, "LINDA PARK");
    EXPECT_EQ(down[0].downloads, 2);
    // 2400, 14400 and LOCAL. The undated call counts here too, which makes two calls at 2400.
    ASSERT_EQ(s.rates.size(), 3u);
    EXPECT_EQ(s.rates[0].rate, "2400");
    EXPECT_EQ(s.rates[0].calls, 2);
    // The five days end at the newest day in the log, not today, and run oldest first.
    const std::vector<long long> days = CallsOnLastDays(s, 5);
    EXPECT_EQ(days, (std::vector<long long>{1, 1, 0, 0, 1})); // 17th..21st
    EXPECT_EQ(DateOfDay(NewestDay(s)), "03-21-93");
}

TEST(CallersStats, DatesAcrossTheCenturyAndBadOnes) {
    // Where ok is set, back is the text DateOfDay must return: slashes come back as dashes. Years
    // 80-99 belong to the 1900s and 00-79 to the 2000s, so 02-29-00 is a leap day.
    struct Case {
        const char* text;
        bool ok;
        const char* back;
    } cases[] = {
        {"02-29-00", true, "02-29-00"}, {"02-29-99", false, ""}, {"12-31-79", true, "12-31-79"},
        {"01-01-80", true, "01-01-80"}, {"03/17/93", true, "03-17-93"}, {"03-17/93", false, ""},
        {"00-10-93", false, ""},        {"1A-10-93", false, ""},
    };
    for (const Case& c : cases) {
        int day = 0;
        EXPECT_EQ(DayOfDate(c.text, day), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(DateOfDay(day), c.back) << c.text;
        }
    }
    int d80 = 0, d79 = 0;
    ASSERT_TRUE(DayOfDate("01-01-80", d80));
    ASSERT_TRUE(DayOfDate("12-31-79", d79));
    EXPECT_LT(d80, d79); // 1980 before 2079
}

TEST(CallersStats, EmptyLogCountsNothing) {
    const CallersStats s = Count("");
    EXPECT_EQ(s.logons, 0);
    // With no dated call the newest day is -1, yet each day asked for still gets its zero.
    EXPECT_EQ(NewestDay(s), -1);
    EXPECT_EQ(CallsOnLastDays(s, 3), (std::vector<long long>{0, 0, 0}));
}

int Progress = 0;

// A read that fails leaves the counts short and its error for the caller;
// a long log calls the progress routine as it goes.
TEST(CallersStats, ReadErrorIsKeptAndProgressIsCalled) {
    ScratchDir dir;
    std::string log;
    for (int i = 0; i < 40000; ++i) log += Log({"ANN on at 03-17-93  07:41:30 2400 BAUD"});
    dir.Write("CALLERS", log);
    const int handle = OpenFile("CALLERS");
    ASSERT_GT(handle, 0);
    CallersLogReader reader(handle, CallerRecordCount(FileLength(handle)));
    CallersStats stats;
    Progress = 0;
    EXPECT_TRUE(CountCallers(reader, stats, [] { ++Progress; }));
    EXPECT_EQ(Progress, 2); // at 16384 and 32768 records
    EXPECT_EQ(stats.logons, 40000);
    EXPECT_EQ(stats.readError, 0);

    // The same stats go in again holding 40000, so the lower figure below also shows that a count
    // starts afresh.
    FaultArm(FaultOp::Read, 3, EIO);
    EXPECT_FALSE(CountCallers(reader, stats));
    FaultDisarm();
    EXPECT_EQ(stats.readError, DosErrDeviceIo);
    EXPECT_LT(stats.logons, 40000);
    CloseFile(handle);
}

} // namespace
