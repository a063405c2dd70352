// The sample board's listings are in the exact form the program itself
// builds: every entry and extended line comes back unchanged when it is
// rebuilt from its own fields, and header and comment lines carry the
// "  ." code area.
#include "fms/fms_line.h"

#include "support/sample_board.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int SampleDescLength = 44;

using SampleListings = SampleBoardTest;

TEST_F(SampleListings, EveryLineRebuildsFromItsFields) {
    // The same description length fixes the columns and the record width, so each call below must
    // be given d and no other length.
    const int d = SampleDescLength, r = RecordWidth(d);
    for (const char* name :
         {"DIR01.FMS", "DIR02.FMS", "ALPHA.FMS", "drive_d/UPLOADS/NEWFILES.TXT"}) {
        SCOPED_TRACE(name);
        std::string data = Read(name);
        ASSERT_FALSE(data.empty());
        // The loop steps by whole records, so a stray byte would shift the slices after it, and a
        // short last slice would be hidden by the padding.
        ASSERT_EQ(data.size() % r, 0u);
        int entries = 0;
        for (size_t at = 0; at < data.size(); at += r) {
            // Padded so that it can be compared whole with what the Build functions return.
            std::string line = PadLine(std::string_view(data).substr(at, r));
            SCOPED_TRACE(line);
            switch (LineKind(line)) {
            case FmsLineKind::Entry: {
                EntryFields f{EntryName(line), EntrySizeField(line), EntryDateField(line),
                              EntryDescription(line, d), EntryCategory(line, d)};
                EXPECT_EQ(BuildEntryLine(f, d), line);
                EXPECT_GT(ReadSize(line), 0);
                FmsDate date = EntryDate(line);
                EXPECT_TRUE(date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31);
                // Only an entry with the prefix is asked for a level, which must then be above
                // zero.
                if (HasSecurityPrefix(line)) {
                    EXPECT_GT(SecurityLevel(line, d), 0);
                }
                ++entries;
                break;
            }
            case FmsLineKind::Extended:
                EXPECT_EQ(BuildExtendedLine(ExtendedText(line, d), d), line);
                break;
            case FmsLineKind::Header:
            case FmsLineKind::Comment:
                // These kinds are not rebuilt: the code area is checked, and that CR LF stands
                // right after the visible columns.
                EXPECT_EQ(FieldText(line, CodeCol(d), CodeWidth), "  .");
                EXPECT_EQ(line.substr(VisibleWidth(d), 2), "\r\n");
                break;
            }
        }
        // Without this, a listing whose lines were all taken for comments would pass with no entry
        // rebuilt.
        EXPECT_GT(entries, 0);
    }
}

} // namespace
