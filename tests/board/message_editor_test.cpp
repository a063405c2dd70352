// The message editor on the headless screen, with small message files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "board/message_editor.h"
#include "board_screen.h"
#include "console/app_state.h"
#include "console/keys.h"
#include "console/result_file.h"
#include "message_fixture.h"
#include "platform/dos_fs.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"
#include "platform/fault_seam.h"

using namespace board_test;
using namespace message_test;

namespace {

// Runs the editor inside a Scenario. The return value is 0 whatever happens, so the tests judge by
// the screen and by the bytes left in MSG.DAT.
int RunEditor() {
    ManagerConfig.MessageFile = "MSG.DAT";
    MessageEditor();
    return 0;
}

TEST(MessageEditor, ShowsTheCheckpointThenMessagesWithTheirText) {
    ScratchDir dir;
    std::vector<Message> ms = Numbered(2);
    ms[0].password = "SECRET";
    // Month, day, year, hour and minute take one byte each: 1, 2, 0x5B = 91, 0x0D = 13 and 5 come
    // out below as " 1- 2-91 13: 5".
    ms[0].lastRead = std::string("\x01\x02\x5B\x0D\x05\x00", 6);
    dir.Write("MSG.DAT", MessageFile(ms));
    Scenario s(RunEditor, In(dir));
    EXPECT_EQ(At(s, 4, 20, 25), "Message CheckPoint Record");
    EXPECT_EQ(At(s, 6, 7, 24), "Last Message #: 102     ");
    EXPECT_EQ(At(s, 6, 35, 20), "Current Call #: 4512");
    // 40000 does not fit a signed 16-bit integer, so this also checks that the count is read wider
    // than that.
    EXPECT_EQ(At(s, 7, 7, 25), "# of User Records:  40000");
    EXPECT_EQ(At(s, 7, 35, 20), "Auto Add Security: 5");
    EXPECT_EQ(At(s, 10, 35, 26), "Record # Messages Begin: 2");
    EXPECT_EQ(At(s, 25, 10, 25), "MSG.DAT" + std::string(18, ' '));
    EXPECT_EQ(At(s, 25, 65, 6), "654321");
    EXPECT_EQ(At(s, 4, 66, 9), "  Next   ");

    s.Key(Key::Enter); // Next: the first message
    EXPECT_EQ(At(s, 4, 7, 20), "Message Number: 101 ");
    EXPECT_EQ(At(s, 5, 40, 17), "Indicator: Active");
    EXPECT_EQ(At(s, 6, 7, 16), "From: SENDER 101");
    EXPECT_EQ(At(s, 9, 7, 30), "Date Last Read:  1- 2-91 13: 5");
    EXPECT_EQ(At(s, 9, 40, 12), "Security:  5");
    EXPECT_EQ(At(s, 7, 40, 18), "PassWord: ********");
    EXPECT_FALSE(s.Contains("SECRET"));
    EXPECT_EQ(At(s, 13, 1, 12), "Text of 101 ");
    EXPECT_EQ(At(s, 24, 50, 12), "\x18\x19 Esc quits");
    s.Key(Key::Esc);
    EXPECT_EQ(At(s, 13, 1, 12), At(s, 14, 1, 12)); // the rows below came back
    Pick(s, 1, 1);
    EXPECT_EQ(At(s, 4, 7, 20), "Message Number: 102 ");
    // Message 102 has no password, so the field stays blank instead of showing asterisks.
    EXPECT_EQ(At(s, 7, 40, 12), "PassWord:   ");
    // The first Esc leaves the message text, the second leaves the commands and ends the editor.
    s.Key(Key::Esc);
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
}

TEST(MessageEditor, ViewerStopsWithLine89AtTheTop) {
    ScratchDir dir;
    Message m{101, {}};
    for (int i = 1; i <= 120; ++i)
        m.lines.push_back("line " + std::to_string(i));
    dir.Write("MSG.DAT", MessageFile({m}));
    Scenario s(RunEditor, In(dir));
    s.Key(Key::Enter);
    for (int i = 0; i < 100; ++i)
        s.Key(Key::Down);
    EXPECT_EQ(At(s, 13, 1, 8), "line 89 ");
    EXPECT_EQ(At(s, 23, 1, 8), "line 99 ");
    s.Key(Key::Right);
    s.Key(Key::Right);
    EXPECT_EQ(At(s, 13, 1, 8), "ne 89   ");
    s.Key('x'); // ordinary keys change nothing
    s.Key(Key::Left);
    s.Key(Key::Up);
    EXPECT_EQ(At(s, 13, 1, 8), "ine 88  ");
}

// Enter counts as a refusal just like N, and a lower-case y is accepted. Either way the message is
// shown again with its current status.
TEST(MessageEditor, KillOnlyOnY) {
    const struct {
        int key;
        bool killed;
    } cases[] = {{'N', false}, {Key::Enter, false}, {'y', true}};
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string bytes = MessageFile(Numbered(3));
        dir.Write("MSG.DAT", bytes);
        Scenario s(RunEditor, In(dir));
        Pick(s, 1, 5); // Search
        EXPECT_TRUE(s.Contains("Record Number to Locate ?"));
        s.Type("102");
        s.Key(Key::Enter);
        EXPECT_EQ(At(s, 4, 7, 19), "Message Number: 102");
        s.Key(Key::Esc);
        Pick(s, 5, 7); // Delete
        EXPECT_TRUE(s.Contains("Message will be marked Killed. Really Kill?"));
        s.Key(c.key);
        EXPECT_FALSE(s.Contains("Really Kill?"));
        EXPECT_EQ(At(s, 4, 7, 19), "Message Number: 102"); // shown again
        EXPECT_EQ(At(s, 5, 40, 17), c.killed ? "Indicator: Killed" : "Indicator: Active");
        s.Key(Key::Esc);
        s.Key(Key::Esc);
        std::string expected = bytes;
        // Records are 128 bytes and counted from 1, so header 102 in record 4 starts at byte 3 *
        // 128. Its status is at offset 115, and 226 marks it killed. Comparing the whole file
        // proves that no other byte moved.
        if (c.killed) expected[3 * 128 + 115] = static_cast<char>(226);
        EXPECT_EQ(dir.Read("MSG.DAT"), expected) << c.key;
    }
}

// The newest message is a header alone (no text records) in the file's
// last whole record: the end of the chain is still a message. Last, Search
// and Next reach it and Kill marks it, whether A names the record after it
// or is not set, and with a record cut short after it.
TEST(MessageEditor, TheNewestMessageAloneInTheLastWholeRecord) {
    const struct {
        const char* what;
        const char* available; // A as stored; empty: the record after 103
        std::string tail;      // bytes after the last whole record
    } cases[] = {{"A after it", "", ""}, {"A not set", "0", ""}, {"a record cut short after it", "", "partial"}};
    for (const auto& c : cases) {
        ScratchDir dir;
        std::vector<Message> ms = Numbered(2); // headers 2 and 4
        ms.push_back({103, {}});               // the header alone at record 6
        std::string bytes = MessageFile(ms);
        ASSERT_EQ(bytes.size(), 6u * 128);
        if (*c.available) PutField(bytes, 74, 7, c.available);
        bytes += c.tail;
        dir.Write("MSG.DAT", bytes);
        Scenario s(RunEditor, In(dir));
        Pick(s, 1, 4); // Last
        EXPECT_EQ(At(s, 4, 7, 19), "Message Number: 103") << c.what;
        EXPECT_EQ(At(s, 13, 1, 80), std::string(80, ' ')) << c.what; // no text
        s.Key(Key::Esc);
        Pick(s, 4, 3); // First
        EXPECT_EQ(At(s, 4, 7, 19), "Message Number: 101") << c.what;
        s.Key(Key::Esc);
        Pick(s, 3, 5); // Search
        s.Type("103");
        s.Key(Key::Enter);
        EXPECT_EQ(At(s, 4, 7, 19), "Message Number: 103") << c.what;
        s.Key(Key::Esc);
        Pick(s, 5, 3);
        s.Key(Key::Esc);
        int from = 3;
        for (const char* number : {"102", "103"}) {
            Pick(s, from, 1); // Next
            from = 1;
            EXPECT_EQ(At(s, 4, 7, 19), std::string("Message Number: ") + number) << c.what;
            s.Key(Key::Esc);
        }
        Pick(s, 1, 7); // Delete
        ASSERT_TRUE(s.Contains("Really Kill?")) << c.what;
        s.Key('Y');
        EXPECT_EQ(At(s, 4, 7, 19), "Message Number: 103") << c.what;
        EXPECT_EQ(At(s, 5, 40, 17), "Indicator: Killed") << c.what;
        s.Key(Key::Esc);
        s.Key(Key::Esc);
        bytes[5 * 128 + 115] = static_cast<char>(226);
        EXPECT_EQ(dir.Read("MSG.DAT"), bytes) << c.what;
    }
}

TEST(MessageEditor, KillOfAnInvalidRecordChangesNothing) {
    ScratchDir dir;
    std::vector<Message> ms = Numbered(2);
    ms[1].number = 0;
    const std::string bytes = MessageFile(ms);
    dir.Write("MSG.DAT", bytes);
    Scenario s(RunEditor, In(dir));
    // Delete stays silent here, while after the record numbered 0 has been shown it answers with a
    // notice.
    Pick(s, 1, 7); // nothing shown yet: C is not past F
    EXPECT_FALSE(s.Contains("Kill"));
    Pick(s, 7, 1);
    s.Key(Key::Esc);
    Pick(s, 1, 1); // the record numbered 0
    s.Key(Key::Esc);
    Pick(s, 1, 7);
    EXPECT_TRUE(s.Contains("Invalid Record, No Change Made"));
    s.Key(' ');
    s.Key(Key::Esc);
    EXPECT_EQ(dir.Read("MSG.DAT"), bytes);
}

// The board rewrote the file meanwhile: the record shown is now text of the
// message before it, so Delete refuses it and writes nothing.
TEST(MessageEditor, KillRefusesARecordNoLongerAHeader) {
    ScratchDir dir;
    dir.Write("MSG.DAT", MessageFile(Numbered(3)));
    Scenario s(RunEditor, In(dir));
    Pick(s, 1, 5);
    s.Type("102");
    s.Key(Key::Enter);
    EXPECT_EQ(At(s, 4, 7, 19), "Message Number: 102");
    s.Key(Key::Esc);
    std::vector<Message> ms = Numbered(3);
    // Each line takes one separator byte: 12 + 121 = 133 bytes, more than one 128-byte record, so
    // the text fills records 3 and 4.
    ms[0].lines = {"Text of 101", std::string(120, 'x')}; // 101 now takes records 2-4
    ms[1].number = 999;                                   // header 102 moves to record 5
    std::string moved = MessageFile(ms);
    // The number field starts one byte into the record. Four bytes replace four, so nothing after
    // them shifts. A check of the number alone would accept this record; only following the
    // headers from the first one shows that it is text.
    moved.replace(3 * 128 + 1, 4, " 102"); // record 4, now text, still reads as 102
    dir.Write("MSG.DAT", moved);
    Pick(s, 5, 7);
    EXPECT_TRUE(s.Contains("Invalid Record, No Change Made"));
    EXPECT_FALSE(s.Contains("Really Kill?"));
    s.Key(' ');
    s.Key(Key::Esc);
    EXPECT_EQ(dir.Read("MSG.DAT"), moved);
}

// The board marks the message read while the sysop is asked: the header is
// read again, the change is told and only Y writes (the Status byte alone).
TEST(MessageEditor, KillOfAHeaderChangedMeanwhileAsksFirst) {
    for (const int answer : {'N', 'Y'}) {
        ScratchDir dir;
        dir.Write("MSG.DAT", MessageFile(Numbered(3)));
        Scenario s(RunEditor, In(dir));
        s.Key(Key::Enter); // message 101 at record 2
        s.Key(Key::Esc);
        Pick(s, 1, 7);
        ASSERT_TRUE(s.Contains("Really Kill?"));
        // The file changes while the question is still open, after the editor has loaded the
        // header.
        std::string board = dir.Read("MSG.DAT");
        board[128 + 122] = 3; // DateLastRead
        dir.Write("MSG.DAT", board);
        // This Y answers only the first question; the changed header brings up a second one, which
        // decides.
        s.Key('Y');
        EXPECT_TRUE(s.Contains("MSG.DAT Record 2 Changed on Disk Since Loaded.  Y Writes Over It"));
        s.Key(answer);
        EXPECT_EQ(At(s, 5, 40, 17), answer == 'Y' ? "Indicator: Killed" : "Indicator: Active");
        // The expected bytes start from the board's copy, so its new date must survive the kill.
        if (answer == 'Y') board[128 + 115] = static_cast<char>(226);
        EXPECT_EQ(dir.Read("MSG.DAT"), board) << answer;
    }
}

// The status on screen may change only after the write has succeeded; here it must still read
// Active.
TEST(MessageEditor, FailedKillIsToldAndChangesNothing) {
    ScratchDir dir;
    const std::string bytes = MessageFile(Numbered(2));
    dir.Write("MSG.DAT", bytes);
    Scenario s(
        [] {
            // A budget of 0 makes the first write fail. It is set inside the scenario, after the
            // fixture file has been written.
            FaultWriteBudget(0, DosErrDiskFull);
            return RunEditor();
        },
        In(dir));
    s.Key(Key::Enter);
    s.Key(Key::Esc);
    Pick(s, 1, 7);
    s.Key('Y');
    EXPECT_TRUE(s.Contains("Error 61 occurred - Disk is full"));
    s.Key(' ');
    EXPECT_EQ(At(s, 5, 40, 17), "Indicator: Active");
    s.Key(Key::Esc);
    s.Key(Key::Esc);
    EXPECT_EQ(dir.Read("MSG.DAT"), bytes);
}

TEST(MessageEditor, FileHeldByTheBoardGivesTheSharingConflict) {
    ScratchDir dir;
    dir.Write("MSG.DAT", MessageFile(Numbered(1)));
    // The board holding the file denying others write access.
    const int fd = ::open(dir.Host("MSG.DAT").c_str(), O_RDONLY);
    // Zeroed start and length fields make the lock cover the whole file.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    // An open-file-description lock conflicts with other opens even within one process, which an
    // ordinary fcntl lock would not. It lasts until fd is closed, so fd stays open until the
    // editor has ended.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    Scenario s(RunEditor, In(dir));
    EXPECT_TRUE(s.Contains("MSG.DAT Can Not be Opened"));
    s.Key(' ');
    EXPECT_TRUE(s.Contains("Error 86 occurred - Sharing conflict"));
    s.Key(' ');
    EXPECT_TRUE(s.Ended());
    ::close(fd);
}

// A read that fails is told, not taken silently for the file's contents.
TEST(MessageEditor, FailedReadIsTold) {
    ScratchDir dir;
    dir.Write("MSG.DAT", MessageFile(Numbered(2)));
    Scenario s(
        [] {
            // The host's EIO reaches the sysop as the DOS device error.
            FaultArm(FaultOp::Read, 1, EIO); // the checkpoint's read
            return RunEditor();
        },
        In(dir));
    EXPECT_TRUE(s.Contains(ErrorNotice(DosErrDeviceIo))) << s.Screen();
    s.Key(' ');
    // The error is told once; after the key the editor carries on with its commands instead of
    // ending.
    EXPECT_FALSE(s.Contains(ErrorNotice(DosErrDeviceIo)));
    EXPECT_EQ(At(s, 4, 66, 9), "  Next   "); // the commands, as after any start
    s.Key(Key::Esc);
    EXPECT_TRUE(s.Ended());
}

} // namespace
