// The description member of an archive: which member, the limits, and the
// lines made of it.
#include <gtest/gtest.h>

#include "editor/archive_description.h"
#include "support/archive_builder.h"

namespace {

ArchiveDescription Read(const std::string& bytes) {
    return ReadArchiveDescription(bytes.data(), bytes.size());
}

TEST(ArchiveDescription, FindsTheMemberAndPrefersFileIdDiz) {
    struct Case {
        const char* what;
        ArchiveMembers members;
        ArchiveForm form;
        DescriptionKind kind;
        const char* text;
    } cases[] = {
        {"among others", {{"README.TXT", "x"}, {"FILE_ID.DIZ", "Tool\r\n"}, {"A.EXE", "MZ"}},
         ArchiveForm::Zip, DescriptionKind::Found, "Tool\r\n"},
        {"any case, before DESC.SDI", {{"file_id.diz", "diz"}, {"DESC.SDI", "sdi"}}, ArchiveForm::Zip,
         DescriptionKind::Found, "diz"},
        {"DESC.SDI first", {{"DESC.SDI", "sdi"}, {"FILE_ID.DIZ", "diz"}}, ArchiveForm::Zip,
         DescriptionKind::Found, "diz"},
        {"only DESC.SDI", {{"DESC.SDI", "sdi"}}, ArchiveForm::Zip, DescriptionKind::Found, "sdi"},
        {"deeper down", {{"DOCS/FILE_ID.DIZ", "no"}}, ArchiveForm::Zip, DescriptionKind::None, ""},
        {"none", {{"A.TXT", "a"}}, ArchiveForm::Zip, DescriptionKind::None, ""},
        {"tar.gz", {{"./FILE_ID.DIZ", "tgz"}}, ArchiveForm::TarGz, DescriptionKind::Found, "tgz"},
        {"exactly the limit", {{"FILE_ID.DIZ", std::string(DescriptionLimit, 'x')}}, ArchiveForm::Zip,
         DescriptionKind::Found, nullptr},
        {"over the limit", {{"FILE_ID.DIZ", std::string(DescriptionLimit + 1, 'x')}}, ArchiveForm::Zip,
         DescriptionKind::TooLarge, ""},
        {"over the limit, stored", {{"FILE_ID.DIZ", std::string(DescriptionLimit + 1, 'x')}},
         ArchiveForm::ZipStored, DescriptionKind::TooLarge, ""},
        {"encrypted", {{"FILE_ID.DIZ", "secret words"}}, ArchiveForm::ZipEncrypted,
         DescriptionKind::Encrypted, ""},
    };
    for (const Case& c : cases) {
        ArchiveDescription d = Read(BuildArchive(c.members, c.form));
        EXPECT_EQ(d.kind, c.kind) << c.what;
        if (c.kind != DescriptionKind::Found) continue;
        if (c.text) {
            EXPECT_EQ(d.text, c.text) << c.what;
        } else {
            EXPECT_EQ(d.text.size(), DescriptionLimit);
        }
    }
}

TEST(ArchiveDescription, DamagedArchivesAndPlainFiles) {
    EXPECT_EQ(Read("plain text, not an archive\r\n").kind, DescriptionKind::NotArchive);
    EXPECT_EQ(Read("").kind, DescriptionKind::NotArchive);

    // The member's stored bytes changed: its check fails.
    std::string zip = BuildArchive({{"FILE_ID.DIZ", "A description of this file"}}, ArchiveForm::ZipStored);
    size_t at = zip.find("A description");
    ASSERT_NE(at, std::string::npos);
    zip[at] = 'B';
    ArchiveDescription bad = Read(zip);
    EXPECT_EQ(bad.kind, DescriptionKind::Damaged);
    EXPECT_EQ(DescriptionNotice(bad), "FILE_ID.DIZ damaged, passed over");

    // Cut short inside the member's data.
    std::string whole = BuildArchive({{"FILE_ID.DIZ", std::string(5000, 'z')}}, ArchiveForm::ZipStored);
    EXPECT_EQ(Read(whole.substr(0, 2000)).kind, DescriptionKind::Damaged);
}

TEST(ArchiveDescription, LinesOfADescription) {
    struct Case {
        const char* text;
        size_t most;
        std::vector<std::string> lines;
    } cases[] = {
        {"  First line  \r\nsecond\nthird\rfourth\r\n", 6, {"First line", "second", "third", "fourth"}},
        {"\r\n\r\nafter blanks\r\n   \r\nnext", 6, {"after blanks", "next"}},
        {"tab\there\x01x\r\nend\x1A" "after eof", 6, {"tab here x", "end"}},
        {"1\n2\n3\n4\n5\n6\n7\n8", 6, {"1", "2", "3", "4", "5", "6"}},
        {"\xB0\xB1\xDB box \xC4\r\n", 6, {"\xB0\xB1\xDB box \xC4"}},
        {"DEL\x7Fhere\x7F\r\n", 6, {"DEL here"}},
        // Escape sequences go whole, not just their ESC.
        {"\x1B[1;33mCOLOR \x1B[0mTOOL\x1B[K\r\n\x1B[2J\x1B[?25lnext", 6, {"COLOR TOOL", "next"}},
        {"\x1B]0;a title\x07Name \x1B]8;;http://x.example/\x1B\\link\x1B]8;;\x1B\\", 6, {"Name link"}},
        {"\x1B(Bplain\x1B=\r\nend\x1B", 6, {"plain", "end"}},
        {"cut \x1B[1;3", 6, {"cut"}},
        {"", 6, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DescriptionLines(c.text, c.most), c.lines) << c.text;
}

} // namespace
