// The viewers as a sysop reaches them: View > Zip File, Comments and
// AnyFile of the main menu and View > Zip File inside the FMS editor, run
// as the whole program on a scratch board.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "console/screen.h"
#include "platform/terminal.h"
#include "shell/board_fixture.h"
#include "support/scratch_dir.h"
#include "viewers/era_archive_tools.h"
#include "viewers/zip_builder.h"
#include "viewers/zip_directory.h"
#include "viewers/zip_viewer.h"

namespace {

void Choose(Scenario& s, char menuLetter, std::string_view letters) {
    s.Key(Key::AltLetter(menuLetter));
    s.Type(letters);
    s.Key(Key::Enter);
}

// 21 members M01.TXT .. M21.TXT; the second and third carry the fields
// worth looking at.
std::string Archive21() {
    std::string bytes;
    for (int i = 1; i <= 21; ++i) {
        ZipMember m;
        m.name = std::string("M") + (i < 10 ? "0" : "") + std::to_string(i) + ".TXT";
        m.data = std::string(static_cast<std::size_t>(i * 100), 'x');
        if (i == 2) {
            m.method = 8;
            m.crc = 0xA1B2C3;
            m.time = 23 * 2048 + 59 * 32 + 29;
            m.date = 13 * 512 + 32 + 1;
        }
        if (i == 3) m.crc = 0x1234ABCD;
        bytes += LocalMember(m);
    }
    return bytes + "PK\x01\x02";
}

// The screen once the start-up summary has made way for the title: what
// every command must leave behind.
std::string SettledScreen(Scenario& s) {
    s.Key(Key::AltLetter('V'));
    s.Key(Key::Esc);
    return s.Screen();
}

std::string Cut(const Scenario& s, int row, int col, int width) {
    return s.Row(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

std::string Listing(std::initializer_list<const char*> names) {
    std::string text;
    for (const char* n : names) {
        std::string line = n;
        line.resize(80, ' ');
        text += line + "\r\n";
    }
    return text;
}

class Viewers : public ::testing::Test {
  protected:
    void SetUp() override {
        board.Write("UPLOADS/NEW.ZIP", Archive21());
        board.Write("FILES/FOO.ZIP", Archive21());
        std::filesystem::create_directory(board.Path("X"));
        board.Write("X/FOO.ZIP", Archive21());
        board.Write("X/EMPTY.ZIP", EndRecord(0, 0, 0));
    }
    ScenarioOptions Options() const { return board.Options({}, {{"TARN_DRIVE_C", board.Dir()}}); }
    ScratchBoard board;
};

TEST_F(Viewers, ZipFileListsTheMembersTwentyAtATime) {
    Scenario s(RunTarn, Options());
    const std::string before = SettledScreen(s);
    Choose(s, 'V', "z");
    EXPECT_TRUE(s.Contains(Msg(165)));
    EXPECT_EQ(s.CursorRow(), 25);
    EXPECT_EQ(s.CursorCol(), 10);
    s.Type("c:\\x\\foo");
    s.Key(Key::Enter);

    EXPECT_EQ(Cut(s, 2, 7, 66), Msg(167));
    EXPECT_EQ(Cut(s, 25, 10, 27), PadRight("C:\\X\\FOO.ZIP", 27));
    EXPECT_EQ(s.Attr(25, 10), ColourAttributes.InputField);
    // The 21st member over the first; the second stays as it was written.
    EXPECT_EQ(Cut(s, 3, 8, 12), "M21.TXT     ");
    EXPECT_EQ(Cut(s, 3, 20, 11), "       2100");
    EXPECT_EQ(s.Attr(3, 8), 7);
    EXPECT_EQ(Cut(s, 4, 8, 65),
              "M02.TXT             200  23:59:58  01-01-1993  0A1B2C3   Unknown!");
    EXPECT_EQ(Cut(s, 5, 55, 8), "1234ABCD");
    EXPECT_EQ(Cut(s, 5, 65, 8), "None    ");
    // The first screen is no one group whole: its hint says so.
    EXPECT_NE(s.Row(23).find("[21 members  PgUp PgDn Home End]"), std::string::npos);

    s.Key(Key::PgUp);
    EXPECT_EQ(Cut(s, 3, 8, 7), "M01.TXT");
    EXPECT_EQ(Cut(s, 22, 8, 7), "M20.TXT");
    EXPECT_NE(s.Row(23).find("[Group 1 of 2"), std::string::npos);
    s.Key(Key::End);
    EXPECT_EQ(Cut(s, 3, 8, 7), "M21.TXT");
    EXPECT_EQ(Cut(s, 4, 6, 69), std::string(69, ' ')); // a group shown alone
    s.Key(Key::Home);
    EXPECT_EQ(Cut(s, 3, 8, 7), "M01.TXT");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    // A name that ends in .ZIP is not extended again.
    Choose(s, 'V', "z");
    s.Type("x\\foo.zip");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 25, 10, 27), PadRight("X\\FOO.ZIP", 27));
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);
}

std::string Archive(int members) {
    std::string bytes;
    for (int i = 1; i <= members; ++i) {
        ZipMember m;
        m.name = "M" + std::to_string(i) + ".TXT";
        bytes += LocalMember(m);
    }
    return bytes + "PK\x01\x02";
}

// The frame's lower edge from column 7: the hint, the double line to the
// end of the longest hint and two more cells, the figures, then the line.
std::string Edge(const std::string& hint, std::size_t widest, const std::string& figures) {
    const std::string upTo = hint + std::string(widest + 2 - hint.size(), '\xCD') + figures;
    return upTo + std::string(66 - upTo.size(), '\xCD');
}

// Keys typed ahead page as far as they say, and each hint stands alone on
// the frame's edge, whatever the one before it was.
TEST_F(Viewers, GroupBrowserTakesTypeAheadAndRedrawsItsHint) {
    board.Write("X/MANY.ZIP", Archive(240));
    // The longest hint is that of the last group; each member holds 5 bytes.
    const std::size_t Widest = std::string("[Group 12 of 12  PgUp PgDn Home End]").size();
    const std::string Figures = "[240 members, 1200 bytes]";
    Scenario s(RunTarn, Options());
    Choose(s, 'V', "z");
    s.Type("x\\many");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 23, 7, 66),
              Edge("[Group 12 of 12  PgUp PgDn Home End]", Widest, Figures)); // full: whole
    s.Key(Key::Home);
    EXPECT_EQ(Cut(s, 23, 7, 66), Edge("[Group 1 of 12  PgUp PgDn Home End]", Widest, Figures));
    s.TypeAheadKeys(std::vector<int>(10, Key::PgDn));
    EXPECT_EQ(Cut(s, 3, 8, 7), "M201.TX");
    EXPECT_EQ(Cut(s, 23, 7, 66), Edge("[Group 11 of 12  PgUp PgDn Home End]", Widest, Figures));
    s.TypeAheadKeys(std::vector<int>(2, Key::PgUp));
    EXPECT_EQ(Cut(s, 3, 8, 7), "M161.TX");
    EXPECT_EQ(Cut(s, 23, 7, 66), Edge("[Group 9 of 12  PgUp PgDn Home End]", Widest, Figures));
    s.Key(Key::Esc);
    EXPECT_FALSE(s.Contains("Group"));
}

TEST_F(Viewers, ZipFileFailures) {
    Scenario s(RunTarn, Options());
    const std::string before = SettledScreen(s);
    Choose(s, 'V', "z");
    s.Type("x\\none");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("FILE NOT FOUND"));
    s.Key(' ');
    EXPECT_EQ(s.Screen(), before);

    // An archive with only an end record: "File Does Not Exist" for about
    // two seconds, then everything as it was.
    Choose(s, 'V', "z");
    s.Type("x\\empty");
    const int64_t start = s.ClockMs();
    s.Key(Key::Enter);
    EXPECT_GE(s.ClockMs() - start, 1970);
    EXPECT_EQ(s.Screen(), before);

    // Esc at the prompt.
    Choose(s, 'V', "z");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);
}

// A link in a download directory is never read through (an uploader may
// point it anywhere), nor does a FIFO hold the viewer: neither is listed,
// and everything is as it was.
TEST_F(Viewers, ALinkOrAFifoIsNeverListed) {
    std::filesystem::create_directory(board.Path("OUT"));
    board.Write("OUT/SECRET.ZIP", Archive21());
    std::filesystem::create_symlink(board.Path("OUT/SECRET.ZIP"), board.Path("UPLOADS/LINK.ZIP"));
    ASSERT_EQ(::mkfifo(board.Path("UPLOADS/PIPE.ZIP").c_str(), 0644), 0);
    long long count = 0;
    ASSERT_EQ(CountZipMembers(board.Path("OUT/SECRET.ZIP"), count), ZipWalkOk);
    EXPECT_NE(CountZipMembers(board.Path("UPLOADS/LINK.ZIP"), count), ZipWalkOk);
    EXPECT_NE(CountZipMembers(board.Path("UPLOADS/PIPE.ZIP"), count), ZipWalkOk);
    // From the editor, the archive of the line at the cursor, found in the
    // download directories.
    board.Write("DIR01.FMS", Listing({"LINK.ZIP", "PIPE.ZIP"}));
    Scenario s(RunTarn, Options());
    Choose(s, 'F', "e"); // FMS Editor
    ASSERT_TRUE(s.Contains("LINK.ZIP"));
    for (int line = 0; line < 2; ++line) {
        const std::string editor = s.Screen();
        s.Key(Key::AltLetter('V'));
        s.Type("z");
        s.Key(Key::Enter);
        EXPECT_FALSE(s.Contains("M21.TXT")) << line;
        s.Key(' ');
        EXPECT_EQ(s.Screen(), editor) << line;
        s.Key(Key::Down);
    }
}

// An ARC made by arc lists in the same window; one cut off in its second
// member's data says where the walk stopped, then lists what it read.
TEST_F(Viewers, AnArcListsAndADamagedOneSaysWhereItStopped) {
    std::string noise;
    for (unsigned v = 1; noise.size() < 900; v = v * 1103515245u + 12345u)
        noise += static_cast<char>(v >> 24);
    board.Write("X/A.TXT", noise.substr(0, 300));
    board.Write("X/B.TXT", noise);
    RunIn(board.Path("X"), "arc a WHOLE.ARC A.TXT B.TXT");
    std::ifstream in(board.Path("X/WHOLE.ARC"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100u);
    board.Write("X/CUT.ARC", whole.substr(0, whole.size() - 40));
    Scenario s(RunTarn, Options());
    const std::string before = SettledScreen(s);
    Choose(s, 'V', "z");
    s.Type("x\\whole.arc");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 3, 8, 7), "A.TXT  ");
    EXPECT_EQ(Cut(s, 4, 8, 7), "B.TXT  ");
    EXPECT_TRUE(s.Contains("ARC archive"));
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    Choose(s, 'V', "z");
    s.Type("x\\cut.arc");
    s.Key(Key::Enter);
    // The second member's header was read whole; its data runs past the end.
    EXPECT_TRUE(s.Contains("ARC archive: damaged after member 2")) << s.Screen();
    s.Key(' ');
    EXPECT_EQ(Cut(s, 3, 8, 7), "A.TXT  ");
    EXPECT_EQ(Cut(s, 4, 8, 7), "B.TXT  ");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);
}

// A self-extracting ZIP lists as its archive (CRC and method shown); an
// encrypted member has its asterisk and the edge says what it means; a
// ZIP cut short lists the members before the cut and says where it stopped.
TEST_F(Viewers, SelfExtractorsEncryptedAndDamagedZips) {
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(i) + "\r\n";
    board.Write("X/A.TXT", "hello\r\n");
    board.Write("X/B.TXT", big);
    board.Write("X/STUB.BIN", "MZ" + std::string(3000, '\x90'));
    RunIn(board.Path("X"), "zip -q -P secret ARC.ZIP B.TXT && zip -q ARC.ZIP A.TXT && "
                           "cat STUB.BIN ARC.ZIP > SFX.EXE");
    std::ifstream in(board.Path("X/ARC.ZIP"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    board.Write("X/CUT.ZIP", whole.substr(0, whole.size() - 200)); // inside the second member
    Scenario s(RunTarn, Options());
    const std::string before = SettledScreen(s);
    Choose(s, 'V', "z");
    s.Type("x\\sfx.exe");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 3, 8, 12), "B.TXT       ");
    EXPECT_EQ(Cut(s, 3, 65, 9), "Unknown!*");
    EXPECT_EQ(Cut(s, 4, 8, 12), "A.TXT       ");
    EXPECT_EQ(Cut(s, 4, 65, 9), "None     ");
    EXPECT_NE(Cut(s, 3, 55, 8), "        ");
    EXPECT_NE(
        s.Row(23).find("[2 members, " + std::to_string(big.size() + 7) + " bytes  *=encrypted]"),
        std::string::npos)
        << s.Row(23);
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    Choose(s, 'V', "z");
    s.Type("x\\cut.zip");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("ZIP archive: damaged after member 1")) << s.Screen();
    s.Key(' ');
    EXPECT_EQ(Cut(s, 3, 8, 12), "B.TXT       ");
    EXPECT_NE(s.Row(23).find("[1 member, "), std::string::npos);
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    // The same for an archive read through the library: a tar cut inside
    // its second member (whose header was read whole).
    RunIn(board.Path("X"), "tar cf T.TAR A.TXT B.TXT");
    std::ifstream tarIn(board.Path("X/T.TAR"), std::ios::binary);
    const std::string tar((std::istreambuf_iterator<char>(tarIn)),
                          std::istreambuf_iterator<char>());
    board.Write("X/CUT.TAR", tar.substr(0, 512 * 3 + 100));
    Choose(s, 'V', "z");
    s.Type("x\\cut.tar");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("TAR archive: damaged after member 2")) << s.Screen();
    s.Key(' ');
    EXPECT_EQ(Cut(s, 3, 8, 12), "A.TXT       ");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);
}

TEST_F(Viewers, EditorViewZipFileShowsTheArchiveOfTheLineAtTheCursor) {
    board.Write("DIR01.FMS", Listing({"NEW.ZIP", "*FOO.ZIP", "GONE.ZIP"}));
    Scenario s(RunTarn, Options());
    Choose(s, 'F', "e"); // FMS Editor
    ASSERT_TRUE(s.Contains("NEW.ZIP"));
    const std::string editor = s.Screen();
    s.Key(Key::AltLetter('V'));
    s.Type("z");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 25, 10, 27), PadRight("UPLOADS\\NEW.ZIP", 27));
    EXPECT_EQ(Cut(s, 3, 8, 7), "M21.TXT");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), editor);

    s.Key(Key::Down);
    s.Key(Key::AltLetter('V'));
    s.Type("z");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 25, 10, 27), PadRight("FILES\\FOO.ZIP", 27)); // the name after "*"
    s.Key(Key::Esc);

    s.Key(Key::Down);
    s.Key(Key::AltLetter('V'));
    s.Type("z");
    s.Key(Key::Enter);
    EXPECT_TRUE(s.Contains("FILE NOT FOUND"));
    s.Key(' ');
    EXPECT_FALSE(s.Contains("FILE NOT FOUND"));
}

// An LZH in the same window and columns as a ZIP, its format named on the
// frame's edge, typed at the main level and found from a listing line of
// the editor in a download directory; an ARJ gets its notice for about two
// seconds, then everything is as it was.
TEST_F(Viewers, OtherArchivesShowTheirDirectoryInTheSameWindow) {
    board.Write("UPLOADS/a.txt", "hello\r\n");
    const std::string cd = "cd '" + board.Path("UPLOADS") + "' && ";
    ASSERT_EQ(std::system((cd + "touch -d '1993-01-01 23:59:58' a.txt && lha -aq DOCS.LZH a.txt"
                                " >/dev/null 2>&1 && rm a.txt")
                              .c_str()),
              0);
    board.Write("X/OLD.ARJ", std::string("\x60\xea\x29\x00", 4) + std::string(60, '\0'));
    board.Write("DIR01.FMS", Listing({"DOCS.LZH"}));
    Scenario s(RunTarn, Options());
    const std::string before = SettledScreen(s);
    Choose(s, 'V', "z");
    s.Type("uploads\\docs.lzh");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 2, 7, 66), Msg(167));
    EXPECT_EQ(Cut(s, 3, 8, 65),
              "a.txt                 7  23:59:58  01-01-1993            -lh0-   ");
    EXPECT_EQ(Cut(s, 23, 61, 14), "[LZH archive]\xCD");
    // One member: the figures stand where the group hint would.
    EXPECT_EQ(Cut(s, 23, 6, 21), "\xCD[1 member, 7 bytes]\xCD");
    EXPECT_EQ(Cut(s, 25, 10, 27), PadRight("UPLOADS\\DOCS.LZH", 27));
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    Choose(s, 'V', "z");
    s.Type("x\\old.arj");
    const int64_t start = s.ClockMs();
    s.Key(Key::Enter);
    EXPECT_GE(s.ClockMs() - start, 1970);
    EXPECT_EQ(s.Screen(), before);

    Choose(s, 'F', "e");
    ASSERT_TRUE(s.Contains("DOCS.LZH"));
    s.Key(Key::AltLetter('V'));
    s.Type("z");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 25, 10, 27), PadRight("UPLOADS\\DOCS.LZH", 27));
    EXPECT_EQ(Cut(s, 3, 8, 12), "a.txt       ");
    s.Key(Key::Esc);
}

TEST(ZipViewer, FindInBoardDirectoriesComparesWholeNames) {
    ScratchDir dir;
    OpenConsole(ConsoleKind::Headless);
    dir.Write("ONE/DATA.ZIP", "");
    dir.Write("TWO/A.ZIP", "");
    dir.Write("TWO/FOO.ZIP", "");
    dir.Write("DEF/ONLY.ZIP", "");
    ManagerConfig.DownloadDirs = {"ONE", "TWO "};
    ManagerConfig.DefaultDir = " DEF";
    PutText("status", 25, 1, 0x70);
    const std::string row25 = RowText(25);
    EXPECT_EQ(FindInBoardDirectories("DATA.ZIP"), 1);
    EXPECT_EQ(FindInBoardDirectories("A.ZIP"), 2); // not DATA.ZIP in ONE
    EXPECT_EQ(FindInBoardDirectories("F?O.ZIP"), 2);
    EXPECT_EQ(FindInBoardDirectories("ONLY.ZIP"), DefaultDirFound);
    EXPECT_EQ(FindInBoardDirectories("NONE.ZIP"), 0);
    EXPECT_EQ(FindInBoardDirectories(""), 0);
    EXPECT_EQ(RowText(25), row25);
}

TEST_F(Viewers, CommentsShowTheCommentsFile) {
    board.Write("COMMENTS.TXT", "From: JOHN\r\n  Thanks for the board.\r\n");
    Scenario s(RunTarn, Options());
    const std::string before = SettledScreen(s);
    Choose(s, 'V', "");
    EXPECT_EQ(Cut(s, 3, 6, 69), PadRight("From: JOHN", 69));
    EXPECT_EQ(Cut(s, 4, 6, 69), PadRight("  Thanks for the board.", 69));
    EXPECT_EQ(Cut(s, 5, 6, 69), std::string(69, ' '));
    EXPECT_EQ(s.Attr(3, 6), 7);
    s.Key(Key::Down); // the end is on screen: nothing moves
    EXPECT_EQ(Cut(s, 3, 6, 10), "From: JOHN");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    // A comments file that is gone shows nothing at all.
    std::filesystem::remove(board.Path("COMMENTS.TXT"));
    Choose(s, 'V', "");
    EXPECT_EQ(s.Screen(), before);
}

TEST_F(Viewers, AnyFilePagesThroughALog) {
    std::string log;
    for (int i = 1; i <= 500; ++i)
        log += "log line " + std::to_string(i) + "\r\n";
    board.Write("BIG.LOG", log);
    Scenario s(RunTarn, Options());
    const std::string before = SettledScreen(s);
    Choose(s, 'V', "a");
    EXPECT_TRUE(s.Contains(Msg(14)));
    s.Type("big.log");
    s.Key(Key::Enter);
    EXPECT_EQ(Cut(s, 3, 6, 11), "log line 1 ");
    EXPECT_EQ(Cut(s, 22, 6, 11), "log line 20");
    s.Key(Key::PgDn);
    EXPECT_EQ(Cut(s, 3, 6, 11), "log line 21");
    s.Key(Key::End);
    EXPECT_EQ(Cut(s, 20, 6, 12), "log line 500");
    EXPECT_EQ(Cut(s, 21, 6, 69), std::string(69, ' '));
    s.Key(Key::Home);
    EXPECT_EQ(Cut(s, 3, 6, 11), "log line 1 ");
    s.Key('x'); // other keys do nothing
    EXPECT_EQ(Cut(s, 3, 6, 11), "log line 1 ");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);

    // The prompt starts from the name given last time.
    Choose(s, 'V', "a");
    EXPECT_EQ(Cut(s, 25, 10, 8), "BIG.LOG ");
    s.Key(Key::Esc);
    EXPECT_EQ(s.Screen(), before);
}

} // namespace
