// The sample board's listings are in the exact form the program itself
// builds: every entry and extended line comes back unchanged when it is
// rebuilt from its own fields, and header and comment lines carry the
// "  ." code area.
#include "fms/fms_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int SampleDescLength = 44;

class SampleListings : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* source = std::getenv("TARN_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "TARN_SOURCE_DIR names the source tree";
        char pattern[] = "/tmp/tarn-sample-listing-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        board_ = scratch_ + "/board";
        std::string cmd =
            std::string(source) + "/scripts/make-sample-board.sh '" + board_ + "' >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void TearDown() override {
        if (!scratch_.empty()) fs::remove_all(scratch_);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(board_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string scratch_, board_;
};

TEST_F(SampleListings, EveryLineRebuildsFromItsFields) {
    const int d = SampleDescLength, r = RecordWidth(d);
    for (const char* name :
         {"DIR01.FMS", "DIR02.FMS", "ALPHA.FMS", "drive_d/UPLOADS/NEWFILES.TXT"}) {
        SCOPED_TRACE(name);
        std::string data = Read(name);
        ASSERT_FALSE(data.empty());
        ASSERT_EQ(data.size() % r, 0u);
        int entries = 0;
        for (size_t at = 0; at < data.size(); at += r) {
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
                EXPECT_EQ(FieldText(line, CodeCol(d), CodeWidth), "  .");
                EXPECT_EQ(line.substr(VisibleWidth(d), 2), "\r\n");
                break;
            }
        }
        EXPECT_GT(entries, 0);
    }
}

} // namespace
