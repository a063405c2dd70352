// Tools > Make DownLoadable Text through the whole program: the dialogue,
// the selection list, Esc during the writing, and the files left.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "fms/fms_line.h"
#include "shell/board_fixture.h"
#include "tools/download_listing.h"

namespace {

constexpr int D = 44;

std::string Entry(const std::string& name, const std::string& desc, const std::string& code) {
    // D + 38 characters are the 80 of the text and the CR LF, so the entries can be joined into a
    // listing as they are.
    return BuildEntryLine({name, "100", "01-02-93", desc, code}, D).substr(0, D + 38);
}
std::string Out(const std::string& record) {
    return record.substr(0, D + 33) + "\r\n";
}
std::string Section(const std::string& code) {
    return "\r\n" + SectionHeading(code) + "\r\n\r\n";
}

// Runs the whole program on a scratch board. Four codes come from the category file, and the
// listing has entries for three of them; GAM has none, so its section is a bare heading.
class DownloadProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        board.Write("DIR.CAT", "GENERAL,GEN,General files\r\n"
                               "UTILS,\"ABC,DEF\",Utilities\r\n"
                               "GAMES,GAM,Games\r\n");
        board.Write("DIR01.FMS", gen + secured + abc + def);
    }
    // Tools > Make DownLoadable Text; `before` takes the screen as the
    // menu bar leaves it.
    void Open(Scenario& s) {
        // The menu is opened and left once so that the screen can be kept with the menu bar in its
        // resting state. The second Alt-T then leads to the dialogue.
        s.Key(Key::AltLetter('T'));
        s.Key(Key::Esc);
        before = s.Screen();
        s.Key(Key::AltLetter('T'));
        s.Type("M\r");
    }
    // The first row that differs from `before`, or 0.
    int ChangedRow(const Scenario& s) const {
        // The saved screen holds 80 characters and one separator per row, so row 4 starts at 3 *
        // 81 = 243.
        for (int r = 1; r <= 25; ++r)
            if (s.Row(r) != before.substr(static_cast<size_t>(r - 1) * 81, 80)) return r;
        return 0;
    }
    std::string before;
    bool AnyDownloadFile() const {
        // The prefix also matches the work file DOWNLOAD.$$$, so a leftover of that kind counts
        // too.
        for (const auto& e : std::filesystem::directory_iterator(board.Dir()))
            if (e.path().filename().string().rfind("DOWNLOAD.", 0) == 0) return true;
        return false;
    }
    ScratchBoard board;
    const std::string gen = Entry("G.ZIP", "General", "GEN");
    const std::string secured = Entry("=S.ZIP", "100 for the few", "GEN");
    const std::string abc = Entry("A.ZIP", "Alpha", "ABC");
    const std::string def = Entry("D.ZIP", "Delta", "DEF");
};

TEST_F(DownloadProgram, DialogueOneFilePerCodeWithoutSecuredEntries) {
    Scenario s(RunTarn, board.Options());
    Open(s);
    EXPECT_EQ(s.Row(4).substr(16, 5), "GEN  ");
    EXPECT_EQ(s.Row(5).substr(16, 3), "ABC");
    EXPECT_EQ(s.Row(7).substr(16, 3), "GAM");
    // 15 is the attribute of a code that is not selected; the selection test sees it change to
    // Normal and back.
    EXPECT_EQ(s.Attr(4, 17), 15);
    EXPECT_EQ(s.Row(16).substr(27, 24), Msg(260));
    EXPECT_EQ(s.Row(21).substr(7, Msg(265).size()), Msg(265));
    EXPECT_EQ(s.Row(17).substr(70, 1), "A");
    EXPECT_EQ(s.CursorRow(), 17);
    EXPECT_EQ(s.CursorCol(), 71);
    // Enter keeps A for the codes, M asks for one file per code, and two more Enters keep the next
    // two defaults. A letter moves on without Enter. The cursor is then in the threshold field.
    s.Type("\rM\r\r");
    EXPECT_EQ(s.Row(18).substr(70, 1), "M");
    s.Key(Key::Esc); // the threshold field left empty: every "=" entry is left out
    s.Key(Key::Enter);
    EXPECT_EQ(board.Read("DOWNLOAD.GEN"), Section("GEN") + Out(gen));
    EXPECT_EQ(board.Read("DOWNLOAD.ABC"), Section("ABC") + Out(abc));
    EXPECT_EQ(board.Read("DOWNLOAD.DEF"), Section("DEF") + Out(def));
    // No entry has this code, but its file is made all the same, with the heading alone.
    EXPECT_EQ(board.Read("DOWNLOAD.GAM"), Section("GAM"));
    EXPECT_FALSE(board.Exists("DOWNLOAD.FMS"));
    EXPECT_FALSE(board.Exists("WorkTxt.$$$"));
    // 0 means that no row differs: the dialogue has put back the screen it covered.
    EXPECT_EQ(ChangedRow(s), 0);
}

TEST_F(DownloadProgram, SelectedCodesGetTheirSectionsAndTheIndexListsEveryCode) {
    Scenario s(RunTarn, board.Options());
    Open(s);
    s.Type("S");
    EXPECT_TRUE(s.Contains("<Space> Selects <Enter> Accepts"));
    EXPECT_EQ(s.CursorRow(), 4);
    EXPECT_EQ(s.CursorCol(), 17);
    s.Type(" "); // GEN, then on to ABC
    EXPECT_EQ(s.Attr(4, 17), ColourAttributes.Normal);
    EXPECT_EQ(s.CursorRow(), 5);
    // Space has already moved on to ABC, so Down passes over it and the next Space selects DEF.
    s.Key(Key::Down);
    s.Type(" "); // DEF, then on to GAM
    s.Type(" "); // GAM, the last code: the cursor stays on it
    s.Type(" "); // GAM cleared
    EXPECT_EQ(s.CursorRow(), 7);
    // From GAM three steps reach GEN, and the fourth has to stop there rather than wrap round.
    for (int i = 0; i < 4; ++i)
        s.Key(Key::Up); // not before GEN
    s.Type("  ");       // GEN cleared again, ABC selected
    EXPECT_EQ(s.Attr(4, 17), 15);
    EXPECT_EQ(s.Attr(5, 17), ColourAttributes.Normal);
    s.Key(Key::Up);
    s.Key(Key::Up);
    s.Type(" "); // GEN selected again
    // The first Enter accepts the selection, four keep the defaults down to the threshold, and the
    // sixth accepts the whole.
    s.Type("\r\r\r\r\r\r");
    // GAM was cleared, so its index line has three blanks for the code but keeps the description.
    // No section follows for it.
    const std::string index = "Code: GEN Description: General files\r\n"
                              "Code: ABC Description: Utilities\r\n"
                              "Code: DEF Description: Utilities\r\n"
                              "Code:     Description: Games\r\n" +
                              Msg(270) + "\r\n" + std::string(70, '=') + "\r\n";
    EXPECT_EQ(board.Read("DOWNLOAD.FMS"), index + Section("GEN") + Out(gen) + Out(secured) +
                                              Section("ABC") + Out(abc) + Section("DEF") +
                                              Out(def));
}

TEST_F(DownloadProgram, RedoAsksAgainAndAnyOtherKeyEndsWithoutFiles) {
    Scenario s(RunTarn, board.Options());
    Open(s);
    // Four letters answer four questions, Enter keeps the threshold, and the cursor waits at the
    // closing question.
    s.Type("AMNN\r");
    EXPECT_EQ(s.CursorRow(), 22);
    EXPECT_EQ(s.CursorCol(), 35);
    s.Type("r"); // <Redo>: the defaults again, from the code choice
    // M and N had been answered here, so S and Y show that the answers were reset and not just
    // asked again.
    EXPECT_EQ(s.Row(18).substr(70, 1), "S");
    EXPECT_EQ(s.Row(19).substr(70, 1), "Y");
    EXPECT_EQ(s.CursorRow(), 17);
    s.Type("x");
    EXPECT_EQ(ChangedRow(s), 0);
    EXPECT_FALSE(AnyDownloadFile());
    EXPECT_FALSE(board.Exists("WorkTxt.$$$"));
}

TEST_F(DownloadProgram, EscDuringTheWritingStopsAfterTheCurrentCode) {
    {
        Scenario s(RunTarn, board.Options());
        Open(s);
        s.Type("\rM\r\r\r");
        // The keys are queued together, so Esc is already waiting when the writing looks for a
        // key. Sent later, it would find the few files done.
        s.TypeAheadKeys({Key::Enter, Key::Esc, Key::Enter}); // accepted, then Esc and Enter
        EXPECT_FALSE(s.Contains(Msg(260)));
    }
    // The file of the code being written when Esc came must not be left either: stopping puts no
    // results in place.
    EXPECT_FALSE(AnyDownloadFile());
    EXPECT_FALSE(board.Exists("WorkTxt.$$$"));
    {
        Scenario s(RunTarn, board.Options());
        Open(s);
        s.Type("\rM\r\r\r");
        s.TypeAheadKeys({Key::Enter, Key::Esc, 'x'}); // any other key goes on
        EXPECT_FALSE(s.Contains(Msg(260)));
    }
    // The secured entry is here because the threshold was accepted with Enter, where the first
    // test left the field empty.
    EXPECT_EQ(board.Read("DOWNLOAD.GEN"), Section("GEN") + Out(gen) + Out(secured));
    // GAM is last in the list, so its file shows that the writing went on to the end.
    EXPECT_TRUE(board.Exists("DOWNLOAD.GAM"));
    EXPECT_FALSE(board.Exists("WorkTxt.$$$"));
}

TEST_F(DownloadProgram, AFailedWriteIsReportedAndTheOldFileStays) {
    board.Write("DOWNLOAD.FMS", "previous\r\n");
    // A directory that is not empty takes the work file's name, so the result cannot be written.
    std::filesystem::create_directories(board.Path("DOWNLOAD.$$$/busy"));
    Scenario s(RunTarn, board.Options());
    Open(s);
    s.Type("\r\r\r\r\r\r");
    EXPECT_TRUE(s.Contains("Error ")) << s.Screen();
    // The error notice must not come together with message 276.
    EXPECT_FALSE(s.Contains(Msg(276)));
    // The notice waits for a key, and the files are looked at after it is gone.
    s.Key(' ');
    EXPECT_EQ(board.Read("DOWNLOAD.FMS"), "previous\r\n");
    EXPECT_FALSE(board.Exists("WorkTxt.$$$"));
}

} // namespace
