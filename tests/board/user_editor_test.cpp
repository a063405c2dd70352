// The user editor driven key by key on small users files: browsing, the
// edit with its storing rules, the save and delete prompts, search, and
// the failures of loading and writing.
#include <gtest/gtest.h>

#include <filesystem>

#include "board/user_file.h"
#include "board/user_fixture.h"
#include "console/file_services.h"
#include "console/keys.h"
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
    EXPECT_EQ(s.Row(11).substr(26, 8), "1E+07   ");
    s.Type("\t\t\t\t\t"); // on to Margin Width, past the untouched date
    s.Type("99");
    EXPECT_EQ(s.Row(7).substr(59, 2), "72");
    s.Type("\t-1");
    EXPECT_EQ(s.Beeps(), 2);
    EXPECT_EQ(s.Row(8).substr(59, 2), "24");
    s.Type("\t2");
    EXPECT_EQ(s.Beeps(), 3);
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
    CloseFile(held);
    EXPECT_EQ(Users(), File(Three));
    s.Type("E\r\x1b\r"); // saved again once the board lets go
    UserRecord want = Three[0];
    SetText(want, UserField::Name, "XARN SYSOP");
    EXPECT_EQ(Slot(1), Bytes(want));
}

INSTANTIATE_TEST_SUITE_P(Modes, UserEditorSharing, ::testing::Bool());

TEST_F(UserEditor, FailedWriteSaysSo) {
    Scenario s(Editor([] { FaultWriteBudget(0, DosErrDiskFull); }), Options());
    s.Type("E\rX\x1b\r");
    EXPECT_TRUE(s.Contains("Error 61 occurred"));
    EXPECT_EQ(Users(), File(Three));
}

TEST_F(UserEditor, RecordPastAShrunkFileIsNotWritten) {
    Scenario s(Editor(), Options());
    std::filesystem::resize_file(dir.Host("USERS.DAT"), 128);
    s.Type("L\rP\rE\rX\x1b\r"); // slot 3 starts past the new end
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
    ASSERT_EQ(LoadUsersFile("USERS.DAT", 1 << 20, slots), UserLoad::Loaded);
    ASSERT_EQ(slots.Count(), 3);
    EXPECT_EQ(Bytes(slots.records[2]), Bytes(Three[1]));
    EXPECT_EQ(Bytes(slots.records[3]), bytes.substr(256) + std::string(84, '\0'));
    ASSERT_TRUE(WriteUserRecord("USERS.DAT", Three[2], 3));
    EXPECT_EQ(dir.Read("USERS.DAT"), File(Three));
}

} // namespace
