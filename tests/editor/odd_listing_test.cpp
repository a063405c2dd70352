// Listings as they come from the field: short lines, bytes of every value,
// blank and malformed dates and sizes, names with the marks "=", "*", "\"
// and "/". The editor and the placement must show and edit them without
// failing, and never insert outside the listing.
#include <gtest/gtest.h>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "editor/add_file_form.h"
#include "editor/editor_fixture.h"
#include "editor/entry_placement.h"
#include "editor/fms_editor.h"
#include "fms/fms_line.h"
#include "fms/listing_store.h"

using namespace fixture;

namespace {

std::string OddBytes() {
    std::string bytes;
    auto line = [&](const std::string& l) {
        bytes += l + std::string(80 - std::min<size_t>(80, l.size()), ' ') + "\r\n";
    };
    line(Entry("=SECRET.ZIP", "12", "01-01-91", "20 restricted"));
    line(Entry("*STAR.ZIP", "abc", "?\?-?\?-?\?", "malformed size and date"));
    line(Entry("A/B.ZIP", "", "", "no size, no date"));
    line(Entry("\\BACK.ZIP", "99999999", "13-45-00", "wide size, impossible date"));
    line(Ext("an extended line"));
    line(Entry("M.ZIP", "1", "02-02-91", "plain"));
    line("SHORT.ZIP 12"); // a short entry, blank to the end of its record
    // Every byte value but the line ends, 80 to a line.
    std::string all;
    for (int i = 0; i < 256; ++i)
        if (i != '\r' && i != '\n') all += static_cast<char>(i);
    for (size_t at = 0; at < all.size(); at += 80)
        line(all.substr(at, 80));
    bytes += "TAIL.ZIP"; // a last line without its line end
    return bytes;
}

class OddListing : public ::testing::TestWithParam<bool> {};

TEST_P(OddListing, EditorShowsSearchesTagsAndEditsEveryLine) {
    ScratchDir dir;
    Scenario s(
        [ems = GetParam()] {
            LoadRaw(OddBytes(), ems);
            ScenarioReport(std::to_string(FmsStore.Count()));
            RunEditor();
            ScenarioReport(std::to_string(FmsStore.Count()));
            return 0;
        },
        dir.Options());
    std::vector<int> keys = {Key::End, Key::Home, Key::Right, Key::Right, Key::Right, Key::Left};
    for (int i = 0; i < 12; ++i) {
        keys.push_back(Key::CtrlT);
        keys.push_back(Key::CtrlL);
        keys.push_back(Key::Esc);   // leaves the form from its name field
        keys.push_back(Key::Enter); // leaves the line editor (ignored by the editor)
        keys.push_back(Key::Down);
    }
    for (int k : keys)
        s.Key(k);
    s.Key(Key::AltS);
    s.Type("\r?\x01?\rY"); // a pattern over control bytes
    if (s.Contains(Msg(111))) s.Type(" ");
    s.Key(Key::CtrlPgDn);
    s.Key(Key::PgDn);
    s.Key(Key::End);
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitStatus(), 0);
    ASSERT_EQ(s.Reports().size(), 2u);
    EXPECT_EQ(s.Reports()[0], s.Reports()[1]);
}

TEST_P(OddListing, PlacementStaysInsideTheListing) {
    for (int mode : {1, 2}) {
        ScratchDir dir;
        Scenario s(
            [ems = GetParam(), mode] {
                LoadRaw(OddBytes(), ems);
                ManagerConfig.InsertMode = mode;
                const int32_t before = FmsStore.Count();
                AddFileForm(5, 3, 17, 77);
                if (Flag(EntryPending)) PlaceEntry();
                const int32_t after = FmsStore.Count();
                int32_t at = 0;
                for (int32_t n = 1; n <= after; ++n)
                    if (PadLine(FmsStore.LineAt(n)).rfind("/NEW.ZIP", 0) == 0) at = n;
                ScenarioReport(std::to_string(after - before) + " " + std::to_string(at));
                return 0;
            },
            dir.Options());
        s.Type("/new.zip\t\t\tdesc\t\t\t"); // a marked name, no size, no date
        if (s.Contains(Msg(89))) s.Type("\r");
        ASSERT_TRUE(s.Ended()) << mode;
        EXPECT_EQ(s.ExitStatus(), 0);
        ASSERT_EQ(s.Reports().size(), 1u);
        // By date: the last lines carry no date, so the entry is appended
        // (line 13). By name: the marked lines are skipped, the mark of the
        // new name dropped, and the entry goes above the extended line of
        // M.ZIP.
        EXPECT_EQ(s.Reports()[0], mode == 1 ? "1 13" : "1 5");
    }
}

TEST_P(OddListing, EmptyListingTakesEveryKey) {
    ScratchDir dir;
    Scenario s(
        [ems = GetParam()] {
            LoadRaw("", ems);
            RunEditor();
            ScenarioReport(std::to_string(FmsStore.Count()));
            return 0;
        },
        dir.Options());
    for (int k : {Key::Down, Key::End, Key::PgDn, Key::CtrlPgDn, Key::PgUp, Key::CtrlPgUp, Key::Up,
                  Key::Right, Key::CtrlL, Key::CtrlT, Key::CtrlB, Key::Tab})
        s.Key(k);
    s.Key(Key::AltS);
    s.Type("\rx\r\r");
    if (s.Contains(Msg(111))) s.Type(" ");
    s.Key(Key::Esc);
    ASSERT_TRUE(s.Ended());
    EXPECT_EQ(s.ExitStatus(), 0);
    EXPECT_EQ(s.Reports().at(0), "0");
}

INSTANTIATE_TEST_SUITE_P(Memory, OddListing, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Expanded" : "Ordinary"; });

} // namespace
