// The names-only directory search gives exactly the names of the full one.
#include "platform/dos_fs.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// Gives the reference answer, in the order the full search found the names, so the comparison
// covers order as well. It uses EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::vector<std::string> FullSearchNames(const std::string& pattern, uint8_t attributes) {
    std::vector<DosDirEntry> found;
    EXPECT_EQ(DosFindFiles(pattern, attributes, found), 0) << pattern;
    std::vector<std::string> names;
    for (const DosDirEntry& e : found)
        names.push_back(e.name);
    return names;
}

TEST(DosFindNames, SameNamesAsTheFullSearch) {
    ScratchDir dir;
    // The names mix cases, lack an extension, exceed eight or three characters, hold two dots, or
    // differ from a neighbour only in case.
    for (const char* f :
         {"d/ABC.ZIP", "d/lower.zip", "d/Mixed.Txt", "d/NOEXT", "d/longername.zip", "d/a.toolong",
          "d/two.dots.x", "d/dup.zip", "d/DUP.ZIP", "d/sub/inner.zip"})
        dir.Write(f, "x");
    // A directory entry says only that a name is a link; whether it counts as a file, a directory
    // or nothing depends on its target, so one of each is laid out.
    std::filesystem::create_symlink(dir.Host("d/ABC.ZIP"), dir.Host("d/LINK.ZIP"));
    std::filesystem::create_symlink(dir.Host("d/none"), dir.Host("d/BROKEN.ZIP"));
    std::filesystem::create_directory_symlink(dir.Host("d/sub"), dir.Host("d/LSUB"));
    dir.Write("d/case.zip", "x"); // beside it in capitals, a link to a directory
    std::filesystem::create_directory_symlink(dir.Host("d/sub"), dir.Host("d/CASE.ZIP"));
    ASSERT_EQ(::mkfifo(dir.Host("d/PIPE.ZIP").c_str(), 0600), 0);
    for (const char* pattern : {"D\\*.*", "D\\*.ZIP", "d\\?????.*", "C:\\D\\L*.*", "D\\ABC.ZIP",
                             "D\\longername.zip", "D\\MISSING.ZIP"})
        for (uint8_t attributes :
             {DosAttrAnyFile, static_cast<uint8_t>(DosAttrAnyFile | DosAttrDirectory)}) {
            std::vector<std::string> names;
            EXPECT_EQ(DosFindNames(pattern, attributes, names), 0) << pattern;
            EXPECT_EQ(names, FullSearchNames(pattern, attributes)) << pattern << " " << int(attributes);
        }
    std::vector<std::string> names;
    // A missing name in an existing directory returned 0 above; a missing directory or an empty
    // pattern is an error.
    EXPECT_EQ(DosFindNames("NOWHERE\\*.*", DosAttrAnyFile, names), DosErrPathNotFound);
    EXPECT_EQ(DosFindNames("", DosAttrAnyFile, names), DosErrBadFileName);
}

// The names kept of a directory follow changes made right after a search,
// however soon.
TEST(DosFindNames, ChangesRightAfterASearchAreSeen) {
    ScratchDir dir;
    dir.Write("d/ONE.ZIP", "1");
    std::vector<std::string> names;
    ASSERT_EQ(DosFindNames("D\\*.*", DosAttrAnyFile, names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"ONE.ZIP"}));
    dir.Write("d/two.zip", "2");
    // The vector still holds the first result, so the exact comparison also shows that a search
    // replaces the contents: adding to them would give ONE.ZIP twice.
    ASSERT_EQ(DosFindNames("D\\*.*", DosAttrAnyFile, names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"ONE.ZIP", "TWO.ZIP"}));
    std::filesystem::remove(dir.Host("d/ONE.ZIP"));
    ASSERT_EQ(DosFindNames("D\\*.*", DosAttrAnyFile, names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"TWO.ZIP"}));
}

} // namespace
