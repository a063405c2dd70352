// The two imports: lines of an import file and the files of a directory,
// each through the Add File form into the loaded listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "console/result_file.h"
#include "console/screen.h"
#include "editor/editor_fixture.h"
#include "editor/import_dir.h"
#include "editor/import_lines.h"
#include "fms/listing_store.h"
#include "fms/service_failure.h"
#include "support/disk_files.h"
#include "support/scenario.h"

using namespace fixture;

namespace {

// Runs the two interactive imports, from a text file and from a directory, as scripted sessions,
// and checks the listing each leaves behind. A session loads a small listing, runs one command
// under typed keys and reports the final listing text, which is compared with the expected lines
// after trailing blanks are cut. Two tests call the slot builders directly, without a screen. The
// last one covers how a directory service failure is told, with and without unwritten changes in
// the listing.
std::string Trim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

const std::vector<std::string> Base = {"\\ Header", Entry("A.ZIP", "100", "01-05-91", "first")};

// Captures by value, because the returned function runs after these arguments are gone. It makes
// two reports: the listing, then the EntryBuffer count followed by "p" or "-" for FormPrefilled.
// An empty importFile means IMPORT.TXT is not created at all.
std::function<int()> Import(std::function<void()> command, std::string importFile = "",
                            std::vector<std::string> lines = Base) {
    return [=] {
        Load(lines, false);
        ManagerConfig.InsertMode = 1;
        ManagerConfig.DownloadDirs = {};
        ManagerConfig.DefaultDir = "INCOMING";
        if (!importFile.empty()) std::ofstream("IMPORT.TXT", std::ios::binary) << importFile;
        command();
        ScenarioReport(ListingText());
        ScenarioReport(std::to_string(EntryBuffer.count) + (Flag(FormPrefilled) ? "p" : "-"));
        return 0;
    };
}

// Ends every line with CR LF, the last one included, as the bytes of an import file.
std::string File(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

// Joins with a bare newline and puts none after the last line, the shape in which ListingText is
// reported; File's CR LF form would not compare equal.
std::string Expected(std::vector<std::string> lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + Trim(lines[i]);
    return text;
}

// Both sides of the limit: 200 lines open the form, while 201 are refused as a whole, so the
// listing is still Base and not the first 200 lines added to it.
TEST(ImportLines, TwoHundredLinesAreTakenTwoHundredAndOneRefused) {
    for (int count : {200, 201}) {
        ScratchDir sDir;
        std::vector<std::string> lines(static_cast<size_t>(count),
                                       Entry("NEW.ZIP", "1", "02-02-92", "new"));
        Scenario s(Import(ImportLinesCommand, File(lines)), sDir.Options());
        ASSERT_TRUE(s.Contains(Msg(28)));
        s.Type("IMPORT.TXT\r");
        if (count == 201) {
            ASSERT_TRUE(s.Contains(Msg(30)));
            s.Key(Key::Enter);
            ASSERT_TRUE(s.Ended());
            EXPECT_EQ(s.Reports().at(0), Expected(Base));
        } else {
            ASSERT_TRUE(s.Contains("TARN Manager FMSAdd File"));
            EXPECT_EQ(s.Row(7).substr(4, 7), "NEW.ZIP");
        }
    }
}

// E1 then E2 above an entry whose name carries the security mark: the
// listing gets E2, E1 and the entry without its "=".
TEST(ImportLines, ExtendedLinesGoAboveTheEntryInReadingOrderAndTheMarkIsDropped) {
    // SECOND.ZIP is there to show where one step stops: the two extended lines and their entry are
    // used up together, hence "3 of 4", and the N that follows must keep the fourth line out.
    ScratchDir sDir;
    std::string file = File({Ext("E1"), Ext("E2"), Entry("=NEW.ZIP", "1234", "02-02-92", "new one"),
                             Entry("SECOND.ZIP", "5", "03-03-93", "not taken")});
    Scenario s(Import(ImportLinesCommand, file), sDir.Options());
    s.Type("IMPORT.TXT\r");
    ASSERT_TRUE(s.Contains("TARN Manager FMSAdd File"));
    EXPECT_EQ(s.Row(11).substr(3, 2), "E1");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Contains(Msg(31)));
    EXPECT_TRUE(s.Contains("Cmplt: 3 of 4"));
    s.Type("n");
    ASSERT_TRUE(s.Ended());
    std::vector<std::string> want = Base;
    want.insert(want.end(),
                {Ext("E2"), Ext("E1"), Entry("NEW.ZIP", "1234", "02-02-92", "new one")});
    EXPECT_EQ(s.Reports().at(0), Expected(want));
    // "0-" means that the extended lines held for the entry are gone and the prefilled flag is
    // off, so nothing is left over for a later Add File.
    EXPECT_EQ(s.Reports().at(1), "0-");
}

TEST(ImportLines, AMissingFileIsToldAndNothingChanges) {
    ScratchDir sDir;
    Scenario s(Import(ImportLinesCommand), sDir.Options());
    s.Type("NOSUCH.TXT\r");
    ASSERT_TRUE(s.Contains("Cannot find NOSUCH.TXT"));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), Expected(Base));
}

TEST(ImportLines, EntrySlotTakesTheColumnsOfTheLine) {
    std::string line = Entry("*OLD.ZIP", "{77}", "04-04-94", "described", "UTL");
    // The "*" before the name is dropped, while "{77}" in the size column is carried over as it
    // stands, not checked as a number.
    std::string slot = ImportEntrySlot(line, D);
    EXPECT_EQ(slot, Entry("OLD.ZIP", "{77}", "04-04-94", "described", "UTL") + "\r\n");
    // A line shorter than the columns gives blanks there.
    EXPECT_EQ(ImportEntrySlot("SHORT.ZIP", D), Entry("SHORT.ZIP", "", "", "", "") + "\r\n");
}

TEST(ImportDir, EntrySlotFromADirectoryRecord) {
    // The record's date has a blank for its first digit, " 1-05-91", and the slot must have
    // "01-05-91". The size digits start at offset 13, the left end of the size field.
    std::string slot = DirEntrySlot(MakeDirRecord("NEW", "ZIP", 4321, " 1-05-91"), D);
    EXPECT_EQ(slot, Entry("NEW.ZIP", "", "01-05-91", "", "").replace(13, 4, "4321") + "\r\n");
}

// Two files of the default directory; the first one dated 1-05-91 is
// offered as 01-05-91 and placed; N at the first question ends the import.
TEST(ImportDir, TheDefaultDirectoryOneEntryThenNo) {
    ScratchDir sDir;
    std::filesystem::create_directory(sDir.Path() + "/INCOMING");
    std::ofstream(sDir.Path() + "/INCOMING/EARLY.ZIP") << "12345";
    std::ofstream(sDir.Path() + "/INCOMING/LATER.ZIP") << "1";
    // Only EARLY.ZIP is stamped, since its date is compared. LATER.ZIP never reaches the listing,
    // so its date does not matter.
    StampHostFile(sDir.Path() + "/INCOMING/EARLY.ZIP", 1991, 1, 5);
    Scenario s(Import(ImportDirCommand), sDir.Options());
    ASSERT_TRUE(s.Contains(Msg(32)));
    s.Type("y");
    ASSERT_TRUE(s.Contains("TARN Manager FMSAdd File"));
    EXPECT_EQ(s.Row(7).substr(4, 9), "EARLY.ZIP");
    EXPECT_EQ(s.Row(7).substr(29, 8), "01-05-91");
    // DefaultDir is set without a trailing backslash; the command adds the separator as well as
    // the pattern.
    EXPECT_TRUE(s.Contains("INCOMING\\*.*"));
    // Esc closes the form but does not discard the entry: EARLY.ZIP is expected in the listing
    // below.
    s.Type("\x1b");
    ASSERT_TRUE(s.Contains(Msg(36)));
    EXPECT_TRUE(s.Contains("Cmplt: 1 of 2"));
    s.Type("n");
    ASSERT_TRUE(s.Ended());
    std::vector<std::string> want = Base;
    want.push_back(Entry("EARLY.ZIP", "5", "01-05-91", "", ""));
    EXPECT_EQ(s.Reports().at(0), Expected(want));
}

TEST(ImportDir, AnEmptyDirectoryOrTooLittleMemoryImportsNothing) {
    ScratchDir sDir;
    std::filesystem::create_directory(sDir.Path() + "/EMPTY");
    std::filesystem::create_directory(sDir.Path() + "/INCOMING");
    // A hundred files make the memory needed a known figure for the second run; the first run goes
    // to EMPTY and does not touch them.
    for (int i = 0; i < 100; ++i)
        std::ofstream(sDir.Path() + "/INCOMING/F" + std::to_string(i) + ".ZIP") << "1";
    {
        Scenario s(Import(ImportDirCommand), sDir.Options());
        s.Type("n");
        ASSERT_TRUE(s.Contains(Msg(33)));
        s.Key(Key::AltC);
        // Typed with its backslash, the directory must still give "EMPTY\*.*", with no second
        // separator.
        s.Type("EMPTY\\\r");
        ASSERT_TRUE(s.Contains("EMPTY\\*.*" + Msg(34)));
        s.Key(Key::Enter);
        ASSERT_TRUE(s.Ended());
        EXPECT_EQ(s.Reports().at(0), Expected(Base));
    }
    // 100 x 128 + 2560 is 15360, so the 15359 set here is one byte short and tests the bound
    // itself.
    ScenarioOptions o = sDir.Options();
    // Enough to load the listing, less than 100 files x 128 + 2560 bytes.
    o.env.emplace_back("TARN_FREE_MEMORY", "15359");
    Scenario s(Import(ImportDirCommand), o);
    // At this question Enter accepts the default directory, so the run gets as far as the memory
    // check.
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Contains(Msg(35)));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.Reports().at(0), Expected(Base));
}

// The scan the command shares: a size too large for the field and a link
// are told, each in a box until a key, and passed over; the import goes on
// to the next file as after an entry.
TEST(ImportDir, UploadsPassedOverAreToldAndTheImportGoesOn) {
    ScratchDir sDir;
    std::filesystem::create_directory(sDir.Path() + "/INCOMING");
    std::ofstream(sDir.Path() + "/OUTSIDE") << std::string(777, 'x');
    std::ofstream(sDir.Path() + "/INCOMING/BIG.ZIP") << "";
    // Gives the file a nine-digit length without writing the data; the size field holds eight
    // digits.
    std::filesystem::resize_file(sDir.Path() + "/INCOMING/BIG.ZIP", 123456789);
    std::filesystem::create_symlink(sDir.Path() + "/OUTSIDE", sDir.Path() + "/INCOMING/LINK.ZIP");
    std::ofstream(sDir.Path() + "/INCOMING/NEW.ZIP") << "12345";
    StampHostFile(sDir.Path() + "/INCOMING/NEW.ZIP", 1991, 2, 1);
    Scenario s(Import(ImportDirCommand), sDir.Options());
    ASSERT_TRUE(s.Contains(Msg(32)));
    s.Type("y");
    ASSERT_TRUE(s.Contains("BIG.ZIP: 123456789 bytes do not fit the size field"));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Contains(Msg(36)));
    // A file passed over counts as completed, so the figure goes 1, 2, 3 of 3 although only one
    // entry is placed.
    EXPECT_TRUE(s.Contains("Cmplt: 1 of 3"));
    s.Type("y");
    ASSERT_TRUE(s.Contains("LINK.ZIP: is a link; passed over"));
    s.Key(Key::Enter);
    ASSERT_TRUE(s.Contains("Cmplt: 2 of 3"));
    s.Type("y");
    ASSERT_TRUE(s.Contains("TARN Manager FMSAdd File"));
    EXPECT_EQ(s.Row(7).substr(4, 9), "NEW.ZIP  ");
    s.Type("\x1b");
    ASSERT_TRUE(s.Contains("Cmplt: 3 of 3"));
    // The question comes even after the last file; Y then ends the command, as there is nothing
    // left to offer.
    s.Type("y");
    ASSERT_TRUE(s.Ended());
    std::vector<std::string> want = Base;
    // The only line added. Neither BIG.ZIP nor LINK.ZIP, nor the 777 bytes the link points to, may
    // leave a trace in the listing.
    want.push_back(Entry("NEW.ZIP", "5", "02-01-91", "", ""));
    EXPECT_EQ(s.Reports().at(0), Expected(want));
}

} // namespace

// A directory service failure asks for the end of the program, except
// while the loaded listing holds changes not yet written: then it is told
// and the command ends, the program and the listing staying. Either way
// the call returns; ending is the shell's.
TEST(ServiceFailure, AsksForTheEndUnlessTheListingHoldsUnwrittenChanges) {
    for (bool changed : {false, true}) {
        ScratchDir sDir;
        Scenario s(
            [changed] {
                Load(Base, false);
                // Changing a line after the load is what gives the listing unwritten changes; Load
                // alone leaves it without them.
                if (changed) FmsStore.SetLine(1, "* changed");
                // Fixes where the notice appears, so that it can be read back below: column 3 is
                // index 2 of the row text, and the message is 36 characters long.
                SetCursor(7, 3, true);
                const ProgramEnd end = TellServiceFailure(ErrorNotice(57));
                ScenarioReport("returned " + std::to_string(end.requested) + " " +
                               std::to_string(end.status) + " " + end.consoleLine);
                ScenarioReport(RowText(7).substr(2, 36));
                return 0;
            },
            sDir.Options());
        // Only the changed case waits for a key. Without changes the call returns at once, with
        // the message in consoleLine and on the screen.
        if (changed) {
            ASSERT_TRUE(s.Contains("Error 57 occurred - Device I/O error"));
            s.Key(Key::Enter);
        }
        ASSERT_TRUE(s.Ended());
        // The exit status stays 0 and the console empty even when an end with status 1 was
        // requested, because the function under test only returns the request and this scenario
        // does not act on it.
        EXPECT_EQ(s.ExitStatus(), 0);
        EXPECT_EQ(s.ConsoleOutput(), "");
        ASSERT_EQ(s.Reports().size(), 2u);
        if (changed) {
            // The blank at the end is the separator before consoleLine, which is empty when no end
            // is requested.
            EXPECT_EQ(s.Reports()[0], "returned 0 0 ");
        } else {
            EXPECT_EQ(s.Reports()[0], "returned 1 1 Error 57 occurred - Device I/O error");
            EXPECT_EQ(s.Reports()[1], "Error 57 occurred - Device I/O error");
        }
    }
}
