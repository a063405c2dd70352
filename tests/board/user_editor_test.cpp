// The user editor driven key by key on small users files: browsing, the
// edit with its storing rules, the save and delete prompts, search, and
// the failures of loading and writing.
#include <gtest/gtest.h>

#include <filesystem>

#include "board/user_file.h"
#include "board/user_fixture.h"
#include "console/file_services.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "platform/dos_fs.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"
#include "platform/fault_seam.h"

using namespace users;

namespace {

const std::vector<UserRecord> Three = {
    Record({"TARN SYSOP", "ORCHID", "SPRINGFIELD, IL", 100}),
    Record({"MARY JONES", "TULIP7", "SMITH FALLS, ON", 5}),
    Record({"JOHN SMITH", "BLUEBIRD", "RIVERSIDE, CA", 5, 12345678.0f, 10000000.0f, 0xF001}),
};

class UserEditor : public ::testing::Test {
  protected:
    void SetUp() override { dir.Write("USERS.DAT", File(Three)); }
    ScenarioOptions Options() const { return ScenarioOptions{dir.Path(), {}, {}}; }
    std::string Users() const { return dir.Read("USERS.DAT"); }
    std::string Slot(int n) const { return Users().substr(size_t(n - 1) * 128, 128); }
    ScratchDir dir;
};

TEST_F(UserEditor, BrowsesSlotsWithTheEmptyOneAfterTheLastRecord) {
    Scenario s(Editor(), Options());
    EXPECT_EQ(s.Row(4).substr(26, 10), "TARN SYSOP");
    EXPECT_EQ(s.Row(5).substr(50, 8), "Rec #  1");
    EXPECT_EQ(s.Row(6).substr(26, 10), "********  ") << "the password is masked";
    EXPECT_EQ(s.Row(7).substr(26, 3), "100");
    EXPECT_EQ(s.Row(25).substr(9, 25), "USERS.DAT                ");
    s.Type("P\r");
    EXPECT_TRUE(s.Contains("Rec #  1"));
    s.Type("L\r");
    EXPECT_TRUE(s.Contains("Rec #  4"));
    EXPECT_EQ(s.Row(4).substr(26, 31), std::string(31, '\0'));
    EXPECT_EQ(s.Row(21).substr(26, 8), "00-00-80");
    s.Type("N\r");
    EXPECT_TRUE(s.Contains("Rec #  4")) << "Next on the last slot does nothing";
    s.Type("F\rN\r");
    EXPECT_EQ(s.Row(4).substr(26, 10), "MARY JONES");
    s.Type("\x1b");
    EXPECT_TRUE(s.Ended());
    EXPECT_EQ(Users(), File(Three));
}

TEST_F(UserEditor, SavingTheSecurityChangesExactlyItsTwoBytes) {
    Scenario s(Editor(), Options());
    s.Type("E\r\t\t");
    EXPECT_EQ(s.Row(6).substr(26, 8), "ORCHID  ") << "shown while its field is edited";
    s.Type("\t");
    EXPECT_EQ(s.Row(6).substr(26, 8), "********");
    s.Type("300\x1b");
    ASSERT_TRUE(s.Contains(Msg(278).substr(0, 16)));
    EXPECT_EQ(s.Row(11).substr(30, 19), "Save Any Changes? Y") << "the answer beside its \"?\"";
    s.Type("\r");
    EXPECT_EQ(s.Row(7).substr(26, 4), "300 ");
    const std::string was = File(Three), now = Users();
    ASSERT_EQ(now.size(), was.size());
    for (size_t i = 0; i < was.size(); ++i) {
        if (i == 46 || i == 47) continue;
        EXPECT_EQ(now[i], was[i]) << "byte " << i;
    }
    EXPECT_EQ(now.substr(46, 2), "\x2C\x01");
}

TEST_F(UserEditor, AnswerOtherThanYesDropsTheEditAndWritesNothing) {
    Scenario s(Editor(), Options());
    s.Type("E\rNOBODY\x1b");
    EXPECT_EQ(s.Row(4).substr(26, 10), "NOBODYYSOP");
    s.Type("n");
    EXPECT_EQ(s.Row(4).substr(26, 10), "TARN SYSOP");
    s.Type("E\r\x1b"); // Esc in the first field goes straight to the prompt
    ASSERT_TRUE(s.Contains(Msg(278).substr(0, 16)));
    s.Key(Key::Esc);
    EXPECT_EQ(Users(), File(Three));
}

TEST_F(UserEditor, EditingTheEmptyLastSlotAddsOneRecord) {
    Scenario s(Editor(), Options());
    s.Type("L\rE\rNEW CALLER\x1b\r");
    UserRecord want;
    SetText(want, UserField::Name, "NEW CALLER");
    EXPECT_EQ(Users(), File(Three) + Bytes(want));
}

// Margin 99 becomes 72; refused values (an MBF overflow, a page length
// below 0, a toggle of 2) beep and keep the field; untouched byte totals
// of 12 345 678 and 1E+07 keep their bytes; bits 12-15 survive.
TEST_F(UserEditor, StoringRulesOfTheFields) {
    Scenario s(Editor(), Options());
    s.Type("L\rP\rE\r\t\t\t\t"); // record 3, on Bytes Dnload Total
    EXPECT_EQ(s.Row(10).substr(26, 8), "1.23E+07");
    s.Type("\t9E+99");
    s.Type("\t");
    EXPECT_EQ(s.Beeps(), 1);
    EXPECT_EQ(s.Row(25).substr(9, 18), "Too large to store");
    EXPECT_EQ(s.Row(11).substr(26, 8), "1E+07   ");
    s.Type("\t\t\t\t\t"); // on to Margin Width, past the untouched date
    s.Type("99");
    EXPECT_EQ(s.Row(7).substr(59, 2), "72");
    s.Type("\t-1\t");
    EXPECT_EQ(s.Beeps(), 2);
    EXPECT_EQ(s.Row(8).substr(59, 3), "24 ");
    EXPECT_EQ(s.Row(25).substr(9, 6), "0-255 ");
    s.Type("\t2");
    EXPECT_EQ(s.Beeps(), 3);
    EXPECT_EQ(s.Row(25).substr(9, 7), "0 or 1 ");
    EXPECT_EQ(s.Row(9).substr(59, 1), "1");
    s.Type("0");
    EXPECT_EQ(s.Row(9).substr(59, 1), "0") << "the toggle stays current";
    s.Type("\t\t\t\t\t\t\t\t\t\t\t\t"); // the last toggle leads to the prompt
    ASSERT_TRUE(s.Contains(Msg(278).substr(0, 16)));
    s.Type("y");
    UserRecord want = Three[2];
    SetInt(want, UserField::MarginWidth, 72);
    SetInt(want, UserField::PreferenceFlags, 0xF000);
    EXPECT_EQ(Slot(3), Bytes(want));
}

// Values wider than the layout's first design (a page length of 253, a
// margin of -100) are shown whole; a refused number says why on row 25
// until the next key, which goes on to the field.
TEST_F(UserEditor, WideValuesShowWholeAndRefusalsSayWhy) {
    UserRecord wide = Three[0];
    SetInt(wide, UserField::PageLength, 253);
    SetInt(wide, UserField::MarginWidth, -100);
    dir.Write("USERS.DAT", File({wide}));
    Scenario s(Editor(), Options());
    EXPECT_EQ(s.Row(8).substr(59, 4), "253 ");
    EXPECT_EQ(s.Row(7).substr(59, 4), "-100"); // the command list stands from column 64
    const std::string row25 = s.Row(25);
    s.Type("E\r\t\t\t"); // on Security
    const struct {
        const char* typed;
        const char* why;
    } cases[] = {{"1-2\t", "Not a number"}, {"40000\t", "Too large to store"}};
    for (const auto& c : cases) {
        s.Key(Key::AltC);
        s.Type(c.typed);
        EXPECT_EQ(s.Row(25).substr(9, 25), PadRight(c.why, 25)) << c.typed;
        EXPECT_EQ(s.Row(7).substr(26, 4), "100 ") << c.typed;
        s.Key(Key::AltC); // the key after the reason goes on to the field
        EXPECT_EQ(s.Row(25), row25);
        EXPECT_EQ(s.Row(7).substr(26, 4), "    ");
        s.Key(Key::AltR);
    }
    s.Type("\t\t\t\t\t\t\t\t"); // Page Length: a whole byte fits its field
    EXPECT_EQ(s.CursorRow(), 8);
    s.Type("150\t\x1b\r");
    SetInt(wide, UserField::PageLength, 150);
    EXPECT_EQ(Users(), Bytes(wide));
    EXPECT_EQ(s.Row(8).substr(59, 4), "150 ");
}

// A refused date no longer holds the field: Alt-R brings back the date it
// came in with, Esc leaves with it.
TEST_F(UserEditor, RefusedDateIsLeftWithEscOrRestoredWithAltR) {
    Scenario s(Editor(), Options());
    s.Type("E\r\t\t\t\t\t\t\t\t\t"); // on Subscription Date, 06-03-91
    const struct {
        const char* typed;
        const char* why;
    } cases[] = {{"130291\t", "Month 01-12"}, {"010075\r", "Day 01-31"}, {"010275\t", "1980-1999"}};
    for (const auto& c : cases) {
        s.Type(c.typed);
        EXPECT_EQ(s.Row(25).substr(9, 11), PadRight(c.why, 11)) << c.typed;
        s.Key(Key::AltR);
        EXPECT_EQ(s.Row(21).substr(26, 8), "06-03-91") << c.typed;
    }
    s.Type("010275\t");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Contains(Msg(278).substr(0, 16))) << "Esc leaves a refused date";
    EXPECT_EQ(s.Row(21).substr(26, 8), "06-03-91");
    s.Type("y");
    EXPECT_EQ(Users(), File(Three));
}

TEST_F(UserEditor, SubscriptionDateTakesOnlyPackableYears) {
    Scenario s(Editor(), Options());
    s.Type("E\r\t\t\t\t\t\t\t\t\t"); // on Subscription Date
    EXPECT_EQ(s.CursorRow(), 21);
    s.Type("010275\t");
    EXPECT_EQ(s.Beeps(), 1) << "1975 cannot be packed";
    s.Type("85\t\x1b\r");
    s.Type("E\r\t\t\t\t\t\t\t\t\t");
    s.Key(Key::AltC); // an emptied date keeps the stored one
    s.Type("\t");
    EXPECT_EQ(s.Row(21).substr(26, 8), "01-02-85");
    s.Type("\x1b\r");
    EXPECT_EQ(s.Beeps(), 1);
    UserRecord want = Three[0];
    SetPackedDate(want, 1985, 1, 2);
    EXPECT_EQ(Slot(1), Bytes(want));
}

TEST_F(UserEditor, DeleteTakesOnlyY) {
    Scenario s(Editor(), Options());
    s.Type("N\rD\r");
    ASSERT_TRUE(s.Contains(Msg(282).substr(0, 20)));
    s.Type("\r");
    EXPECT_FALSE(s.Contains(Msg(282).substr(0, 20)));
    EXPECT_EQ(s.Row(4).substr(26, 10), "MARY JONES");
    EXPECT_EQ(Users(), File(Three));
    s.Type("D\ry");
    EXPECT_EQ(s.Row(4).substr(26, 12), "deleted user");
    EXPECT_EQ(s.Row(7).substr(26, 5), "-1000");
    EXPECT_EQ(s.Row(10).substr(26, 8), "        ");
    EXPECT_EQ(s.Row(13).substr(26, 8), "00-00- 0");
    UserRecord gone = Three[1];
    ClearAsDeleted(gone);
    EXPECT_EQ(Users(), Bytes(Three[0]) + Bytes(gone) + Bytes(Three[2]));
}

// ---- Search ----

struct SearchCase {
    const char* name;
    std::vector<UserRecord> records;
    char field; // first letter in the field list
    std::string typed;
    std::vector<int> found; // slots confirmed, in order
};

// The case by its name in test output (its records hold raw bytes).
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class UserSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(UserSearch, ConfirmsAgainstTheChosenField) {
    const SearchCase& c = GetParam();
    ScratchDir dir;
    dir.Write("USERS.DAT", File(c.records));
    Scenario s(Editor(), ScenarioOptions{dir.Path(), {}, {}});
    s.Type(std::string("S\r") + c.field + "\r");
    ASSERT_TRUE(s.Contains(Msg(281)));
    s.Type(c.typed + "\r");
    std::vector<int> found;
    while (s.Contains(Msg(279).substr(0, 30)) && found.size() < 10) {
        found.push_back(std::stoi(s.Row(5).substr(56, 6)));
        s.Type("\r");
    }
    EXPECT_TRUE(s.Contains(Msg(215)));
    EXPECT_EQ(found, c.found);
    s.Key(Key::Esc);
    EXPECT_EQ(s.Ch(23, 75), 188) << "the frame edge is drawn again";
}

UserRecord Deleted() {
    UserRecord rec;
    ClearAsDeleted(rec);
    return rec;
}

const SearchCase SearchCases[] = {
    {"NameInOtherFieldIsSkipped", Three, 'N', "smith", {3}},
    {"CityFindsEveryMatch", Three, 'C', "spr", {1}},
    {"PasswordStillSearchable", Three, 'P', "TULIP", {2}},
    {"QuestionMarkIsLiteralInTheField",
     {Three[0], Record({"J?HN DOE", "", "", 5}), Three[2]},
     'N',
     "J?HN",
     {2}},
    {"DeletedNamesAreLowerCase", {Three[0], Deleted()}, 'N', "deleted", {}},
    // Every record holds two zero bytes; only a Security of 0 confirms,
    // the empty slot after the last record too.
    {"SecurityZero",
     {Three[0], Record({"ZERO ONE", "", "", 0}), Three[1], Record({"ZERO TWO", "", "", 0})},
     'S',
     "0",
     {2, 4, 5}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UserSearch, ::testing::ValuesIn(SearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Failures ----

TEST(UserEditorFailure, EmptyFileGivesOneEmptySlot) {
    ScratchDir dir;
    dir.Write("USERS.DAT", "");
    Scenario s(Editor(), ScenarioOptions{dir.Path(), {}, {}});
    EXPECT_TRUE(s.Contains("Rec #  1"));
    s.Type("N\r");
    EXPECT_TRUE(s.Contains("Rec #  1"));
}

TEST(UserEditorFailure, NotEnoughMemoryLoadsNothing) {
    ScratchDir dir;
    dir.Write("USERS.DAT", File(Three));
    // 4 slots need 4 * 128 + 640 bytes.
    Scenario s(Editor(), ScenarioOptions{dir.Path(), {}, {{"TARN_FREE_MEMORY", "1151"}}});
    EXPECT_TRUE(s.Contains(Msg(280)));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Ended());
    Scenario enough(Editor(), ScenarioOptions{dir.Path(), {}, {{"TARN_FREE_MEMORY", "1152"}}});
    EXPECT_TRUE(enough.Contains("Rec #  1"));
}

TEST(UserEditorFailure, MissingFileIsReportedAndNothingIsCreated) {
    ScratchDir dir;
    Scenario s(Editor(), ScenarioOptions{dir.Path(), {}, {}});
    EXPECT_TRUE(s.Contains("USERS.DAT" + Msg(163)));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("Error 53 occurred"));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Ended());
    EXPECT_FALSE(dir.Exists("USERS.DAT"));
}

// The board holds the file (a deny-write lock) while the sysop saves,
// with the configured sharing off and on.
class UserEditorSharing : public UserEditor, public ::testing::WithParamInterface<bool> {};

TEST_P(UserEditorSharing, FileHeldByAnotherProcessIsASharingConflict) {
    const bool sharing = GetParam();
    Scenario s(Editor([sharing] { ManagerConfig.FileSharing = sharing; }), Options());
    const int held = OpenShared("USERS.DAT");
    ASSERT_GT(held, 0);
    s.Type("E\rX\x1b\r");
    EXPECT_TRUE(s.Contains("USERS.DAT" + Msg(163)));
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("Error 86 occurred - " + ErrorText(86)));
    s.Key(Key::Enter);
    // Not saved: the browser shows the record as it stands on disk.
    EXPECT_EQ(s.Row(4).substr(26, 10), "TARN SYSOP");
    s.Type("N\rP\r");
    EXPECT_EQ(s.Row(4).substr(26, 10), "TARN SYSOP");
    CloseFile(held);
    EXPECT_EQ(Users(), File(Three));
    s.Type("E\rX\x1b\r"); // saved once the board lets go
    UserRecord want = Three[0];
    SetText(want, UserField::Name, "XARN SYSOP");
    EXPECT_EQ(Slot(1), Bytes(want));
}

INSTANTIATE_TEST_SUITE_P(Modes, UserEditorSharing, ::testing::Bool());

TEST_F(UserEditor, FailedWriteSaysSoAndKeepsTheRecordAsOnDisk) {
    Scenario s(Editor([] { FaultWriteBudget(0, DosErrDiskFull); }), Options());
    s.Type("E\rX\x1b\r");
    EXPECT_TRUE(s.Contains("Error 61 occurred"));
    s.Key(Key::Enter);
    EXPECT_EQ(s.Row(4).substr(26, 10), "TARN SYSOP");
    s.Type("N\rP\r");
    EXPECT_EQ(s.Row(4).substr(26, 10), "TARN SYSOP");
    EXPECT_EQ(Users(), File(Three));
}

// The board counts a logon while the record is open in the editor: the save
// of another field asks first; only Y writes the record as edited, anything
// else leaves the file and shows the record as it now stands.
TEST_F(UserEditor, RecordChangedByTheBoardMeanwhileIsNotWrittenOverUnasked) {
    const struct {
        int key;
        bool written;
    } cases[] = {{'N', false}, {Key::Enter, false}, {Key::Esc, false}, {'y', true}};
    for (const auto& c : cases) {
        dir.Write("USERS.DAT", File(Three));
        Scenario s(Editor(), Options());
        UserRecord board = Three[0];
        SetInt(board, UserField::TimesLoggedOn, 999);
        dir.Write("USERS.DAT", File({board, Three[1], Three[2]}));
        s.Type("E\r\t\t\t300\x1b\r");
        EXPECT_TRUE(
            s.Contains("USERS.DAT Record 1 Changed on Disk Since Loaded.  Y Writes Over It"));
        s.Key(c.key);
        UserRecord edited = Three[0];
        SetInt(edited, UserField::Security, 300);
        EXPECT_EQ(Slot(1), Bytes(c.written ? edited : board)) << c.key;
        EXPECT_EQ(s.Row(7).substr(26, 4), c.written ? "300 " : "100 ") << c.key;
        EXPECT_EQ(s.Row(17).substr(26, 4), c.written ? "12  " : "999 ") << c.key;
        EXPECT_EQ(Users().substr(128), File({Three[1], Three[2]}));
    }
}

TEST_F(UserEditor, RecordPastAShrunkFileIsNotWritten) {
    Scenario s(Editor(), Options());
    std::filesystem::resize_file(dir.Host("USERS.DAT"), 128);
    s.Type("L\rP\rE\rX\x1b\r"); // slot 3 starts past the new end
    EXPECT_TRUE(s.Contains("Changed on Disk Since Loaded"));
    s.Type("Y");
    EXPECT_TRUE(s.Contains("past the end"));
    EXPECT_EQ(Users(), Bytes(Three[0]));
}

} // namespace

namespace {

TEST(UserFile, PartialLastRecordFillsTheStartOfTheLastSlot) {
    ScratchDir dir;
    const std::string bytes = File(Three).substr(0, 2 * 128 + 44);
    dir.Write("USERS.DAT", bytes);
    UserSlots slots;
    BoardFileReport report;
    ASSERT_EQ(LoadUsersFile("USERS.DAT", 1 << 20, slots, report), UserLoad::Loaded);
    ASSERT_EQ(slots.Count(), 3);
    EXPECT_EQ(Bytes(slots.records[2]), Bytes(Three[1]));
    EXPECT_EQ(Bytes(slots.records[3]), bytes.substr(256) + std::string(84, '\0'));
    UserRecord rec;
    ASSERT_TRUE(ReadUserRecord("USERS.DAT", 3, rec).Ok());
    EXPECT_EQ(Bytes(rec), Bytes(slots.records[3])); // read again as loaded
    ASSERT_TRUE(WriteUserRecord("USERS.DAT", Three[2], 3).Ok());
    EXPECT_EQ(dir.Read("USERS.DAT"), File(Three));
}

// Slots as the file holds them, small files and large (those the load maps
// in large pages) alike: slot 0 and whatever the file's end leaves of the
// last slot are zeros, whatever the memory held before.
TEST(UserFile, SlotsOfSmallAndLargeFilesHoldTheFileAndZeros) {
    const struct {
        int records;
        std::size_t extra; // bytes of one more record, cut short
    } cases[] = {{3, 0}, {3, 44}, {20000, 0}, {20000, 44}, {40000, 127}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records and " + std::to_string(c.extra));
        ScratchDir dir;
        std::string bytes;
        for (int k = 0; k < c.records; ++k)
            bytes += Bytes(Three[static_cast<std::size_t>(k % 3)]);
        bytes += Bytes(Three[0]).substr(0, c.extra);
        dir.Write("USERS.DAT", bytes);
        UserSlots slots;
        BoardFileReport report;
        ASSERT_EQ(LoadUsersFile("USERS.DAT", 1LL << 30, slots, report), UserLoad::Loaded);
        ASSERT_EQ(slots.Count(), c.records + 1);
        EXPECT_EQ(Bytes(slots.records[0]), std::string(128, '\0'));
        EXPECT_EQ(Bytes(slots.records[1]), Bytes(Three[0]));
        const std::size_t last = static_cast<std::size_t>(c.records);
        EXPECT_EQ(Bytes(slots.records[last]), Bytes(Three[(last - 1) % 3]));
        EXPECT_EQ(Bytes(slots.records[last + 1]),
                  Bytes(Three[0]).substr(0, c.extra) + std::string(128 - c.extra, '\0'));
        // Loaded again over the same slots: the same.
        ASSERT_EQ(LoadUsersFile("USERS.DAT", 1LL << 30, slots, report), UserLoad::Loaded);
        EXPECT_EQ(Bytes(slots.records[last + 1]),
                  Bytes(Three[0]).substr(0, c.extra) + std::string(128 - c.extra, '\0'));
    }
}

// Memory the host refuses after the free-memory check passed: nothing is
// loaded and it says so; the next load works.
TEST(UserFile, RefusedMemoryLoadsNothing) {
    ScratchDir dir;
    dir.Write("USERS.DAT", File(Three));
    UserSlots slots;
    BoardFileReport report;
    ASSERT_EQ(LoadUsersFile("USERS.DAT", 1 << 20, slots, report), UserLoad::Loaded);
    FaultNextAllocation();
    EXPECT_EQ(LoadUsersFile("USERS.DAT", 1 << 20, slots, report), UserLoad::NoMemory);
    EXPECT_EQ(slots.Count(), 0);
    ASSERT_EQ(LoadUsersFile("USERS.DAT", 1 << 20, slots, report), UserLoad::Loaded);
    EXPECT_EQ(slots.Count(), 4);
}

} // namespace
