// The callers log's records and what each view takes from them.
#include <gtest/gtest.h>

#include <random>

#include "board/callers_log.h"
#include "console/file_services.h"
#include "support/scratch_dir.h"

namespace {

std::string Rec(std::string text) {
    text.resize(64, ' ');
    return text;
}

std::string Log(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += Rec(l);
    return out;
}

std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

class CallersLogTest : public ::testing::Test {
  protected:
    CallersLogReader& Open(const std::string& bytes) {
        dir_.Write("CALLERS", bytes);
        handle_ = OpenFile("CALLERS");
        EXPECT_GT(handle_, 0);
        log_ = std::make_unique<CallersLogReader>(handle_, CallerRecordCount(FileLength(handle_)));
        return *log_;
    }
    void TearDown() override {
        if (handle_ > 0) CloseFile(handle_);
    }
    std::vector<std::string> Lines(int view) {
        CallersLines lines(*log_, view);
        std::vector<std::string> out;
        for (std::string line; lines.Next(line);)
            out.push_back(Trim(line));
        return out;
    }
    // Each group as its heading followed by its marker lines.
    std::vector<std::vector<std::string>> Groups(const std::string& name, int view) {
        CallerGroups groups(*log_, name, view);
        std::vector<std::vector<std::string>> out;
        for (CallerGroup g; groups.Next(g);) {
            out.push_back({Trim(g.heading)});
            for (long long r : g.marked)
                out.back().push_back(Trim(std::string(log_->Record(r))));
        }
        return out;
    }
    ScratchDir dir_;
    int handle_ = 0;
    std::unique_ptr<CallersLogReader> log_;
};

TEST_F(CallersLogTest, WholeRecordsOnlyNewestFirst) {
    Open(Log({"oldest", "middle", "newest"}) + "TAILBYTES!");
    EXPECT_EQ(log_->Count(), 3);
    EXPECT_EQ(Lines(CallersImage), (std::vector<std::string>{"newest", "middle", "oldest"}));
    Open("");
    EXPECT_TRUE(Lines(CallersImage).empty());
    EXPECT_TRUE(Lines(CallersStatistics).empty());
    EXPECT_EQ(CallerRecordCount(63), 0);
}

TEST_F(CallersLogTest, MarkerLinesMatchExactlyWithinOneRecord) {
    std::string split =
        Rec("a") + std::string(60, ' ') + ">> u" + "ploaded across" + std::string(50, ' ');
    Open(Log({"A.ZIP >> uploaded 10 bytes", "B.ZIP Downloaded Zmodem", "c.zip downloaded"}) +
         split + Log({"D.ZIP Downloaded", "E.ZIP >> Uploaded"}));
    EXPECT_EQ(Lines(CallersUploads), std::vector<std::string>{"A.ZIP >> uploaded 10 bytes"});
    EXPECT_EQ(Lines(CallersDownloads),
              (std::vector<std::string>{"D.ZIP Downloaded", "B.ZIP Downloaded Zmodem"}));
}

// The summary line: name in 1-30, the two fields in 32-39 and 41-48, the
// speed in 50-64.
std::string Summary(std::string name, const std::string& date, const std::string& time,
                    const std::string& speed) {
    name.resize(30, ' ');
    return Trim(name + " " + date + " " + time + " " + speed);
}

TEST(CallersStatistics, LineFromTheJoinedRecords) {
    const std::string name31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"; // "on at" at position 32
    const struct {
        std::string joined, line;
    } cases[] = {
        {Rec("JOHN SMITH on at 03-15-93  21:02:11 2400 BAUD,N,8,1") + Rec(""),
         Summary("JOHN SMITH", "03-15-93", "21:02:11", "2400 BAUD,N,8,1")},
        // A rate of more than four digits is shown whole, from its first.
        {Rec("JOHN SMITH on at 03-15-93  21:02:11 14400 BAUD,N,8,1") + Rec(""),
         Summary("JOHN SMITH", "03-15-93", "21:02:11", "14400 BAUD,N,8,")},
        {Rec("JOHN SMITH on at 03-15-93  21:02:11 115200 BAUD") + Rec(""),
         Summary("JOHN SMITH", "03-15-93", "21:02:11", "115200 BAUD")},
        {Rec("JOHN SMITH on at 03-15-93  21:02:11 300 BAUD,N,8,1") + Rec(""),
         Summary("JOHN SMITH", "03-15-93", "21:02:11", " 300 BAUD,N,8,1")},
        {Rec("TARN SYSOP on at 03-19-93  23:40:00 LOCAL") + Rec("  NO SPEED HERE"),
         Summary("TARN SYSOP", "03-19-93", "23:40:00", "No Baud Found")},
        // The name cut to 30; " BAUD" running on into the record joined.
        {name31 + "on at 03-15-93  21:02:11 9600 BAU" + Rec("D,N,8,1"),
         Summary(name31.substr(0, 30), "03-15-93", "21:02:11", "9600 BAUD,N,8,1")},
        {Rec("on at 03-15-93  21:02:11") + Rec(""),
         Summary("", "03-15-93", "21:02:11", "No Baud Found")},
        // " BAUD" at the very start: blanks stand before the record.
        {Rec(" BAUD X on at 01-01-93  00:00:00") + Rec(""),
         Summary(" BAUD X", "01-01-93", "00:00:00", "     BAUD X on ")},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.joined.size(), 128u);
        const std::string line = StatisticsLine(c.joined);
        EXPECT_EQ(line.size(), 64u);
        EXPECT_EQ(Trim(line), c.line) << c.joined;
    }
}

TEST_F(CallersLogTest, StatisticsJoinEachLogonWithTheRecordBeforeIt) {
    Open(
        Log({"BOB on at 03-21-93  08:01:44", "} BOB logged off", "AL on at 01-01-93  10:00:00 2400",
             " BAUD,N,8,1", "CY on at 02-02-93  11:11:11 1200 BAUD"}));
    // Newest first; the record joined below a logon is passed over, and a
    // logon in record 1 has blanks below it.
    EXPECT_EQ(Lines(CallersStatistics),
              (std::vector<std::string>{Summary("CY", "02-02-93", "11:11:11", "1200 BAUD"),
                                        Summary("AL", "01-01-93", "10:00:00", "No Baud Found"),
                                        Summary("BOB", "03-21-93", "08:01:44", "No Baud Found")}));
}

// Oldest first, as the board writes them.
const std::vector<std::string> Calls = {
    "JOHN on at 03-15-93  21:02:11 2400 BAUD",
    "  README.TXT Downloaded",
    "  A.ZIP >> uploaded",
    "} JOHN logged off", // call 1 of JOHN
    "  JOHN: 23 min",    // its heading
    "MARY on at 03-16-93  19:30:45 2400 BAUD",
    "  Left a comment",
    "} MARY logged off", // ends JOHN's call 2 below; holds no JOHN
    "  MARY: 14 min",
    "JOHN on at 03-20-93  21:14:07 2400 BAUD",
    "  B.ZIP Downloaded",
    "  C.ZIP Downloaded",
    "} JOHN logged off", // call 2 of JOHN
    "  JOHN: 27 min",
    "  john reads here",
};

TEST_F(CallersLogTest, GroupsOfOneCallerNewestFirst) {
    Open(Log(Calls));
    EXPECT_EQ(Groups("JOHN", CallersDownloadsByCaller),
              (std::vector<std::vector<std::string>>{
                  {"  JOHN: 27 min", "  C.ZIP Downloaded", "  B.ZIP Downloaded"},
                  {"  JOHN: 23 min", "  README.TXT Downloaded"}}));
    EXPECT_EQ(Groups("JOHN", CallersUploadsByCaller),
              (std::vector<std::vector<std::string>>{{"  JOHN: 23 min", "  A.ZIP >> uploaded"}}));
    EXPECT_TRUE(Groups("john", CallersDownloadsByCaller).empty()); // matched exactly
    EXPECT_TRUE(Groups("NOBODY", CallersDownloadsByCaller).empty());
    EXPECT_TRUE(Groups("MARY", CallersDownloadsByCaller).empty()); // a call without any
}

TEST_F(CallersLogTest, BoundaryLineEndingAGroupStartsTheCallerNextCall) {
    // Two calls of JOHN one after the other: the boundary that ends the
    // newer call's group is the older call's anchor, so both are listed.
    Open(Log({"  W.ZIP Downloaded", "} MARY off", "  X.ZIP Downloaded", "} JOHN again",
              "  JOHN: 2 min", "  Y.ZIP Downloaded", "} JOHN off", "  JOHN: 1 min"}));
    EXPECT_EQ(Groups("JOHN", CallersDownloadsByCaller),
              (std::vector<std::vector<std::string>>{{"  JOHN: 1 min", "  Y.ZIP Downloaded"},
                                                     {"  JOHN: 2 min", "  X.ZIP Downloaded"}}));
    // A boundary that ends a group and holds a marker counts in both.
    Open(Log({"  Z.ZIP Downloaded", "} JOHN Downloaded", "} JOHN off", "  JOHN: 1 min"}));
    EXPECT_EQ(Groups("JOHN", CallersDownloadsByCaller),
              (std::vector<std::vector<std::string>>{{"  JOHN: 1 min", "} JOHN Downloaded"},
                                                     {"} JOHN off", "  Z.ZIP Downloaded"}}));
    // An anchor in the newest record has nothing after it: it heads itself.
    Open(Log({"  X.ZIP Downloaded", "} JOHN off"}));
    EXPECT_EQ(Groups("JOHN", CallersDownloadsByCaller),
              (std::vector<std::vector<std::string>>{{"} JOHN off", "  X.ZIP Downloaded"}}));
}

// A text that ends on the last byte of a record that is the last of a
// block of the reader, or of the file, is found like any other.
TEST_F(CallersLogTest, MatchEndingOnTheLastByteOfABlockOrTheFile) {
    const std::string atEnd = std::string(54, ' ') + "Downloaded";
    const std::string nameAtEnd = std::string(58, ' ') + "} ANN";
    for (const long long records : {1024LL, 2048LL, 1500LL}) {
        std::vector<std::string> lines(static_cast<std::size_t>(records), "idle");
        lines[1023] = atEnd;                                      // last of the first block
        lines[static_cast<std::size_t>(records - 1)] = atEnd;     // last of the file
        lines[static_cast<std::size_t>(records - 3)] = nameAtEnd; // an anchor
        lines[static_cast<std::size_t>(records - 4)] = "  Q.ZIP Downloaded";
        Open(Log(lines));
        std::vector<std::string> want = {atEnd, "  Q.ZIP Downloaded"};
        if (records != 1024) want.push_back(atEnd);
        EXPECT_EQ(Lines(CallersDownloads), want) << records;
        EXPECT_EQ(Groups("ANN", CallersDownloadsByCaller).size(), 1u) << records;
    }
}

// Over many blocks, the block-wise search finds what a record-by-record
// reading of the rules finds.
TEST_F(CallersLogTest, LargeLogMatchesARecordByRecordScan) {
    const char* events[] = {"} ANN off", "  F.ZIP Downloaded", "  G >> uploaded",
                            "ANN on at 1 BAUD", "idle"};
    std::mt19937 rng(7);
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i)
        lines.push_back(std::string(rng() % 40, '.') + events[rng() % 5]);
    Open(Log(lines));
    std::vector<std::string> downloads;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->find("Downloaded") != std::string::npos && it->size() <= 64)
            downloads.push_back(*it);
    EXPECT_EQ(Lines(CallersDownloads), downloads);

    std::size_t groups = 0, marked = 0;
    for (long long r = 5000; r >= 1;) {
        const std::string& l = lines[static_cast<std::size_t>(r - 1)];
        if (l.find("} ") == std::string::npos || l.find("ANN") == std::string::npos) {
            --r;
            continue;
        }
        std::size_t n = 0;
        long long k = r - 1;
        for (; k >= 1; --k) {
            const std::string& b = lines[static_cast<std::size_t>(k - 1)];
            if (b.find(">> uploaded") != std::string::npos) ++n;
            if (b.find("} ") != std::string::npos) break;
        }
        if (n) ++groups, marked += n;
        r = k; // the boundary that ended the group may be the next anchor
    }
    std::size_t gotGroups = 0, gotMarked = 0;
    CallerGroups g(*log_, "ANN", CallersUploadsByCaller);
    for (CallerGroup group; g.Next(group);)
        ++gotGroups, gotMarked += group.marked.size();
    EXPECT_EQ(gotGroups, groups);
    EXPECT_EQ(gotMarked, marked);
}

} // namespace
