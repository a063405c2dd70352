// The pieces of the published pages: entry rows, page links, the charts'
// scale and bars, the records of files.json.
#include <gtest/gtest.h>

#include <regex>

#include "web/web_charts.h"
#include "web/web_pages.h"

namespace {

// Both the HTML row test and the JSON record test start from this entry, so a change to a field
// here changes what both expect. The quotes in the name and the tags in the lines are what the two
// formats must treat differently.
WebEntry Hostile() {
    WebEntry e;
    e.name = "\"X\".ZIP";
    e.size = 1234;
    e.date = "03-14-94";
    e.lines = {"<script>alert(1)</script>", "<img src=x onerror=alert(2)>"};
    return e;
}

TEST(WebPages, AnEntryRowShowsHostileTextAsTextAndMarksOffLine) {
    WebEntry e = Hostile();
    e.offline = true;
    std::string row;
    AppendEntryRow(row, e, nullptr);
    EXPECT_EQ(row.find("<script"), std::string::npos);
    EXPECT_EQ(row.find("<img"), std::string::npos);
    // The description lines share one cell, joined by a newline, and the first follows the opening
    // tag directly.
    EXPECT_NE(row.find("<td>&lt;script&gt;alert(1)&lt;/script&gt;\n&lt;img src=x onerror=alert(2)&gt;"),
              std::string::npos);
    EXPECT_NE(row.find("&quot;X&quot;.ZIP"), std::string::npos);
    EXPECT_NE(row.find("class=\"offline\""), std::string::npos);
    EXPECT_NE(row.find("off-line"), std::string::npos);
}

TEST(WebPages, AreaPagesLinkTheirNeighboursOnly) {
    // The area index counts from 0 but the file name from 1, padded to three digits: index 41
    // gives 042. Page 1 carries no page suffix.
    EXPECT_EQ(AreaPageFile(0, 1), "area-001.html");
    EXPECT_EQ(AreaPageFile(41, 3), "area-042-3.html");
    // The arguments are the area index, the page counted from 1, whether another page follows, and
    // whether the area is empty.
    const std::string first = AreaPageEnd(4, 1, true, false);
    EXPECT_NE(first.find("href=\"area-005-2.html\""), std::string::npos);
    EXPECT_EQ(first.find("rel=\"prev\""), std::string::npos);
    const std::string middle = AreaPageEnd(4, 2, true, false);
    // Going back from page 2 must lead to the name without a suffix, since page 1 is never called
    // area-005-1.html.
    EXPECT_NE(middle.find("rel=\"prev\" href=\"area-005.html\""), std::string::npos);
    EXPECT_NE(middle.find("rel=\"next\" href=\"area-005-3.html\""), std::string::npos);
    const std::string last = AreaPageEnd(4, 3, false, false);
    EXPECT_EQ(last.find("rel=\"next\""), std::string::npos);
    const std::string alone = AreaPageEnd(4, 1, false, true);
    EXPECT_EQ(alone.find("class=\"pages\""), std::string::npos);
    EXPECT_NE(alone.find("No files are listed"), std::string::npos);
}

TEST(WebPages, AreaLabelsNameEntriesWithoutACode) {
    WebArea a;
    for (const char* code : {"   ", "  .", ""}) {
        a.code = code;
        EXPECT_EQ(AreaLabel(a), "(no code)") << code;
    }
    a.code = " AB";
    EXPECT_EQ(AreaLabel(a), "AB");
}

TEST(WebCharts, TheScaleTopIsOneTwoOrFiveTimesAPowerOfTen) {
    // The top is the smallest such step not below the largest value: 201 passes 200 and so gives
    // 500, while 10 stays 10. Zero gives 1, so the scale is never empty.
    const std::pair<long long, long long> cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 5}, {7, 10}, {10, 10}, {11, 20}, {199, 200}, {201, 500}, {123456, 200000}};
    for (auto [largest, top] : cases) EXPECT_EQ(ScaleTop(largest), top) << largest;
}

// The heights of the bars, in order.
std::vector<long long> Heights(const std::string& svg) {
    std::vector<long long> h;
    // Only whole-number heights match; a bar with a fractional height would be missing from the
    // result, and the size check in the caller would fail.
    const std::regex bar("<rect class=\"bar\" [^>]* height=\"(\\d+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it)
        h.push_back(std::stoll((*it)[1]));
    return h;
}

TEST(WebCharts, BarsStandInProportionAndAreLabelledEscaped) {
    const std::vector<ChartBar> bars = {{"<b>", 0}, {"one", 1}, {"five", 5}, {"ten", 10}};
    const std::string svg = ColumnChartSvg("Calls & more", bars, 1);
    const std::vector<long long> h = Heights(svg);
    // This must stop the test on a mismatch, because the lines below index h.
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0], 0);
    EXPECT_GT(h[1], 0);                // a count of one still shows
    EXPECT_EQ(h[2] * 2, h[3]);         // five is half of ten
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    EXPECT_NE(svg.find("&lt;b&gt;: 0"), std::string::npos);
    EXPECT_NE(svg.find("<title>Calls &amp; more</title>"), std::string::npos);
    const std::string table = ChartTable("Calls", "Hour", "Calls", bars);
    EXPECT_NE(table.find("<td>five</td><td class=\"n\">5</td>"), std::string::npos);
}

TEST(WebPages, AJsonRecordCarriesEveryField) {
    WebEntry e = Hostile();
    e.offline = true;
    e.level = 20;
    WebArea a;
    a.code = "GAM";
    a.description = "Games \"and\" more";
    std::string json;
    AppendJsonEntry(json, e, a);
    // The whole text is compared, so field order and spacing count too. Tags stay as they are in
    // JSON; only the quotes are escaped.
    EXPECT_EQ(json,
              "{\"name\":\"\\\"X\\\".ZIP\",\"size\":1234,\"date\":\"03-14-94\","
              "\"description\":[\"<script>alert(1)</script>\",\"<img src=x onerror=alert(2)>\"],"
              "\"code\":\"GAM\",\"category\":\"Games \\\"and\\\" more\",\"offline\":true,"
              "\"level\":20}");
}

} // namespace
