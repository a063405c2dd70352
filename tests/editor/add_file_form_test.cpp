// The Add File form and the placement of its entry, driven key by key.
#include <gtest/gtest.h>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "editor/add_file_form.h"
#include "editor/editor_fixture.h"
#include "editor/entry_placement.h"
#include "fms/listing_store.h"
#include "support/scenario.h"

using namespace fixture;

namespace {

// ListingText and FileText drop trailing blanks, so expected lines built at full width must lose
// theirs before they are compared.
std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Opens the form as FMS Add File does, places a pending entry, and reports
// the listing and the first EntryBuffer slot.
std::function<int()> AddFile(std::vector<std::string> lines, bool ems, int insertMode) {
    // The lines and settings are captured by copy, because the returned function runs later,
    // inside the scenario, when the arguments of AddFile are gone.
    return [lines, ems, insertMode] {
        Load(lines, ems);
        ManagerConfig.InsertMode = insertMode;
        AddFileForm(5, 3, 17, 77);
        // The flag is set when the form was accepted. An abandoned form leaves it clear, and
        // nothing is placed.
        if (Flag(EntryPending)) PlaceEntry();
        SetFlag(EntryPending, false);
        ScenarioReport(ListingText());
        // Report 0 is the listing and report 1 this slot. The slot is empty after an entry was
        // placed and still holds the entry when no place was found.
        ScenarioReport(EntryBuffer.slot[0]);
        return 0;
    };
}

const std::vector<std::string> Dated = {
    "\\ Header of the listing",
    Entry("A.ZIP", "100", "01-05-91", "first"),
    Ext("b ext 1"),
    Entry("B.ZIP", "200", "02-01-91", "second"),
    Ext("c ext 2"),
    Ext("c ext 1"),
    Entry("C.ZIP", "300", "03-15-91", "third"),
};

// Name, size, date, description, code, two extended lines, then an empty
// third one that finishes the form.
const char* NewEntryKeys = "new.zip\t1234\t031291\tA new file\tga\tfirst ext\tsecond ext\t\t";

// The parameter is the ems argument of AddFile, so each of these tests runs with the listing in
// ordinary and in expanded memory.
class AddFileModes : public ::testing::TestWithParam<bool> {};

// 03-12-91 falls between B.ZIP's 02-01-91 and C.ZIP's 03-15-91. The place is therefore above
// C.ZIP's extended lines, since going directly above C.ZIP would cut them off from their entry.
TEST_P(AddFileModes, DatedEntryGoesAboveTheExtendedLinesOfTheLaterEntry) {
    ScratchDir sDir;
    Scenario s(AddFile(Dated, GetParam(), 1), sDir.Options());
    s.Type(NewEntryKeys);
    ASSERT_TRUE(s.Contains(Msg(89)));
    // The lines above the place, the nearest (line 4) on row 10.
    EXPECT_EQ(s.Row(10).substr(0, 5), "B.ZIP");
    EXPECT_EQ(s.Row(9).substr(0, 9), "  b ext 1");
    // The form has finished and the place is being shown. Enter accepts it, and only then is the
    // entry inserted.
    s.Type("\r");
    ASSERT_TRUE(s.Ended());
    std::vector<std::string> want = Dated;
    // begin() + 4 is just past B.ZIP, the fourth line. The new lines go in reversed as well, with
    // the entry itself last, and the name and code typed in small letters come out in capitals.
    want.insert(want.begin() + 4, {Ext("second ext"), Ext("first ext"),
                                   Entry("NEW.ZIP", "1234", "03-12-91", "A new file", "GA")});
    std::string text;
    for (size_t i = 0; i < want.size(); ++i)
        text += (i ? "\n" : "") + Trim(want[i]);
    EXPECT_EQ(s.Reports().at(0), text);
}

// The new date equals C.ZIP's, and an equal date does not count as earlier, so no later entry is
// found. The entry goes to the end without a question, which is why no key follows the form's own.
TEST_P(AddFileModes, LaterDateIsAppendedWithItsExtendedLines) {
    ScratchDir sDir;
    Scenario s(AddFile(Dated, GetParam(), 1), sDir.Options());
    s.Type("late.zip\t1\t031591\tlate\t\tits ext\t\t");
    ASSERT_TRUE(s.Ended());
    std::string got = s.Reports().at(0);
    std::string tail = Trim(Entry("C.ZIP", "300", "03-15-91", "third")) + "\n" +
                       Trim(Ext("its ext")) + "\n" +
                       Trim(Entry("LATE.ZIP", "1", "03-15-91", "late", ""));
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
    EXPECT_EQ(s.Reports().at(1), ""); // the buffer is emptied
}

// Insert mode 2 expects names falling down the listing. NEW sorts below ZIP and above MID, so the
// place is before MID.ZIP, and again above its extended lines.
TEST_P(AddFileModes, AlphabeticalEntryGoesBeforeTheFirstLowerName) {
    const std::vector<std::string> names = {
        Entry("ZIP.ZIP", "1", "01-01-91", "z"),
        Ext("mid ext 2"),
        Ext("mid ext 1"),
        Entry("MID.ZIP", "2", "01-01-91", "m"),
        Entry("ABC.ZIP", "3", "01-01-91", "a"),
    };
    ScratchDir sDir;
    Scenario s(AddFile(names, GetParam(), 2), sDir.Options());
    s.Type("new.zip\t5\t010191\tnew\t\t\t");
    ASSERT_TRUE(s.Contains(Msg(89)));
    // Ins accepts the shown place just as Enter does in the dated tests.
    s.Key(Key::Ins);
    ASSERT_TRUE(s.Ended());
    std::string got = s.Reports().at(0);
    EXPECT_LT(got.find("ZIP.ZIP"), got.find("NEW.ZIP"));
    EXPECT_LT(got.find("NEW.ZIP"), got.find("mid ext 2"));
}

// Two leading blanks and 21 x's put the text at offset 23, where an entry has its date after 13
// columns of name, 8 of size and 2 blanks. Read as a date, 12-31-99 would be later than 03-01-91
// and draw the new entry to the top, instead of above B.ZIP.
TEST_P(AddFileModes, DateLikeTextOutsideEntriesDoesNotTakeThePlace) {
    // The extended line of A.ZIP holds "12-31-99" where an entry's date stands.
    const std::vector<std::string> lines = {Ext(std::string(21, 'x') + "12-31-99"),
                                            Entry("A.ZIP", "1", "01-01-91", "a"),
                                            Entry("B.ZIP", "2", "05-01-91", "b")};
    ScratchDir sDir;
    Scenario s(AddFile(lines, GetParam(), 1), sDir.Options());
    s.Type("new.zip\t3\t030191\tnew\t\t\t");
    ASSERT_TRUE(s.Contains(Msg(89)));
    s.Type("\r");
    ASSERT_TRUE(s.Ended());
    std::string got = s.Reports().at(0);
    EXPECT_LT(got.find("A.ZIP"), got.find("NEW.ZIP"));
    EXPECT_LT(got.find("NEW.ZIP"), got.find("B.ZIP"));
}

INSTANTIATE_TEST_SUITE_P(Memory, AddFileModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expanded" : "Ordinary"; });

TEST(AddFile, NoPlaceOrDeclinedKeepsTheEntryForReturnWith) {
    const std::vector<std::string> names = {Entry("MID.ZIP", "2", "01-01-91", "m")};
    {
        ScratchDir sDir;
        Scenario s(AddFile(names, false, 2), sDir.Options());
        // The six tabs leave size, date, description and code blank and finish the form at the
        // empty first extended line.
        s.Type("aaa.zip\t\t\t\t\t\t"); // nothing sorts below AAA
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0).find("AAA"), std::string::npos);
        EXPECT_EQ(s.Reports().at(1).substr(0, 7), "AAA.ZIP");
    }
    ScratchDir sDir;
    Scenario s(
        [names] {
            Load(names, false);
            ManagerConfig.InsertMode = 2;
            AddFileForm(5, 3, 17, 77);
            PlaceEntry();
            // With this flag the second form opens with the entry that was not placed, instead of
            // with blank fields.
            SetFlag(ReturnWithEntry, true);
            AddFileForm(5, 3, 17, 77);
            return 0;
        },
        sDir.Options());
    s.Type("nnn.zip\t77\t010191\tkept text\t\tkept ext\t\t");
    ASSERT_TRUE(s.Contains(Msg(89)));
    s.Key(Key::Esc); // declined
    // Row text is indexed from 0 and screen columns from 1, so offset 4 is column 5, where the
    // name field begins. Offset 24 is likewise column 25, the start of the description.
    EXPECT_EQ(s.Row(7).substr(4, 7), "NNN.ZIP");
    EXPECT_EQ(s.Row(9).substr(24, 9), "kept text");
    EXPECT_EQ(s.Row(11).substr(3, 8), "kept ext");
}

TEST(AddFile, ShuntOnCopiesEachPlacedEntryToTheShuntFile) {
    ScratchDir sDir;
    Scenario s(
        [] {
            Load(Dated, false);
            ManagerConfig.InsertMode = 1;
            SetFlag(ShuntOn, true);
            ShuntFile = "SHUNT.FMS";
            // Both passes run in one scenario and so write to the same shunt file. The file must
            // end up with both entries in the order they were placed, the first with its extended
            // line above it.
            for (int i = 0; i < 2; ++i) {
                AddFileForm(5, 3, 17, 77);
                if (Flag(EntryPending)) PlaceEntry();
            }
            ScenarioReport(FileText("SHUNT.FMS"));
            return 0;
        },
        sDir.Options());
    // 01-10-91 is earlier than B.ZIP's 02-01-91, so this entry gets the question about its place.
    // The next one, 12-31-91, is later than all dates in the listing and is appended without one.
    s.Type("old.zip\t1\t011091\told one\t\text of old\t\t"); // inserted
    ASSERT_TRUE(s.Contains(Msg(89)));
    s.Type("\r");
    s.Type("new.zip\t2\t123191\tnew one\t\t\t"); // appended
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), Trim(Ext("ext of old")) + "\n" +
                                     Trim(Entry("OLD.ZIP", "1", "01-10-91", "old one", "")) + "\n" +
                                     Trim(Entry("NEW.ZIP", "2", "12-31-91", "new one", "")));
}

TEST(AddFile, DateRefusalsBeepAndBlankDateIsAccepted) {
    struct {
        const char* digits;
        // The date field starts at column 30 and the cursor goes to the part that was refused:
        // month at 30, day two digits and a dash further at 33, year at 36.
        int cursorCol;
    } refused[] = {
        {"001591", 30},
        {"131591", 30},
        {"033291", 33},
        {"031500", 36},
    };
    for (const auto& r : refused) {
        ScratchDir sDir;
        Scenario s(AddFile({Entry("A.ZIP", "1", "01-01-91", "a")}, false, 1), sDir.Options());
        s.Type("x.zip\t1\t");
        s.Type(r.digits);
        // The count is taken after the digits are typed, so the one beep expected belongs to
        // Enter, which checks the date.
        int before = s.Beeps();
        s.Type("\r");
        EXPECT_EQ(s.Beeps(), before + 1) << r.digits;
        EXPECT_EQ(s.CursorRow(), 7) << r.digits;
        EXPECT_EQ(s.CursorCol(), r.cursorCol) << r.digits;
    }
    ScratchDir sDir;
    Scenario s(AddFile({Entry("A.ZIP", "1", "01-01-91", "a")}, false, 1), sDir.Options());
    s.Type("x.zip\t1\t");
    // After Alt-C the date field is empty, and Enter takes it as a blank date instead of refusing
    // it.
    s.Key(Key::AltC);
    s.Type("\r");
    EXPECT_EQ(s.CursorCol(), 25); // on to the description
    s.Type("\r\r\r");
    ASSERT_TRUE(s.Contains(Msg(89))); // a blank date is earlier than any
    EXPECT_TRUE(s.Contains(Msg(20)));
    s.Type("\r");
    ASSERT_TRUE(s.Ended());
    std::string got = s.Reports().at(0);
    // The name is padded to 13 columns and the size right-justified in 8, so 8 + 7 = 15 blanks
    // stand between "X.ZIP" and "1". Date, description and code are blank and trimmed away.
    EXPECT_EQ(got.substr(0, got.find('\n')), "X.ZIP" + std::string(15, ' ') + "1");
}

TEST(AddFile, EditingALineKeepsAMalformedDateUntilTheDateIsEdited) {
    struct {
        const char* keys;
        const char* date;
    } cases[] = {
        {"\x1b", "1-5-91  "},             // Esc from the name: the date as it stood
        {"\t\t031591\r\x1b", "03-15-91"}, // a date typed in the date field
    };
    for (const auto& c : cases) {
        ScratchDir sDir;
        Scenario s(
            [] {
                Load({Entry("A.ZIP", "1", "01-01-91", "a")}, false);
                // The date "1-5-91" does not fit the six digits the form works with. It must come
                // back unchanged unless the date field itself is edited.
                EntryBuffer.slot[0] = Entry("FILE.ZIP", "10", "1-5-91", "text") + "\r\n";
                SetFlag(FormPrefilled, true);
                SetFlag(FormEditsLine, true);
                AddFileForm(5, 3, 10, 77);
                ScenarioReport(EntryBuffer.slot[0]);
                return 0;
            },
            sDir.Options());
        EXPECT_EQ(s.Row(7).substr(29, 8), "1-5-91  ");
        s.Type(c.keys);
        ASSERT_TRUE(s.Ended()) << c.keys;
        // Offset 23 is the date's place in an entry line: 13 columns of name, 8 of size and 2
        // blanks before it.
        EXPECT_EQ(s.Reports().at(0).substr(23, 8), c.date);
    }
}

TEST(AddFile, AltSInsertsSecurityLevel) {
    ScratchDir sDir;
    Scenario s(
        [] {
            Load({Entry("A.ZIP", "1", "01-01-91", "a")}, false);
            EntryBuffer.slot[0] = Entry("FILE.ZIP", "10", "01-01-91", std::string(D, 'd')) + "\r\n";
            SetFlag(FormPrefilled, true);
            AddFileForm(5, 3, 17, 77);
            ScenarioReport(EntryBuffer.slot[0]);
            return 0;
        },
        sDir.Options());
    s.Key(Key::AltS);
    EXPECT_TRUE(s.Contains("Security Level to insert:"));
    s.Type("20\r");
    EXPECT_EQ(s.Row(7).substr(4, 9), "=FILE.ZIP");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    std::string line = s.Reports().at(0);
    EXPECT_EQ(line.substr(0, 13), "=FILE.ZIP    ");
    // The level and its blank take three columns in front of the description, and the last three
    // letters drop off, so the field keeps its length D.
    EXPECT_EQ(line.substr(33, D), "20 " + std::string(D - 3, 'd'));
}

// In a new entry the description is typed after Alt-S: the level stays
// before it and reaches the entry line.
TEST(AddFile, AltSLevelOfANewEntrySurvivesTheTypedDescription) {
    ScratchDir sDir;
    Scenario s(
        [] {
            Load({}, false);
            AddFileForm(5, 3, 17, 77);
            ScenarioReport(EntryBuffer.slot[0]);
            return 0;
        },
        sDir.Options());
    s.Type("file.zip");
    s.Key(Key::AltS);
    s.Type("20\r");
    EXPECT_EQ(s.Row(7).substr(4, 9), "=FILE.ZIP");
    // Once the level is entered the cursor is on the size field, so typing goes on there. "Hello"
    // then follows the "20 " already in the description, eight characters in all.
    s.Type("100\t010591\tHello");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    std::string line = s.Reports().at(0);
    EXPECT_EQ(line.substr(0, 13), "=FILE.ZIP    ");
    EXPECT_EQ(line.substr(23, 8), "01-05-91");
    EXPECT_EQ(line.substr(33, D), "20 Hello" + std::string(D - 8, ' '));
}

TEST(AddFile, FullFieldMovesOnAndExtendedLineFiveWrapsToTheName) {
    ScratchDir sDir;
    Scenario s(AddFile({Entry("A.ZIP", "1", "01-01-91", "a")}, false, 1), sDir.Options());
    s.Type("=abcdefgh.zip"); // thirteen characters fill the name field
    EXPECT_EQ(s.CursorRow(), 7);
    EXPECT_EQ(s.CursorCol(), 20);
    // From the size field four tabs lead to the first extended line. Each extended line gets a
    // character, because leaving one empty would finish the form before the fifth is reached.
    s.Type("\t\t\t\t1\t2\t3\t4\t5");
    EXPECT_EQ(s.CursorRow(), 15); // extended line 5
    s.Key(Key::Down);
    EXPECT_EQ(s.CursorRow(), 7);
    EXPECT_EQ(s.CursorCol(), 5);
}

TEST(AddFile, EmptyNameAbandonsAndEscAccepts) {
    ScratchDir sDir;
    Scenario s(AddFile({Entry("A.ZIP", "1", "01-01-91", "a")}, false, 1), sDir.Options());
    s.Type("\r");
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(1), "");
    ScratchDir tDir;
    Scenario t(
        [] {
            Load({}, false);
            AddFileForm(5, 3, 17, 77);
            ScenarioReport(Flag(EntryPending) ? EntryBuffer.slot[0] : "abandoned");
            return 0;
        },
        tDir.Options());
    t.Type("esc.zip\t  42");
    t.Key(Key::Esc);
    ASSERT_TRUE(t.Ended());
    // "ESC.ZIP" is padded by 6 blanks to 13, and the size right-justified in 8 adds 6 more before
    // "42", which makes the 12.
    EXPECT_EQ(t.Reports().at(0).substr(0, 23), "ESC.ZIP" + std::string(12, ' ') + "42  ");
}

} // namespace

namespace {

// Columns 77-79 of rows 11-15 (the right frame and its shadow) as they
// stand on row 10, which has no field.
void ExpectFrameKept(const Scenario& s, int d) {
    for (int row = 11; row <= 15; ++row)
        for (int col = 77; col <= 79; ++col) {
            // Row 10 of the same screen serves as the pattern, so the test needs no fixed frame
            // characters or colours.
            EXPECT_EQ(s.Ch(row, col), s.Ch(10, col)) << "D " << d << " row " << row << " col " << col;
            EXPECT_EQ(s.Attr(row, col), s.Attr(10, col)) << "D " << d << " row " << row;
        }
}

} // namespace

// The extended-line fields stay inside the form's frame at every
// description length, in an imported entry whose extended lines are as
// long as the listing allows (kept whole when the form is accepted) and
// while a new entry's line is typed to the end of its field.
TEST(AddFile, ExtendedFieldsStayInsideTheFrame) {
    for (int d : {42, 44, 46}) {
        // The text takes d + 31 columns, and the field starts at column 4. For 42 that is 73
        // columns, ending at 76 just inside the frame. For 44 it would reach column 78 and for 46
        // column 80, so the form has to show less than it keeps.
        const std::string text(static_cast<size_t>(d) + 31, 'x');
        const std::string extLine = "  " + text + "  .\r\n";
        ScratchDir sDir;
        Scenario s(
            [d, extLine] {
                // Load works with the fixture's fixed length D, so other lengths have to go
                // through LoadRaw.
                LoadRaw("", false, d);
                EntryBuffer.slot[0] = "FILE.ZIP\r\n";
                for (int k = 1; k <= 5; ++k)
                    EntryBuffer.slot[k] = extLine;
                SetFlag(FormPrefilled, true);
                AddFileForm(5, 3, 17, 77);
                ScenarioReport(EntryBuffer.slot[1]);
                return 0;
            },
            sDir.Options());
        ExpectFrameKept(s, d);
        s.Key(Key::Esc);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), extLine) << "D " << d;

        ScratchDir tDir;
        Scenario t(
            [d] {
                LoadRaw("", false, d);
                AddFileForm(5, 3, 17, 77);
                return 0;
            },
            tDir.Options());
        // Five tabs lead from the name to the first extended line. Eighty characters are more than
        // the longest text here, 46 + 31 = 77, so the field is full at each length.
        t.Type("new.zip\t\t\t\t\t" + std::string(80, 'y'));
        ExpectFrameKept(t, d);
        EXPECT_LE(t.CursorCol(), 76);
    }
}
