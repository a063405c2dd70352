// The downloadable listing: the code list, and both passes over a listing
// file with the files they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/app_state.h"
#include "console/message_box.h"
#include "console/message_table.h"
#include "fms/fms_line.h"
#include "platform/dos_fs.h"
#include "support/scratch_dir.h"
#include "tools/category_file.h"
#include "tools/download_listing.h"
#include "platform/fault_seam.h"

namespace {

// With this width a record's text is 80 characters: 77 up to the end of the description, then
// three for the code.
constexpr int D = 44;

TEST(DownloadCodes, CodeFieldsGiveUpToThreeCodes) {
    struct Case {
        const char* field;
        std::vector<std::string> codes;
    };
    // Blanks around a code are dropped and a fourth code is ignored. In "ABC,D1F,GhI" the second
    // letters 1 and h end the list after ABC. An empty field still gives one code, the empty one,
    // not an empty list.
    const Case cases[] = {
        {"ABC", {"ABC"}},
        {"ABC,DEF", {"ABC", "DEF"}},
        {"ABC,DEF,GHI", {"ABC", "DEF", "GHI"}},
        {"ABC, DEF ,GHI,JKL", {"ABC", "DEF", "GHI"}},
        {"AB,CD,EF", {"AB", "CD", "EF"}},
        {"ABC,D1F,GhI", {"ABC"}}, // later codes need a capital second letter
        {"a1c,def", {"a1c"}},     // the first is always taken
        {"GAMES", {"GAM"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodesOfField(c.field), c.codes) << c.field;
}

TEST(DownloadCodes, TheListTakesEachRecordsCodesWithItsDescriptionUpToAHundred) {
    // Two codes in one quoted field become two list items that share the trimmed description. "AB"
    // is stored as "AB ", filled to three characters as a record's code area is.
    std::vector<DownloadCode> list = BuildCodeList(
        {CategoryRecord("UTILS,\"UTL,DSK\",  Utilities  "), CategoryRecord("X,AB,Short")});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].code, "UTL");
    EXPECT_EQ(list[1].code, "DSK");
    EXPECT_EQ(list[1].description, "Utilities");
    EXPECT_EQ(list[2].code, "AB ");

    // 40 records of three codes make 120, cut at 100, which falls inside a record. 33 records make
    // 99 and fit.
    std::vector<std::string> records(40, CategoryRecord("M,\"AAA,BBB,CCC\",Many"));
    bool cut = false;
    EXPECT_EQ(BuildCodeList(records, &cut).size(), 100u);
    EXPECT_TRUE(cut);
    // The flag is still true from the call before, so the next call has to set it to false itself.
    records.resize(33);
    EXPECT_EQ(BuildCodeList(records, &cut).size(), 99u);
    EXPECT_FALSE(cut);
}

std::string Record(const std::string& line84) {
    return line84.substr(0, RecordWidth(D));
}
std::string Entry(const std::string& name, const std::string& desc, const std::string& code) {
    return Record(BuildEntryLine({name, "1234", "03-14-94", desc, code}, D));
}
std::string Ext(const std::string& text) {
    return Record(BuildExtendedLine(text, D));
}
// What the result holds for a listing line: its first D + 33 characters.
std::string Out(const std::string& record) {
    // The last three characters of the record's text, the category code, are left out, and a line
    // end is put back.
    return record.substr(0, D + 33) + "\r\n";
}
// A blank line, the heading, and another blank line. A code without entries still gets this much.
std::string Section(const std::string& code) {
    return "\r\n" + SectionHeading(code) + "\r\n\r\n";
}

std::vector<DownloadCode> Codes(std::initializer_list<const char*> codes) {
    std::vector<DownloadCode> list;
    // Codes are filled to three characters, "GH" to "GH ", as BuildCodeList gives them.
    for (const char* c : codes)
        list.push_back({PadRight(c, 3), std::string("About ") + c});
    return list;
}

std::string Index(const std::vector<DownloadCode>& codes) {
    std::string text;
    // The index takes the list as it stands, repeated and blanked codes included, whatever
    // sections follow.
    for (const DownloadCode& c : codes)
        text += "Code: " + c.code + " Description: " + c.description + "\r\n";
    return text + Msg(270) + "\r\n" + std::string(70, '=') + "\r\n";
}

class Downloadable : public ::testing::Test {
  protected:
    void SetUp() override { ManagerConfig.DescLength = D; }
    // Takes the codes by value, so a test can build the expected index from its own list
    // afterwards, whatever the run does to the copy. After success and failure alike the work
    // files must be gone.
    int Run(const std::string& listing, std::vector<DownloadCode> codes,
            DownloadOptions options = {}) {
        dir.Write("LIST.FMS", listing);
        int error = WriteDownloadFiles("LIST.FMS", codes, options);
        EXPECT_FALSE(dir.Exists("WorkTxt.$$$"));
        // Asks for a regular file because the failure test puts a directory under this name, which
        // does stay.
        EXPECT_FALSE(std::filesystem::is_regular_file(dir.Host("DOWNLOAD.$$$")));
        return error;
    }
    ScratchDir dir;
};

TEST_F(Downloadable, OneFileHoldsTheIndexThenASectionPerCodeInListOrder) {
    // The DEF entry comes first in the listing but its section second: sections follow the code
    // list, and entries inside a section follow the listing. The header, the comment and the XYZ
    // entry appear nowhere, and GHI gets a bare heading.
    const std::string first = Entry("FIRST.ZIP", "The first line", "DEF");
    const std::string a1 = Entry("A1.ZIP", "Alpha one", "ABC");
    const std::string a2 = Entry("A2.ZIP", "Alpha two", "ABC");
    const std::string stranger = Entry("X.ZIP", "Unknown code", "XYZ");
    const std::string listing = first + Record(WithLineEnd("\\ Header line", D)) + a1 +
                                Record(WithLineEnd("* a comment", D)) + stranger + a2;
    const auto codes = Codes({"ABC", "DEF", "GHI"});
    ASSERT_EQ(Run(listing, codes), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"), Index(codes) + Section("ABC") + Out(a1) + Out(a2) +
                                            Section("DEF") + Out(first) + Section("GHI"));
    // The listing is an input and must be left byte for byte as it was.
    EXPECT_EQ(dir.Read("LIST.FMS"), listing);
}

TEST_F(Downloadable, SecurityEntriesAtOrAboveTheThresholdAreLeftOut) {
    // The description starts with 100 but the name has no "=", so the number is no security level
    // and the entry stays at whatever threshold.
    const std::string open = Entry("OPEN.ZIP", "100 is only a number here", "ABC");
    const std::string secured = Entry("=SEC.ZIP", "100 level entry", "ABC");
    struct Case {
        int threshold;
        bool kept;
    };
    // An entry is kept while its level is below the threshold: 100 is out at 100 and in at 101. A
    // threshold of 0 leaves secured entries out, and 999 lets this one in.
    for (const Case c : {Case{100, false}, Case{101, true}, Case{0, false}, Case{999, true}}) {
        DownloadOptions options;
        options.threshold = c.threshold;
        ASSERT_EQ(Run(open + secured, Codes({"ABC"}), options), 0);
        std::string expected = Section("ABC") + Out(open) + (c.kept ? Out(secured) : "");
        // The index is skipped by its length, leaving the section to compare.
        EXPECT_EQ(dir.Read("DOWNLOAD.FMS").substr(Index(Codes({"ABC"})).size()), expected)
            << c.threshold;
    }
}

TEST_F(Downloadable, ExtendedLinesFollowTheirEntryNearestFirst) {
    const std::string e = Entry("E.ZIP", "With notes", "ABC");
    const std::string plain = Entry("P.ZIP", "No notes", "ABC");
    std::string six;
    // Counts down so that "note 1" stands right above its entry and "note 6" farthest away.
    for (int i = 6; i >= 1; --i)
        six += Ext("note " + std::to_string(i));
    // Extended lines stand above the entry they belong to. "lower" is nearer to E.ZIP than "upper"
    // and so is written first, while "after blank" goes with P.ZIP. The empty extended line gives
    // no output.
    const std::string listing = Ext("upper") + Ext("lower") + e + Ext("") + Ext("after blank") +
                                plain + six + Entry("S.ZIP", "Six notes", "ABC");
    ASSERT_EQ(Run(listing, Codes({"ABC"})), 0);
    std::string notes;
    // At most five lines follow an entry, so of the six the farthest, "note 6", is dropped.
    for (int i = 1; i <= 5; ++i)
        notes += Out(Ext("note " + std::to_string(i)));
    const std::string body = dir.Read("DOWNLOAD.FMS").substr(Index(Codes({"ABC"})).size());
    EXPECT_EQ(body, Section("ABC") + Out(e) + Out(Ext("lower")) + Out(Ext("upper")) + Out(plain) +
                        Out(Ext("after blank")) + Out(Entry("S.ZIP", "Six notes", "ABC")) + notes);

    DownloadOptions without;
    without.extended = false;
    ASSERT_EQ(Run(listing, Codes({"ABC"}), without), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS").substr(Index(Codes({"ABC"})).size()),
              Section("ABC") + Out(e) + Out(plain) + Out(Entry("S.ZIP", "Six notes", "ABC")));
}

TEST_F(Downloadable, ACodeListedTwiceGetsTwoSectionsWithTheEntriesInTheFirst) {
    const std::string a = Entry("A.ZIP", "Alpha", "ABC");
    // The index names ABC twice and both sections get a heading, but A.ZIP is written once, under
    // the first.
    auto codes = Codes({"ABC", "DEF", "ABC"});
    ASSERT_EQ(Run(a, codes), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"),
              Index(codes) + Section("ABC") + Out(a) + Section("DEF") + Section("ABC"));

    // One file per code: the second section joins the same file.
    DownloadOptions perCode;
    // Files per code have no index, so the text starts with the section itself.
    perCode.perCode = true;
    ASSERT_EQ(Run(a, codes, perCode), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), Section("ABC") + Out(a) + Section("ABC"));
    // The same letters in other capitals name the same DOS file.
    const std::string lower = Entry("L.ZIP", "Lower", "abc");
    // Entries are matched with capitals and small letters kept apart, so each section gets its own
    // entry, yet both sections go to DOWNLOAD.ABC. They stand in the order of the codes, not of
    // the listing.
    ASSERT_EQ(Run(a + lower, Codes({"abc", "ABC"}), perCode), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), Section("abc") + Out(lower) + Section("ABC") + Out(a));
    EXPECT_FALSE(dir.Exists("DOWNLOAD.abc"));
}

TEST_F(Downloadable, OneFilePerCodeMakesDownloadDotCodeAndNoSingleFile) {
    const std::string a = Entry("A.ZIP", "Alpha", "ABC");
    const std::string d = Entry("D.ZIP", "Delta", "DEF");
    const std::string g = Entry("G.ZIP", "Short code", "GH");
    DownloadOptions perCode;
    perCode.perCode = true;
    // The listing's order differs from the list's, so each entry has to reach its file by code.
    // "GH " keeps its blank in the heading but loses it in the file name.
    ASSERT_EQ(Run(d + a + g, Codes({"ABC", "DEF", "GH"}), perCode), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), Section("ABC") + Out(a));
    EXPECT_EQ(dir.Read("DOWNLOAD.DEF"), Section("DEF") + Out(d));
    EXPECT_EQ(dir.Read("DOWNLOAD.GH"), Section("GH ") + Out(g));
    EXPECT_FALSE(dir.Exists("DOWNLOAD.FMS"));
}

// A file per code costs a few looks at the disk each, new or replaced: the
// directory is read once for the run, not looked at again for every name.
TEST_F(Downloadable, EachFileWrittenCostsAFewLooksAtTheDisk) {
    std::vector<DownloadCode> codes;
    std::string listing;
    constexpr int Files = 40;
    for (int k = 0; k < Files; ++k) {
        const std::string code = "C" + std::to_string(10 + k);
        codes.push_back({code, "About " + code});
        listing += Entry("F" + std::to_string(k) + ".ZIP", "File", code);
    }
    DownloadOptions perCode;
    perCode.perCode = true;
    // Looks per file written, when the files are new and when they are
    // replaced; beside them the run makes a few of its own.
    struct Case {
        const char* what;
        long long perFile;
    } cases[] = {{"new", 1}, {"replaced", 3}};
    for (const Case& c : cases) {
        FaultDisarm();
        ASSERT_EQ(Run(listing, codes, perCode), 0) << c.what;
        const long long looks =
            FaultCalls(FaultOp::Stat) + FaultCalls(FaultOp::Lstat) + FaultCalls(FaultOp::Fstat);
        EXPECT_LE(looks, c.perFile * Files + 20) << c.what << ": " << looks;
        EXPECT_EQ(dir.Read("DOWNLOAD.C10"), Section("C10") + Out(Entry("F0.ZIP", "File", "C10")));
    }
}

// The run reads the directory once: a result standing there in other
// capitals is still the one replaced, and a work file left in other
// capitals is removed, so that no second name is made beside either.
TEST_F(Downloadable, NamesInOtherCapitalsAreFoundInTheDirectoryReadOnce) {
    const std::string a = Entry("A.ZIP", "Alpha", "ABC");
    dir.Write("download.abc", "old result\r\n");
    dir.Write("download.$$$0", "left by a killed run\r\n");
    DownloadOptions perCode;
    perCode.perCode = true;
    ASSERT_EQ(Run(a, Codes({"ABC"}), perCode), 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LIST.FMS", "download.abc"}));
    EXPECT_EQ(dir.Read("download.abc"), Section("ABC") + Out(a));
}

TEST_F(Downloadable, BlankedCodesTakeNoPartButStayInTheIndex) {
    const std::string a = Entry("A.ZIP", "Alpha", "ABC");
    const std::string d = Entry("D.ZIP", "Delta", "DEF");
    const std::string g = Entry("G.ZIP", "Gamma", "GHI");
    // Its code area is three blanks, the same text as the blanked code below. It must not be taken
    // for a match, or the entry would turn up in the result.
    const std::string blank = Entry("B.ZIP", "No code", "");
    auto codes = Codes({"ABC", "DEF", "GHI"});
    // A blanked code is both three blanks and a set flag; the list keeps its place and its
    // description.
    codes[1].code = "   ";
    codes[1].blanked = true;
    ASSERT_EQ(Run(a + d + blank + g, codes), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"),
              Index(codes) + Section("ABC") + Out(a) + Section("GHI") + Out(g));
    EXPECT_NE(dir.Read("DOWNLOAD.FMS").find("Code:     Description: About DEF"), std::string::npos);
}

TEST_F(Downloadable, OnlyTheLinesOfTheLoadedListingAreRead) {
    const std::string a = Entry("A.ZIP", "Alpha", "ABC");
    const std::string b = Entry("B.ZIP", "Beta", "ABC");
    DownloadOptions options;
    // The limit counts listing lines from the top, so b is in the file but is not reached.
    options.lineLimit = 1;
    ASSERT_EQ(Run(a + b, Codes({"ABC"}), options), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"), Index(Codes({"ABC"})) + Section("ABC") + Out(a));
    // A last line without its line end still counts.
    ASSERT_EQ(Run(a + b.substr(0, D + 36) + "\x1a", Codes({"ABC"})), 0);
    // The second record comes without CR LF and is followed by Ctrl-Z, the DOS end-of-file mark.
    // It is still written whole, with a line end of its own, and the mark does not show up.
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"), Index(Codes({"ABC"})) + Section("ABC") + Out(a) + Out(b));
}

// The listing file is read line by line whatever its lines end in: LF or
// CR alone, a mix, lines without their trailing blanks, no final line end
// all give what its CR LF records give.
TEST_F(Downloadable, EveryLineEndGivesTheSameResult) {
    const std::vector<std::string> lines = {Entry("A.ZIP", "Alpha", "ABC"), Ext("about alpha"),
                                            Entry("B.ZIP", "Beta", "ABC"), Entry("C.ZIP", "Gamma", "DEF")};
    auto joined = [&](const std::vector<std::string>& ends, bool trim) {
        std::string out;
        for (size_t k = 0; k < lines.size(); ++k) {
            std::string text = lines[k].substr(0, D + 36);
            if (trim) text.erase(text.find_last_not_of(' ') + 1);
            out += text + ends[k % ends.size()];
        }
        return out;
    };
    DownloadOptions options;
    ASSERT_EQ(Run(joined({"\r\n"}, false), Codes({"ABC", "DEF"}), options), 0);
    const std::string expected = dir.Read("DOWNLOAD.FMS");
    EXPECT_NE(expected.find(Out(lines[3])), std::string::npos);
    const struct {
        const char* what;
        std::string listing;
    } cases[] = {
        {"LF alone", joined({"\n"}, false)},
        {"CR alone", joined({"\r"}, false)},
        {"mixed", joined({"\r\n", "\n", "\r"}, false)},
        {"short lines", joined({"\r\n"}, true)},
        {"no final line end", joined({"\r\n"}, false).substr(0, 4 * RecordWidth(D) - 2)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Run(c.listing, Codes({"ABC", "DEF"}), options), 0) << c.what;
        EXPECT_EQ(dir.Read("DOWNLOAD.FMS"), expected) << c.what;
    }
}

TEST_F(Downloadable, LinesAcrossTheReadBlocksStayWhole) {
    // The first line's length puts a CR last in the first 1 MiB read and
    // its LF first in the next; a line longer than a read comes later.
    std::string listing = "*" + std::string(40, '-') + "\r\n", expected;
    // The first line takes 43 bytes and a record 82. 43 + 12787 * 82 is 1048577, one more than 1
    // MiB, so record 12787 has its CR as the last byte of the first read. 13000 records carry the
    // listing past that point.
    for (int i = 0; i < 13000; ++i) {
        char name[16];
        // Numbered names make a lost, doubled or swapped line show in the comparison.
        std::snprintf(name, sizeof name, "F%05d.ZIP", i);
        std::string e = Entry(name, "Entry", "ABC");
        listing += e;
        expected += Out(e);
    }
    const std::string last = Entry("LAST.ZIP", "After a long line", "ABC");
    // A comment of 1.5 MiB cannot fit in one read. It writes nothing itself, but the entry after
    // it must still be found at its true start.
    listing += "*" + std::string(1536 * 1024, 'x') + "\r\n" + last;
    ASSERT_EQ(Run(listing, Codes({"ABC"})), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"),
              Index(Codes({"ABC"})) + Section("ABC") + expected + Out(last));
}

TEST_F(Downloadable, FailuresKeepThePreviousFilesAndAreReported) {
    const std::string a = Entry("A.ZIP", "Alpha", "ABC");
    dir.Write("DOWNLOAD.FMS", "previous\r\n");
    // A directory with something in it can be neither opened as a file nor simply deleted, so the
    // run fails before it has a result.
    dir.MakeDir("DOWNLOAD.$$$/busy"); // the work file cannot be made
    EXPECT_NE(Run(a, Codes({"ABC"})), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"), "previous\r\n");
    std::filesystem::remove_all(dir.Host("DOWNLOAD.$$$"));

    // One file per code: the files go in place together, so a target that
    // cannot be replaced changes none of them.
    DownloadOptions perCode;
    perCode.perCode = true;
    // ABC comes before DEF in the list. If the files were replaced one at a time, the old
    // DOWNLOAD.ABC would be lost before DEF failed.
    dir.Write("DOWNLOAD.ABC", "previous\r\n");
    dir.MakeDir("DOWNLOAD.DEF/busy");
    EXPECT_NE(Run(a, Codes({"ABC", "DEF", "GHI"}), perCode), 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), "previous\r\n");
    EXPECT_FALSE(dir.Exists("DOWNLOAD.GHI"));
    // The work files of a run with one file per code carry a number; they too are removed on
    // failure.
    EXPECT_FALSE(dir.Exists("DOWNLOAD.$$$0"));
    std::filesystem::remove(dir.Host("DOWNLOAD.ABC"));

    // A code that is no plain file name makes no file anywhere else, and
    // its notice names it.
    EXPECT_EQ(Run(a, Codes({"A/B"}), perCode), 64);
    // The text is asked for by error number alone yet names the code, so it speaks of the latest
    // run. The "*" case shows the name changing with it.
    EXPECT_EQ(DownloadFailureText(64),
              "Error 64 occurred - Bad filename: category code \"A/B\"");
    EXPECT_EQ(Run(a, Codes({"*"}), perCode), 64);
    EXPECT_EQ(DownloadFailureText(64), "Error 64 occurred - Bad filename: category code \"*\"");

    // A disk that fills while the files are written.
    std::filesystem::remove_all(dir.Host("DOWNLOAD.DEF"));
    // The write budget makes the disk fill up partway. It is set back right after the run so that
    // the checks below meet their own errors.
    FaultWriteBudget(100, DosErrDiskFull);
    EXPECT_EQ(Run(a, Codes({"ABC"})), DosErrDiskFull);
    FaultWriteBudget(-1, 0);
    EXPECT_EQ(dir.Read("DOWNLOAD.FMS"), "previous\r\n");

    // A listing with the name of a result is never replaced by it.
    dir.Write("DOWNLOAD.ABC", a);
    std::vector<DownloadCode> own = Codes({"ABC"});
    // The listing is named in small letters and the result in capitals. They are one file under
    // DOS rules, so the run must end with 75 before it writes.
    EXPECT_EQ(WriteDownloadFiles("download.abc", own, perCode), 75);
    EXPECT_EQ(dir.Read("DOWNLOAD.ABC"), a);

    // A listing that cannot be opened leaves nothing behind.
    std::vector<DownloadCode> codes = Codes({"ABC"});
    // The code list is a good one, so the error can come from the missing listing alone.
    EXPECT_NE(WriteDownloadFiles("MISSING.FMS", codes, {}), 0);
    EXPECT_FALSE(dir.Exists("WorkTxt.$$$"));
}

} // namespace
