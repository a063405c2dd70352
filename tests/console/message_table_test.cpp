#include "console/message_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A sample from every area of the program, chosen where blanks, capitals
// or odd spellings are easy to get wrong.
TEST(MessageTable, TextsAreExactIncludingBlanks) {
    const std::vector<std::pair<int, std::string>> cases = {
        {2, "No Valid Config"},
        {3, "No Directory Specified.  Use New FMS Prompt"},
        {6, "now on Disk"},
        {17, "TARN-Manager 2.0"},
        {18, "File Does Not Exist"},
        {21, "    2 Leading Spaces         Extended Line Edit            Code Area:"},
        {22, " Entry Appended to Current FMS"},
        {41, "Message Edit"},
        {91, "BackUp"},
        {97, "Improper Description Length."},
        {106, " MmNeed"},
        {111, "String  not  found"},
        {141, "Insuficient memory pages"},
        {150, "Don t have a clue"},
        {163, " Can Not be Opened"},
        {193, " Not Recieved "},
        {217, "Message will be marked Killed. Really Kill?     "},
        {231, "                          TARN Manager "},
        {249, " Unloaded from Memory"},
        {257, "<>"},
        {272, "About to Process Currently loaded Fms.  No change to Origional, Sorted result "
              "written to file an      file."},
        {282, "Really Delete Record?   "},
        {303, "Margin Width"},
        {316, "TurboKey"},
        {321, "Security"},
        {322, "Alt-S adds Security when in FileName Field"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(Msg(number), text) << "message " << number;
}

TEST(MessageTable, CodePageCharactersAreSingleBytes) {
    EXPECT_EQ(Msg(90), std::string("BackUp   \xFB"));
    EXPECT_EQ(Msg(85), Msg(90));
    EXPECT_EQ(Msg(92), std::string("InsMode  \xFB") + "d");
    EXPECT_EQ(Msg(93), std::string("InsMode  \xFB") + "a");
    EXPECT_EQ(Msg(94), std::string("Shunt    \xFB"));

    // The ZIP viewer's title row: 66 cells, titles joined by double lines.
    const std::string titles = Msg(167);
    ASSERT_EQ(titles.size(), 66u);
    EXPECT_EQ(static_cast<unsigned char>(titles[0]), 0xCD);
    EXPECT_EQ(titles.substr(1, 10), "[FileName]");
    EXPECT_EQ(titles.substr(11, 8), std::string(8, '\xCD'));
    EXPECT_EQ(titles.substr(19, 6), "[Size]");
    EXPECT_EQ(titles.substr(57, 8), "[Method]");
    EXPECT_EQ(static_cast<unsigned char>(titles[65]), 0xCD);
}

TEST(MessageTable, TextsThatCallersPlaceByColumnKeepTheirWidths) {
    // The section heading of the downloadable listing: the code goes over
    // characters 19-21, the blanks after "1.9-".
    const std::string heading = Msg(268);
    ASSERT_EQ(heading.size(), 77u);
    EXPECT_EQ(heading.substr(0, 18), "-TARN Manager 1.9-");
    EXPECT_EQ(heading.substr(18, 4), "    ");
    EXPECT_EQ(heading.substr(22, 4), "Code");

    // The command lists of the user and message editors are 9-wide pick lists.
    for (int n = 198; n <= 204; ++n)
        EXPECT_EQ(Msg(n).size(), 9u) << "message " << n;
    EXPECT_EQ(Msg(198), "  Next   ");
    EXPECT_EQ(Msg(204), "  Delete ");
}

TEST(MessageTable, MenuTextsOnlyWhereTheyAreNumbered) {
    // Menu texts carry numbers only where the program quotes them by number.
    EXPECT_EQ(Msg(41), "Message Edit");
    EXPECT_EQ(Msg(58), "ClipBoard");
    EXPECT_EQ(Msg(70), "AnyFile");
    EXPECT_EQ(Msg(79), "List Offline Tagged");
    for (int n : {37, 40, 64, 71, 81, 87})
        EXPECT_TRUE(Msg(n).empty()) << n;
}

TEST(MessageTable, NumbersOutsideTheTableOrWithoutTextAreEmpty) {
    for (int n : {-1, 0, MessageCount + 1, 1000})
        EXPECT_TRUE(Msg(n).empty()) << n;
    for (int n : {1, 12, 19, 25, 122, 159, 160, 251, 271})
        EXPECT_TRUE(Msg(n).empty()) << n;
    int filled = 0;
    for (int n = 1; n <= MessageCount; ++n)
        filled += Msg(n).empty() ? 0 : 1;
    EXPECT_EQ(filled, MessageCount - 9 - 35);
}

} // namespace
