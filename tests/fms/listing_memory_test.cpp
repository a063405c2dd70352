// The ordinary-memory records of a large listing: mapped on large-page
// boundaries, read into once, grown by inserts past the room the load left,
// and a refused growth that leaves the listing as it was.
#include "listing_fixture.h"

#include "platform/fault_seam.h"
#include "platform/memory.h"

#include <cstdint>
#include <sys/prctl.h>

namespace listing_test {
namespace {

class RecordMemoryTest : public ListingTest {};

// 40,000 lines of 82 bytes are 3.3 MB: a mapped buffer. The records start
// on a large-page boundary and hold the file; inserts far past the load's
// room (count / 16) move every line to a new buffer; the listing written
// back is the file with the inserted lines where they were put. Alike
// where the host gives no large pages (turned off for this process).
TEST_F(RecordMemoryTest, LargeListingLoadsOnALargePageAndGrowsPastItsRoom) {
    const int lines = 40000, d = 44;
    for (bool largePages : {true, false}) {
        struct LargePagesBack {
            ~LargePagesBack() { ::prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0); }
        } back;
        ASSERT_EQ(::prctl(PR_SET_THP_DISABLE, largePages ? 0 : 1, 0, 0, 0), 0);
        WriteAll("BIG.FMS", TestListing(lines, d));
        Load("BIG.FMS", Mode::Ordinary);
        ASSERT_EQ(FmsStore.Count(), lines);
        const auto start = reinterpret_cast<std::uintptr_t>(FmsStore.RecordAt(1).data());
        EXPECT_EQ(start % LargePageBytes, 0u);
        EXPECT_EQ(FmsStore.RecordAt(lines), TestRecord(lines, d));

        std::vector<std::string> added;
        for (int k = 0; k < lines / 8; ++k)
            added.push_back(TestLine(lines + 1 + k, d));
        ASSERT_FALSE(InsertListingLines(lines / 2 + 1, added).refused);
        ASSERT_EQ(FmsStore.Count(), lines + lines / 8);
        EXPECT_NE(reinterpret_cast<std::uintptr_t>(FmsStore.RecordAt(1).data()), start);
        ASSERT_EQ(WriteListingCore(false).error, 0);
        UnloadListing();

        std::string expected;
        for (int k = 1; k <= lines / 2; ++k)
            expected += TestRecord(k, d);
        for (int k = 0; k < lines / 8; ++k)
            expected += TestRecord(lines + 1 + k, d);
        for (int k = lines / 2 + 1; k <= lines; ++k)
            expected += TestRecord(k, d);
        EXPECT_TRUE(ReadAll("BIG.FMS") == expected) << largePages;
    }
}

// The host refuses the larger buffer an insert past the room needs: the
// insert is refused with its notice, and the lines, their count and the
// unchanged mark stay as they were; the next insert succeeds.
TEST_F(RecordMemoryTest, RefusedGrowthInsertsNothing) {
    for (int lines : {100, 40000}) { // a buffer from the heap, and a mapped one
        const int d = 44;
        WriteAll("L.FMS", TestListing(lines, d));
        Load("L.FMS", Mode::Ordinary);
        std::vector<std::string> added(static_cast<size_t>(lines / 8 + 100), TestLine(0, d));
        FaultNextAllocation();
        const StoreReport report = InsertListingLines(2, added);
        FaultDisarm();
        EXPECT_TRUE(report.refused) << lines;
        EXPECT_NE(report.text.find("Nothing Inserted"), std::string::npos) << report.text;
        EXPECT_EQ(FmsStore.Count(), lines);
        EXPECT_FALSE(ListingChanged());
        EXPECT_EQ(FmsStore.RecordAt(2), TestRecord(2, d));
        EXPECT_EQ(FmsStore.RecordAt(lines), TestRecord(lines, d));
        ASSERT_FALSE(InsertListingLines(2, added).refused);
        EXPECT_EQ(FmsStore.Count(), lines + static_cast<int>(added.size()));
        EXPECT_EQ(FmsStore.RecordAt(lines + static_cast<int>(added.size())),
                  TestRecord(lines, d));
        UnloadListing();
    }
}

// The buffer itself: whole large pages on a boundary, every byte usable,
// given back empty; a size the host cannot give is refused, not a crash.
TEST(LargeBufferTest, MapsWholeLargePagesOnABoundary) {
    LargeBuffer b = MapLargeBuffer(LargePageBytes + 1);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data) % LargePageBytes, 0u);
    EXPECT_EQ(b.bytes, 2 * LargePageBytes);
    b.data[0] = 'a';
    b.data[b.bytes - 1] = 'z';
    EXPECT_EQ(b.data[0] + b.data[b.bytes - 1], 'a' + 'z');
    UnmapLargeBuffer(b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.bytes, 0u);
    LargeBuffer huge = MapLargeBuffer(SIZE_MAX / 2);
    EXPECT_EQ(huge.data, nullptr);
    EXPECT_EQ(MapLargeBuffer(0).data, nullptr);
}

} // namespace
} // namespace listing_test
