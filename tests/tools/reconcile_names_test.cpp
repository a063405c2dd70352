/*
 * Checks how names are taken from a listing, in steps that build on each other: one line to a file
 * name under both rule sets, a first line to the name of the next listing, and a whole file read
 * for both. File names are compared at a width of 12 with their padding blanks.
 */
#include "tools/reconcile_names.h"

#include "tools_fixture.h"

namespace tools_test {
namespace {

TEST(ReconcileNames, WhichLinesGiveWhichName) {
    // The rule sets differ in two rows: the tagged entry gives a name only under Chained, and
    // A/B.ZIP only under Plain.
    struct Case {
        std::string line;
        const char* plain; // nullptr: no name
        const char* chained;
    } cases[] = {
        {Entry("FILE.ZIP"), "FILE.ZIP    ", "FILE.ZIP    "},
        {Entry("file.Zip"), "file.Zip    ", "file.Zip    "}, // case is kept
        {Entry("LONGNAME.ZIP"), "LONGNAME.ZIP", "LONGNAME.ZIP"},
        {Entry("TAG.ZIP", "{1234}"), nullptr, "TAG.ZIP     "},
        {Entry("=SECRET.ZIP"), "SECRET.ZIP  ", "SECRET.ZIP  "},
        {Entry("A/B.ZIP"), "/B.ZIP      ", nullptr},
        {Line("  extended text"), nullptr, nullptr},
        {Line(" X"), " X          ", " X          "}, // one blank is not an extended line
        {Line("\\ Header (NEXT.FMS)"), nullptr, nullptr},
        {Line("* comment"), nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        for (NameRules rules : {NameRules::Plain, NameRules::Chained}) {
            const char* want = rules == NameRules::Plain ? c.plain : c.chained;
            ListedName name;
            const bool got = NameOfLine(c.line, rules, name);
            EXPECT_EQ(got, want != nullptr) << c.line;
            // EXPECT_EQ does not end the test, so this guard keeps a null want from being compared
            // as text after a mismatch.
            if (got && want) {
                EXPECT_EQ(ListedNameText(name), want) << c.line;
            }
        }
    }
}

TEST(ReconcileNames, ChainNamesFromTheFirstLine) {
    // The first pair of brackets counts, without the blanks inside it, and the closing bracket
    // must come after the opening one.
    struct Case {
        std::string line;
        ChainLink link;
        std::string name;
    } cases[] = {
        {"\\ Files  (DIR02.FMS)   more", ChainLink::Named, "DIR02.FMS"},
        {"\\ ( C:\\LISTS\\B.FMS ) (X)", ChainLink::Named, "C:\\LISTS\\B.FMS"},
        {"\\ Files without a name", ChainLink::NoName, ""},
        {"\\ closed) before (open", ChainLink::NoName, ""},
        {"\\ empty ()", ChainLink::NoName, ""},
        {"* comment (DIR02.FMS)", ChainLink::None, ""},
        {"", ChainLink::None, ""},
    };
    for (const Case& c : cases) {
        // Starting from a filled name shows that it is emptied when no name is found.
        std::string name = "stale";
        EXPECT_EQ(NextChainName(c.line, name), c.link) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

TEST(ReconcileNames, ChainedListingFileOfAnyLineLength) {
    ScratchDir dir;
    dir.Write("C.FMS", "\\ Chain (NEXT.FMS)\r\n" + std::string(5000, 'L') + "\r\nONE.ZIP" +
                           std::string(2000, ' ') + "x\r\n\r\n  ext\r\nLAST.ZIP");
    ChainedListing c = ReadChainedListing("C.FMS");
    EXPECT_TRUE(c.opened);
    EXPECT_EQ(c.error, 0);
    EXPECT_EQ(c.link, ChainLink::Named);
    EXPECT_EQ(c.nextName, "NEXT.FMS");
    std::vector<std::string> names;
    for (const ListedName& n : c.names)
        names.push_back(ListedNameText(n));
    // The header gives the link but no name, the 5000 L's give their first 12, and the blank and
    // extended lines give nothing. LAST.ZIP counts although no line end follows it.
    EXPECT_EQ(names, (std::vector<std::string>{"LLLLLLLLLLLL", "ONE.ZIP     ", "LAST.ZIP    "}));

    // Lines ended by CR LF, a LF alone or a CR alone: none swallows the next.
    dir.Write("C.FMS", "AAA.ZIP\r\nBBB.ZIP\nCCC.ZIP\r\nDDD.ZIP\rEEE.ZIP");
    c = ReadChainedListing("C.FMS");
    names.clear();
    for (const ListedName& n : c.names)
        names.push_back(ListedNameText(n));
    // Splitting at LF alone would join DDD.ZIP and EEE.ZIP in one line and give four names.
    EXPECT_EQ(names, (std::vector<std::string>{"AAA.ZIP     ", "BBB.ZIP     ", "CCC.ZIP     ",
                                               "DDD.ZIP     ", "EEE.ZIP     "}));
}

} // namespace
} // namespace tools_test
