// The message file's records, text walk and navigation, on small files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "board/message_file.h"
#include "board/message_navigation.h"
#include "console/file_services.h"
#include "console/text_utils.h"
#include "message_fixture.h"
#include "platform/dos_fs.h"
#include "support/scratch_dir.h"
#include "platform/fault_seam.h"

using namespace message_test;

namespace {

MessageRecord RecordOf(const std::string& bytes) {
    MessageRecord r;
    r.fill(0);
    std::memcpy(r.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 128));
    return r;
}

// A message file in a scratch directory, opened and read.
class MessageFileTest : public ::testing::Test {
  protected:
    void Open(const std::string& bytes) {
        if (handle_ > 0) CloseFile(handle_);
        dir_.Write("MSG.DAT", bytes);
        handle_ = OpenFile("MSG.DAT");
        ASSERT_GT(handle_, 0);
        file_ = std::make_unique<MessageFileReader>(handle_);
        MessageRecord cp;
        file_->Read(1, cp);
        cursor_.bounds = CheckpointBounds(cp);
    }
    void TearDown() override {
        if (handle_ > 0) CloseFile(handle_);
    }
    // Runs a command's target through the show: a record beyond the end of
    // the file shows nothing and leaves C alone.
    long long Show(long long record) {
        MessageRecord h;
        if (record == 0 || !file_->Read(record, h)) return 0;
        Shown(cursor_, record, HeaderBlockCount(h));
        return HeaderMessageNumber(h);
    }
    ScratchDir dir_;
    int handle_ = 0;
    std::unique_ptr<MessageFileReader> file_;
    MessageCursor cursor_;
};

TEST(MessageRecords, FieldsReadAsStored) {
    MessageRecord cp = RecordOf(Checkpoint(2, 108, 300000));
    EXPECT_EQ(CheckpointBounds(cp).first, 2);
    EXPECT_EQ(CheckpointBounds(cp).lastNumber, 108);
    EXPECT_EQ(CheckpointBounds(cp).available, 300000); // beyond 16 bits
    EXPECT_EQ(FieldNumber(cp, CheckpointField::UserRecordCount), 40000);
    EXPECT_EQ(FieldInt16(cp, CheckpointField::AutoAddSecurity), 5);
    EXPECT_EQ(TrimBlanks(FieldText(cp, CheckpointField::CurrentCallNumber)), "4512");

    Message m{104, {"x"}, "RATIO", 226};
    m.lastRead = std::string("\x01\x02\x5B\x0D\x05\x00", 6);
    MessageRecord h = RecordOf(Header(m, 3));
    EXPECT_EQ(HeaderMessageNumber(h), 104);
    EXPECT_EQ(HeaderBlockCount(h), 3);
    EXPECT_EQ(HeaderStatus(h), MessageKilled);
    EXPECT_EQ(DateLastReadText(h), " 1- 2-91 13: 5");
    h[122] = static_cast<char>(123);
    EXPECT_EQ(DateLastReadText(h).substr(0, 2), "23"); // the last two digits
    EXPECT_EQ(DateLastReadText(RecordOf(Header({1, {}}, 1))), " Not Recieved ");
    EXPECT_EQ(SignedNumberText(5), " 5");
    EXPECT_EQ(SignedNumberText(-5), "-5");
}

TEST(MessageRecords, NumbersReadAsTextToIntDoes) {
    const struct {
        const char* text;
        long long value;
    } cases[] = {{"  12 3", 123}, {"-7", -7}, {"+8x9", 8},
                 {"", 0},         {"abc", 0}, {"1234567", 1234567}};
    for (const auto& c : cases)
        EXPECT_EQ(TextNumber(c.text), c.value) << c.text;
    MessageRecord h = RecordOf(Header({1, {}, "", 225, "-3"}, 0));
    EXPECT_EQ(HeaderBlockCount(h), 0); // a negative count moves nowhere
}

TEST(MessageRecords, TextSplitsAtByte227AndKeeps99Lines) {
    EXPECT_EQ(MessageText("one\xE3two\xE3  ").Lines(),
              (std::vector<std::string>{"one", "two", "  "}));
    EXPECT_EQ(MessageText("").Lines(), std::vector<std::string>{""});
    std::string many;
    for (int i = 1; i <= 150; ++i)
        many += std::to_string(i) + "\xE3";
    const std::vector<std::string> lines = MessageText(many).Lines();
    ASSERT_EQ(lines.size(), 99u);
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(lines.back(), "99");
}

// The lines of any text, whole or given piece by piece (as the records of
// a message are), are those of the plain split at byte 227, 99 at most:
// separators on either side of every 64-byte step, runs of them, the 99th
// line ending inside a piece.
TEST(MessageRecords, TextInPiecesSplitsAsTheWholeDoes) {
    auto model = [](const std::string& text) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        for (;;) {
            const std::size_t cut = text.find('\xE3', at);
            lines.push_back(text.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
            if (cut == std::string::npos || lines.size() == 99) return lines;
            at = cut + 1;
        }
    };
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int round = 0; round < 300; ++round) {
        std::string text(next() % 700, 'a');
        const unsigned every = 1 + round % 9; // from runs of separators to few
        for (std::size_t k = 0; k < text.size(); ++k)
            if (next() % every == 0) text[k] = '\xE3';
        for (std::size_t k : {62u, 63u, 64u, 127u, 128u, 191u})
            if (k < text.size() && round % 2) text[k] = '\xE3';
        const std::vector<std::string> expected = model(text);
        SCOPED_TRACE(round);
        EXPECT_EQ(MessageText(text).Lines(), expected);
        MessageText pieces("left from before\xE3x");
        pieces.Begin();
        for (std::size_t at = 0; at < text.size(); at += 128)
            pieces.Append(text.data() + at, std::min<std::size_t>(128, text.size() - at));
        pieces.End();
        EXPECT_EQ(pieces.Lines(), expected);
    }
}

TEST_F(MessageFileTest, RecordsBeyondTheEndAndCutShortReadAsZero) {
    const std::string bytes = MessageFile(Numbered(2)).substr(0, 3 * 128 + 20); // header 102 cut
    Open(bytes);
    EXPECT_EQ(file_->RecordCount(), 4);
    MessageRecord r;
    bool whole = true;
    EXPECT_TRUE(file_->Read(4, r, &whole));
    EXPECT_FALSE(whole);
    EXPECT_EQ(HeaderMessageNumber(r), 102);
    EXPECT_EQ(r[20], 0);
    EXPECT_FALSE(file_->Read(5, r, &whole));
    EXPECT_FALSE(file_->Read(0, r, &whole));
    EXPECT_EQ(file_->MessageNumberAt(5), 0);
    EXPECT_EQ(file_->WriteStatus(4, MessageKilled).pastEnd, 4); // not a whole header
    EXPECT_EQ(file_->WriteStatus(9, MessageKilled).pastEnd, 9); // beyond the end
    EXPECT_EQ(dir_.Read("MSG.DAT"), bytes);
}

// A failed read reads as zeros and is kept as the error, once; the block
// is read again next time instead of staying zero. The end of the file is
// no error.
TEST_F(MessageFileTest, FailedReadIsKeptAndReadAgain) {
    Open(MessageFile(Numbered(2)));
    EXPECT_EQ(file_->TakeReadError(), 0); // cut short by the end of the file
    MessageRecord r;
    file_->Refresh();
    FaultArm(FaultOp::Read, 1, EIO);
    EXPECT_TRUE(file_->Read(2, r));
    FaultDisarm();
    EXPECT_EQ(HeaderMessageNumber(r), 0);
    EXPECT_EQ(file_->TakeReadError(), DosErrDeviceIo);
    EXPECT_EQ(file_->TakeReadError(), 0);
    EXPECT_TRUE(file_->Read(2, r));
    EXPECT_EQ(HeaderMessageNumber(r), 101);
    EXPECT_EQ(file_->TakeReadError(), 0);
}

TEST_F(MessageFileTest, TextIsReadNoFurtherThanTheFileAndItsBlockCount) {
    Message m{101, {"first", "second"}};
    std::string bytes = MessageFile({m});
    Open(bytes + std::string(128, 'x'));
    EXPECT_EQ(file_->ReadText(2, 2).Lines(),
              (std::vector<std::string>{"first", "second", std::string(115, ' ')}));
    EXPECT_EQ(file_->ReadText(2, 1).Lines(), std::vector<std::string>{""}); // no text records
    EXPECT_EQ(file_->ReadText(2, 0).Lines(), std::vector<std::string>{""});
    EXPECT_EQ(file_->ReadText(2, 9999).LineCount(), 3u); // reaching past the end
}

TEST_F(MessageFileTest, KillWritesOnlyTheStatusByte) {
    std::string bytes = MessageFile(Numbered(600)); // more records than one cache block
    Open(bytes);
    const long long header = 2 + 2 * 550;
    MessageRecord r;
    file_->Read(header, r); // cached before the write
    ASSERT_TRUE(file_->WriteStatus(header, MessageKilled).Ok());
    file_->Read(header, r);
    EXPECT_EQ(HeaderStatus(r), MessageKilled);
    std::string after = dir_.Read("MSG.DAT");
    ASSERT_EQ(after.size(), bytes.size());
    bytes[static_cast<std::size_t>((header - 1) * 128 + 115)] = static_cast<char>(MessageKilled);
    EXPECT_EQ(after, bytes);
}

TEST_F(MessageFileTest, FailedKillLeavesTheFileAsItWas) {
    const std::string bytes = MessageFile(Numbered(3));
    Open(bytes);
    FaultWriteBudget(0, DosErrDiskFull);
    EXPECT_EQ(file_->WriteStatus(4, MessageKilled).error, 61);
    FaultWriteBudget(-1, 0);
    EXPECT_EQ(dir_.Read("MSG.DAT"), bytes);
}

// Messages 101-105 of two records each: headers at records 2, 4, 6, 8, 10.
TEST_F(MessageFileTest, NextPrevFirstAndLastAtTheEnds) {
    Open(MessageFile(Numbered(5)));
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 101); // first command: the first message
    EXPECT_EQ(Show(NextTarget(cursor_, *file_)), 102);
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 101);
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 0); // nothing below the first
    EXPECT_EQ(cursor_.current, 2);                   // C stays on its header
    EXPECT_EQ(Show(NextTarget(cursor_, *file_)), 101); // so Next shows it again

    EXPECT_EQ(Show(LastTarget(cursor_, *file_)), 105);
    EXPECT_EQ(cursor_.current, 12);
    EXPECT_EQ(Show(NextTarget(cursor_, *file_)), 0); // after the last: nothing, C unchanged
    EXPECT_EQ(cursor_.current, 12);
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 104);
    EXPECT_EQ(Show(FirstTarget(cursor_)), 101);
}

TEST_F(MessageFileTest, PrevTakesTheHeaderBeforeWhateverItsNumber) {
    std::vector<Message> ms = Numbered(3);
    ms[1].number = 2; // not above F = 2, still a header
    Open(MessageFile(ms));
    Show(LastTarget(cursor_, *file_));
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 2);
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 101);
}

// Text records whose bytes 1-4 read as message numbers: only the chain of
// headers from F counts, so none of them is ever found, shown or killed.
TEST_F(MessageFileTest, TextRecordsAreNeverTakenForHeaders) {
    std::vector<Message> ms = Numbered(4);     // headers 2, 4, 6, 8
    ms[1].lines = {"  105 callers this week"}; // record 5 reads as 105
    ms[2].lines = {"  101 and more"};          // record 7 reads as 101
    Open(MessageFile(ms, 105));                // L = 105, but no message 105
    EXPECT_EQ(SearchTarget(cursor_, *file_, 105), 0);
    EXPECT_EQ(LastTarget(cursor_, *file_), 0);
    EXPECT_EQ(SearchTarget(cursor_, *file_, 101), 2); // backward from A: not record 7
    EXPECT_EQ(SearchTarget(cursor_, *file_, 0), 0);   // text of blanks reads as 0
    Show(SearchTarget(cursor_, *file_, 104));
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 103);
    EXPECT_EQ(cursor_.current, 8);

    const struct {
        long long record;
        bool header;
    } cases[] = {{2, true}, {3, false}, {4, true},   {5, false}, {7, false},
                 {8, true}, {9, false}, {10, false}, {1, false}, {0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsMessageHeader(cursor_.bounds, *file_, c.record), c.header) << c.record;
}

// Counts that lead nowhere end the chain: a count of 0, one past the end of
// the file, one past A, a negative one.
TEST_F(MessageFileTest, HostileChainsEndAtOnce) {
    const struct {
        const char* count;
        long long stillHeader; // the last record the chain reaches
    } cases[] = {{"0", 4}, {"9999", 4}, {"-3", 4}, {"7", 4}};
    for (const auto& c : cases) {
        std::vector<Message> ms = Numbered(4); // headers 2, 4, 6, 8; A = 10
        ms[1].blockCount = c.count;
        Open(MessageFile(ms) + std::string(128 * 3, '\0'));
        EXPECT_TRUE(IsMessageHeader(cursor_.bounds, *file_, c.stillHeader)) << c.count;
        EXPECT_FALSE(IsMessageHeader(cursor_.bounds, *file_, 6)) << c.count;
        EXPECT_FALSE(IsMessageHeader(cursor_.bounds, *file_, 9)) << c.count;
        EXPECT_EQ(SearchTarget(cursor_, *file_, 104), 0) << c.count;
        EXPECT_EQ(LastTarget(cursor_, *file_), 0) << c.count;
    }
}

TEST_F(MessageFileTest, SearchDirectionFollowsAThirdOfTheLastNumber) {
    // The same number twice: which one is found tells the direction.
    std::vector<Message> ms = Numbered(4);
    ms[3].number = 101;
    Open(MessageFile(ms, 300));                       // L / 3 = 100
    EXPECT_EQ(SearchTarget(cursor_, *file_, 101), 8); // at or above: backward from A
    ms[3].number = 99;
    ms[0].number = 99;
    Open(MessageFile(ms, 300));
    EXPECT_EQ(SearchTarget(cursor_, *file_, 99), 2); // below: forward from F
    EXPECT_EQ(SearchTarget(cursor_, *file_, 555), 0);
}

TEST_F(MessageFileTest, ZeroBlockCountShowsTheSameMessageAndNeverStalls) {
    std::vector<Message> ms = Numbered(3);
    ms[1].blockCount = "0";
    Open(MessageFile(ms));
    EXPECT_EQ(Show(NextTarget(cursor_, *file_)), 101);
    EXPECT_EQ(Show(NextTarget(cursor_, *file_)), 102);
    EXPECT_EQ(Show(NextTarget(cursor_, *file_)), 102); // a count of 0 moves nowhere
    EXPECT_EQ(Show(PrevTarget(cursor_, *file_)), 101);
    EXPECT_EQ(KillTarget(cursor_), 2);
}

TEST_F(MessageFileTest, CheckpointPointingPastTheFileFindsNothing) {
    std::string bytes = MessageFile(Numbered(2));
    bytes.replace(67, 7, "9000   "); // F far beyond the end
    bytes.replace(74, 7, "-5     ");
    Open(bytes);
    EXPECT_EQ(Show(NextTarget(cursor_, *file_)), 0);
    EXPECT_EQ(Show(LastTarget(cursor_, *file_)), 0);
    EXPECT_EQ(SearchTarget(cursor_, *file_, 101), 0);
    EXPECT_EQ(KillTarget(cursor_), 0);
}

} // namespace
