// Tools > Import Dir to FMSAdd with uploads that carry a FILE_ID.DIZ: the
// question before the import, and the description it puts into the form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "console/app_state.h"
#include "console/keys.h"
#include "console/message_table.h"
#include "editor/editor_fixture.h"
#include "editor/import_dir.h"
#include "fms/listing_store.h"
#include "support/archive_builder.h"
#include "support/scenario.h"

using namespace fixture;

namespace {

// Drives the directory import command on a scripted screen and checks that the answer to the
// description question, and nothing else, decides whether text from an upload's FILE_ID.DIZ gets
// in. The function built here loads a one-line listing, points the default directory at INCOMING,
// runs the command and reports the resulting listing. The test feeds it keys, looks at the form
// while it is open, then reads that report after the end.
std::function<int()> ImportDir() {
    return [] {
        Load({"\\ Header"}, false);
        ManagerConfig.InsertMode = 1;
        ManagerConfig.DownloadDirs = {};
        ManagerConfig.DefaultDir = "INCOMING";
        ImportDirCommand();
        ScenarioReport(ListingText());
        return 0;
    };
}

TEST(ImportDirDescriptions, TheQuestionDecidesTheDescription) {
    struct Case {
        const char* what;
        int answer;
        bool described;
    } cases[] = {
        {"Y takes it", 'y', true},
        {"N leaves it", 'n', false},
        {"Enter keeps the default: none", Key::Enter, false},
        {"Esc: none", Key::Esc, false},
    };
    // Each answer gets its own directory and run, so no listing or upload carries over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir sDir;
        std::filesystem::create_directory(sDir.Path() + "/INCOMING");
        std::ofstream(sDir.Path() + "/INCOMING/TOOL.ZIP", std::ios::binary)
            << BuildArchive({{"README.TXT", "x"},
                             {"FILE_ID.DIZ", "A fine tool\r\n\x1b[31mSecond line\r\n"}});
        std::ofstream(sDir.Path() + "/INCOMING/ZZ.ZIP") << "not an archive";
        Scenario s(ImportDir(), sDir.Options());
        s.Type("y"); // the default directory
        ASSERT_TRUE(s.Contains(Msg(kTakeFileIdDescriptions)));
        EXPECT_EQ(s.CursorRow(), 11);
        s.Key(c.answer);
        ASSERT_TRUE(s.Contains("TARN Manager FMSAdd File"));
        EXPECT_EQ(s.Row(7).substr(4, 8), "TOOL.ZIP");
        // The form is checked for the first line only; the second is looked for in the listing,
        // once the entry has been placed.
        EXPECT_EQ(s.Contains("A fine tool"), c.described);
        s.Type("\x1b");
        ASSERT_TRUE(s.Contains(Msg(36)));
        s.Type("n");
        ASSERT_TRUE(s.Ended());
        const std::string listing = s.Reports().at(0);
        EXPECT_EQ(listing.find("A fine tool") != std::string::npos, c.described) << listing;
        EXPECT_EQ(listing.find("Second line") != std::string::npos, c.described) << listing;
        // The second DIZ line starts with an escape sequence. Its text may arrive, but the escape
        // byte must not, whichever answer was given.
        EXPECT_EQ(listing.find("\x1b"), std::string::npos);
    }
}

} // namespace
