// The description member of an archive: which member, the limits, and the
// lines made of it.
#include <gtest/gtest.h>

#include "editor/archive_description.h"
#include "support/archive_builder.h"
#include "support/scratch_dir.h"
#include "viewers/arc_directory.h"
#include "viewers/arj_directory.h"
#include "viewers/byte_source.h"
#include "viewers/era_archive_tools.h"

#include <fstream>
#include <iterator>

namespace {

// The length goes along explicitly because archive bytes contain zeros; a C string would end at
// the first one.
ArchiveDescription Read(const std::string& bytes) {
    return ReadArchiveDescription(bytes.data(), bytes.size());
}

TEST(ArchiveDescription, FindsTheMemberAndPrefersFileIdDiz) {
    // A null text means that only the length of the result is compared.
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
        // For the other kinds only the kind is checked; the empty text in their rows is never
        // compared.
        if (c.kind != DescriptionKind::Found) continue;
        if (c.text) {
            EXPECT_EQ(d.text, c.text) << c.what;
        } else {
            EXPECT_EQ(d.text.size(), DescriptionLimit);
        }
    }
}

// Input that is no archive at all, the empty string included, must be told apart from an archive
// whose description cannot be recovered: the first is NotArchive, the second Damaged.
TEST(ArchiveDescription, DamagedArchivesAndPlainFiles) {
    EXPECT_EQ(Read("plain text, not an archive\r\n").kind, DescriptionKind::NotArchive);
    EXPECT_EQ(Read("").kind, DescriptionKind::NotArchive);

    // The member's stored bytes changed: its check fails.
    std::string zip = BuildArchive({{"FILE_ID.DIZ", "A description of this file"}}, ArchiveForm::ZipStored);
    // The member is stored uncompressed, so its text can be found literally in the archive's
    // bytes.
    size_t at = zip.find("A description");
    ASSERT_NE(at, std::string::npos);
    // One byte is replaced by another and nothing moves, so sizes and offsets still agree and only
    // the checksum can show the change.
    zip[at] = 'B';
    ArchiveDescription bad = Read(zip);
    EXPECT_EQ(bad.kind, DescriptionKind::Damaged);
    EXPECT_EQ(DescriptionNotice(bad), "FILE_ID.DIZ damaged, passed over");

    // Cut short inside the member's data.
    std::string whole = BuildArchive({{"FILE_ID.DIZ", std::string(5000, 'z')}}, ArchiveForm::ZipStored);
    // The 5000 data bytes lie uncompressed, so a cut at 2000 falls among them and also takes away
    // the central directory at the zip's end. The result must still be Damaged and not NotArchive.
    EXPECT_EQ(Read(whole.substr(0, 2000)).kind, DescriptionKind::Damaged);
}

// CR, LF and CRLF each end a line, blank lines are dropped, and outer blanks are trimmed. A tab or
// control byte becomes a blank, so "tab\there\x01x" gives "tab here x", and nothing after a 0x1A
// is read. Bytes above 127 stay, since they may be box characters. An escape sequence cut off by
// the end of the text goes too: "cut \x1B[1;3" leaves "cut".
TEST(ArchiveDescription, LinesOfADescription) {
    // The field most caps the lines returned: eight lines with a cap of 6 give the first six.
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

// ---- ARJ and ARC: the description through our own walks and decoders ----

namespace {

// A file that cannot be opened gives an empty string, which is how the test below notices that an
// archiver produced nothing.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Archives made by arj with each of its methods and by arc with each of
// its commands give the FILE_ID.DIZ they hold, byte for byte, as read by
// name (an upload) and from memory; one with its member's data spoiled is
// damaged, never a wrong description.
TEST(ArchiveDescription, ArjAndArcMembersDecodedByTheirMethods) {
    ScratchDir dir;
    std::string diz = "SUPER TOOL v1.0 - does everything\r\n";
    // Forty nearly equal lines, about 2000 bytes in all, give the compressing methods repetition
    // to work on.
    for (int i = 0; i < 40; ++i)
        diz += "Line " + std::to_string(i) + " of the description, with some words again\r\n";
    dir.Write("FILE_ID.DIZ", diz);
    // A second, larger member makes the reader pick the description out by name and step over data
    // that is not its own.
    dir.Write("OTHER.TXT", std::string(5000, 'x'));
    const char* commands[] = {"arj a -m0 -y M0.ARJ", "arj a -m1 -y M1.ARJ", "arj a -m2 -y M2.ARJ",
                              "arj a -m3 -y M3.ARJ", "arj a -m4 -y M4.ARJ", "arc a A.ARC",
                              "arc as S.ARC", "arc aq Q.ARC"};
    for (const char* command : commands) {
        const std::string line = command;
        // The archive's name is the last word of the command, so "arj a -m0 -y M0.ARJ" gives
        // M0.ARJ. The members to add are put after it when the command runs.
        const std::string name = line.substr(line.find_last_of(' ') + 1);
        RunIn(dir.Path(), line + " OTHER.TXT FILE_ID.DIZ");
        const std::string bytes = FileBytes(dir.Host(name));
        ASSERT_FALSE(bytes.empty()) << command;
        const ArchiveDescription byName = ReadUploadDescription(name);
        EXPECT_EQ(byName.kind, DescriptionKind::Found) << command;
        EXPECT_EQ(byName.text, diz) << command;
        const ArchiveDescription inMemory = ReadArchiveDescription(bytes.data(), bytes.size());
        EXPECT_EQ(inMemory.text, diz) << command;

        // The description's data spoiled in its middle: its CRC fails.
        MemoryByteSource source(bytes.data(), bytes.size());
        // The directory walk is used here only to learn where the description's packed data lies,
        // so that the damage can be aimed at it.
        const WalkedDirectory walked =
            name.ends_with(".ARJ") ? WalkArjDirectory(source) : WalkArcDirectory(source);
        // Both members must be there before they are indexed: the choice below takes member 1
        // whenever member 0 is not the description.
        ASSERT_EQ(walked.members.size(), 2u) << command;
        const WalkedMember& member =
            walked.members[walked.members[0].name == "FILE_ID.DIZ" ? 0 : 1];
        ASSERT_EQ(member.name, "FILE_ID.DIZ") << command;
        // Half the packed size past the start of the data is well inside it, so the headers stay
        // whole and the member is still found by name.
        const size_t at = static_cast<size_t>(member.dataOffset + member.packedSize / 2);
        std::string spoiled = bytes;
        // XOR with a nonzero value changes the byte whatever it was, so the damage cannot turn out
        // to be no change.
        spoiled[at] = static_cast<char>(spoiled[at] ^ 0x5A);
        const ArchiveDescription bad = ReadArchiveDescription(spoiled.data(), spoiled.size());
        EXPECT_NE(bad.text, diz) << command;
        EXPECT_NE(bad.kind, DescriptionKind::Found) << command;
    }
}
