// The listing write with links planted at its work names, and with a
// listing that is itself a symbolic link: nothing outside the board is
// written, and the listing's name ends up holding a regular file.
#include "listing_fixture.h"

using namespace listing_test;

namespace {

namespace fs = std::filesystem;

class ListingWorkFilesTest : public ListingTest {
  protected:
    // Loads LIST.FMS, drops its first two lines and writes it with a backup.
    bool LoadEditWrite() {
        bool ok = false;
        Scenario s(
            [] {
                ManagerConfig.AutoBackup = true;
                CurFile = "LIST.FMS";
                LoadListing();
                FmsStore.DeleteLines(1, 1);
                return WriteListing() ? 0 : 1;
            },
            In(dir_));
        ok = s.Ended() && s.ExitStatus() == 0;
        EXPECT_TRUE(ok) << s.Screen();
        return ok;
    }
    std::string Outside() const { return dir_ + "-outside"; }
    void TearDown() override {
        fs::remove_all(Outside());
        ListingTest::TearDown();
    }
};

const std::string OldList = TestListing(20, 44);
const std::string NewList = OldList.substr(2 * 82); // the first line and one more

TEST_F(ListingWorkFilesTest, LinksAtTheWorkNamesAreRemovedNeverFollowed) {
    fs::create_directories(Outside());
    WriteAll(Outside() + "/canary", "canary");
    WriteAll("LIST.FMS", OldList);
    WriteAll("LIST.BAK", "old backup");
    fs::create_symlink(Outside() + "/canary", "LIST.$$$");
    fs::create_hard_link(Outside() + "/canary", "LIST.BAK$");
    ASSERT_TRUE(LoadEditWrite());
    EXPECT_EQ(ReadAll(Outside() + "/canary"), "canary");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("LIST.FMS")));
    EXPECT_EQ(ReadAll("LIST.FMS"), NewList);
    EXPECT_EQ(ReadAll("LIST.BAK"), OldList);
    EXPECT_FALSE(fs::exists(fs::symlink_status("LIST.$$$")));
    EXPECT_FALSE(fs::exists(fs::symlink_status("LIST.BAK$")));
}

// A listing kept elsewhere behind a symbolic link: its old lines become the
// backup and the new ones a regular file in the link's place; the file the
// link pointed to is never written.
TEST_F(ListingWorkFilesTest, AListingThatIsASymbolicLink) {
    fs::create_directories(Outside());
    WriteAll(Outside() + "/real.fms", OldList);
    fs::create_symlink(Outside() + "/real.fms", "LIST.FMS");
    ASSERT_TRUE(LoadEditWrite());
    EXPECT_EQ(ReadAll(Outside() + "/real.fms"), OldList);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("LIST.FMS")));
    EXPECT_EQ(ReadAll("LIST.FMS"), NewList);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("LIST.BAK")));
    EXPECT_EQ(ReadAll("LIST.BAK"), OldList);
}

} // namespace
