// The import command's core: which files become entries, their fields and
// description lines, their place by InsertMode, and a listing left whole
// when the write cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "console/app_state.h"
#include "console/file_services.h"
#include "console/message_table.h"
#include "editor/import_batch.h"
#include "editor/import_dir.h"
#include "fms/fms_line.h"
#include "platform/fault_seam.h"
#include "platform/terminal.h"
#include "support/archive_builder.h"
#include "support/disk_files.h"
#include "support/scratch_dir.h"

namespace {

constexpr int D = 44;

std::string Entry(const char* name, const char* size, const char* date, const char* desc) {
    return BuildEntryLine({name, size, date, desc, "GEN"}, D).substr(0, RecordWidth(D));
}
std::string Ext(const char* text) { return BuildExtendedLine(text, D).substr(0, RecordWidth(D)); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The lines of a listing file, without their line ends and trailing blanks.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        std::string l = text.substr(at, end - at);
        l.erase(l.find_last_not_of(' ') + 1);
        lines.push_back(l);
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

class ImportBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int& f : StateFlags) f = 0;
        ManagerConfig = ManagerConfigValues{};
        ManagerConfig.DescLength = D;
        ManagerConfig.AutoBackup = true;
        ManagerConfig.BackupExt = "BAK";
        CurFile = "LIST.FMS";
        std::filesystem::create_directory("IN");
        FaultDisarm();
    }
    void TearDown() override { FaultDisarm(); }
    // A file in IN dated 1993-03-21 (03-21-93).
    void AddFile(const std::string& name, const std::string& bytes, int day = 21) {
        WriteFile("IN/" + name, bytes);
        StampHostFile("IN/" + name, 1993, 3, day);
    }
    ToolOutcome Run(const std::string& code = "", ToolProgress progress = nullptr) {
        ToolRequest r;
        r.importDir = "IN\\";
        r.code = code;
        r.progress = std::move(progress);
        ToolOutcome out;
        ok_ = BatchImport(r, out);
        return out;
    }
    ScratchDir scratch_;
    bool ok_ = false;
};

TEST_F(ImportBatch, NewFilesBecomeDatedEntriesWithTheirDescriptions) {
    const std::string before = Entry("OLD.ZIP", "10", "03-01-93", "Already listed") +
                               Entry("=SECRET.ZIP", "20", "03-22-93", "20 Listed with security") +
                               Entry("LAST.ZIP", "30", "03-25-93", "The latest");
    WriteFile("LIST.FMS", before);
    AddFile("old.zip", "listed under another case");
    AddFile("SECRET.ZIP", "listed with the mark");
    AddFile("DIZ.ZIP",
            BuildArchive({{"DIZ.EXE", "MZ"},
                          {"FILE_ID.DIZ", "  Tool \xB0\xB1 with a long description that goes past the field\r\n"
                                          "second line\r\n\r\nthird line\r\n4\r\n5\r\n6\r\n7\r\n"}}));
    AddFile("PLAIN.TXT", "not an archive", 24);
    AddFile("BIG.ZIP", BuildArchive({{"FILE_ID.DIZ", std::string(70000, 'x')}}), 26);
    AddFile("LOCKED.ZIP", BuildArchive({{"FILE_ID.DIZ", "hidden"}}, ArchiveForm::ZipEncrypted), 26);
    const std::string grid(reinterpret_cast<const char*>(ConsoleGrid()), sizeof(TermCell) * TermCells);

    ToolOutcome out = Run();
    EXPECT_TRUE(ok_);
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, (std::vector<std::string>{"BIG.ZIP: FILE_ID.DIZ larger than 64 KiB, passed over",
                                                      "LOCKED.ZIP: FILE_ID.DIZ encrypted, passed over"}));
    EXPECT_EQ(out.written, std::vector<std::string>{"LIST.FMS"});
    EXPECT_EQ(ReadFile("LIST.BAK"), before);

    const std::string dizSize = std::to_string(std::filesystem::file_size("IN/DIZ.ZIP"));
    auto trimmed = [](std::string l) {
        l.resize(RecordWidth(D) - 2);
        l.erase(l.find_last_not_of(' ') + 1);
        return l;
    };
    // The description's first line is cut to D; the next lines, blank ones
    // left out, are its extended lines, the first directly above the entry
    // as the Add File form places them.
    std::vector<std::string> want = {
        trimmed(before.substr(0, RecordWidth(D))),
        "  6",
        "  5",
        "  4",
        "  third line",
        "  second line",
        trimmed(Entry("DIZ.ZIP", dizSize.c_str(), "03-21-93",
                      "Tool \xB0\xB1 with a long description that goes past the field")
                    .replace(33 + D, 3, "   ")),
        trimmed(before.substr(RecordWidth(D), RecordWidth(D))),
        "PLAIN.TXT" + std::string(10, ' ') + "14  03-24-93",
        trimmed(before.substr(2 * RecordWidth(D))),
    };
    std::vector<std::string> got = Lines(ReadFile("LIST.FMS"));
    // The extended lines carry their "  ." at the code columns.
    for (std::string& l : got)
        if (l.size() == static_cast<size_t>(D) + 36 && l.compare(D + 33, 3, "  .") == 0) {
            l.resize(D + 33);
            l.erase(l.find_last_not_of(' ') + 1);
        }
    ASSERT_GE(got.size(), want.size());
    // The two passed-over members are still imported, after the latest entry.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(want.size())), want);
    ASSERT_EQ(got.size(), want.size() + 2);
    EXPECT_EQ(got[want.size()].substr(0, 8), "BIG.ZIP ");
    EXPECT_EQ(got[want.size() + 1].substr(0, 11), "LOCKED.ZIP ");
    EXPECT_EQ(out.lines, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ConsoleGrid()), sizeof(TermCell) * TermCells), grid);

    // Again: everything is listed now, nothing is written.
    ToolOutcome again = Run();
    EXPECT_EQ(again.status, ToolStatus::Ok);
    EXPECT_TRUE(again.written.empty());
}

TEST_F(ImportBatch, AlphabeticalPlacesAndFilesWithoutAPlace) {
    ManagerConfig.InsertMode = 2;
    WriteFile("LIST.FMS", Entry("ZIP.ZIP", "1", "01-01-93", "z") + Ext("about mid") +
                              Entry("MID.ZIP", "2", "01-01-93", "m") + Entry("ABC.ZIP", "3", "01-01-93", "a"));
    AddFile("NEW.ZIP", "n");
    AddFile("AAA.ZIP", "before every name: no line qualifies");
    ToolOutcome out = Run();
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, std::vector<std::string>{"AAA.ZIP: " + Msg(88)});
    std::vector<std::string> got = Lines(ReadFile("LIST.FMS"));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].substr(0, 7), "ZIP.ZIP");
    EXPECT_EQ(got[1].substr(0, 7), "NEW.ZIP"); // above MID.ZIP's extended line
    EXPECT_EQ(got[2], "  about mid" + std::string(D + 31 - 9, ' ') + "  .");
    EXPECT_EQ(got[3].substr(0, 7), "MID.ZIP");
}

// With Shunt on, each placed entry, extended lines first, goes to the
// shunt file in the directory's order; one without a place does not.
TEST_F(ImportBatch, PlacedEntriesAreShuntedInTheDirectorysOrder) {
    ManagerConfig.InsertMode = 2;
    SetFlag(ShuntOn, true);
    ShuntFile = "SHUNT.FMS";
    WriteFile("LIST.FMS",
              Entry("ZIP.ZIP", "1", "01-01-93", "z") + Entry("ABC.ZIP", "3", "01-01-93", "a"));
    AddFile("NEW.ZIP", BuildArchive({{"FILE_ID.DIZ", "New one\r\nsecond line\r\n"}}));
    AddFile("AAA.ZIP", "no place");
    AddFile("MID.ZIP", "m");
    ToolOutcome out = Run();
    ShuntFile.clear();
    ASSERT_TRUE(ok_) << out.errorText;
    std::vector<std::string> listing = Lines(ReadFile("LIST.FMS"));
    ASSERT_EQ(listing.size(), 5u);
    std::vector<std::string> shunted = Lines(ReadFile("SHUNT.FMS"));
    std::vector<std::string> expected;
    uint32_t total = 0;
    for (const DirRecord& record : ReadDirectory("IN\\*.*", total)) {
        const std::string name = DirRecordName(record);
        if (name == "AAA.ZIP") continue;
        // An entry's lines stand in the shunt file as in the listing.
        auto at = std::find_if(listing.begin(), listing.end(),
                               [&](const std::string& l) { return l.rfind(name + " ", 0) == 0; });
        ASSERT_NE(at, listing.end()) << name;
        auto first = at;
        while (first != listing.begin() && (first - 1)->rfind("  ", 0) == 0)
            --first;
        expected.insert(expected.end(), first, at + 1);
    }
    EXPECT_EQ(shunted, expected);
}

TEST_F(ImportBatch, FailuresChangeNothing) {
    const std::string before = Entry("OLD.ZIP", "10", "03-01-93", "Already listed");
    WriteFile("LIST.FMS", before);
    AddFile("NEW.ZIP", "n");

    ToolRequest missing;
    missing.importDir = "NOWHERE";
    ToolOutcome out;
    EXPECT_FALSE(BatchImport(missing, out));
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_EQ(out.errorText, "NOWHERE\\*.*" + Msg(34));
    // An empty directory is no failure, and nothing is written.
    std::filesystem::create_directory("EMPTY");
    missing.importDir = "EMPTY";
    EXPECT_TRUE(BatchImport(missing, out));
    EXPECT_EQ(out.status, ToolStatus::Ok);
    EXPECT_TRUE(out.written.empty());

    // Another program holds the listing.
    int holder = OpenShared("LIST.FMS");
    ASSERT_GT(holder, 0);
    out = Run();
    CloseFile(holder);
    EXPECT_FALSE(ok_);
    EXPECT_EQ(out.error, 86);
    EXPECT_NE(out.errorText.find("Sharing conflict"), std::string::npos) << out.errorText;

    // The disk fills while the new listing is written.
    FaultArm(FaultOp::Write, 1, ENOSPC);
    out = Run();
    EXPECT_FALSE(ok_);
    EXPECT_EQ(out.status, ToolStatus::Failed);
    EXPECT_NE(out.errorText.find("LIST.FMS Not Written"), std::string::npos) << out.errorText;
    FaultDisarm();

    EXPECT_EQ(ReadFile("LIST.FMS"), before);
    EXPECT_FALSE(std::filesystem::exists("LIST.BAK"));
    EXPECT_EQ(Run().status, ToolStatus::Ok);
}

} // namespace

namespace {

// The archive reader on the disk: a member far past the first block (the
// reader seeks to the directory at the end and back), and a format other
// than ZIP.
TEST_F(ImportBatch, DescriptionsFromLargeAndOtherArchives) {
    WriteFile("LIST.FMS", Entry("OLD.ZIP", "10", "03-01-93", "Already listed"));
    std::string noise(300000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) >> 3);
    AddFile("LARGE.ZIP", BuildArchive({{"DATA.BIN", noise}, {"FILE_ID.DIZ", "Far down the archive\r\n"}},
                                      ArchiveForm::ZipStored));
    AddFile("TOOL.TGZ", BuildArchive({{"FILE_ID.DIZ", "From a gzipped tar\r\n"}}, ArchiveForm::TarGz));
    ToolOutcome out = Run();
    EXPECT_EQ(out.status, ToolStatus::Ok) << (out.findings.empty() ? "" : out.findings[0]);
    std::vector<std::string> got = Lines(ReadFile("LIST.FMS"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(EntryDescription(got[1] + "\r\n", D).substr(0, 20), "Far down the archive");
    EXPECT_EQ(EntryDescription(got[2] + "\r\n", D).substr(0, 18), "From a gzipped tar");
}

} // namespace

namespace {

std::string Passed(const std::string& name, const char* why) { return name + ": " + why + "; passed over"; }
constexpr const char* Link = "is a link";
constexpr const char* NotRegular = "is not a regular file (a FIFO, device or socket)";
constexpr const char* NoDosName = "has no DOS name of its own";

// Whatever stands in the upload directory besides plain files with DOS
// names is passed over with what it is, links never followed: neither
// the size nor the description of a file outside reaches the listing.
// The one plain file gets the code asked for, and the summary lists it.
TEST_F(ImportBatch, UploadsThatAreNotPlainFilesWithDosNamesArePassedOver) {
    const std::string before = Entry("OLD.ZIP", "10", "03-01-93", "Already listed");
    WriteFile("LIST.FMS", before);
    std::filesystem::create_directory("OUTSIDE");
    WriteFile("OUTSIDE/secret", std::string(4321, 's'));
    WriteFile("OUTSIDE/OUT.ZIP", BuildArchive({{"FILE_ID.DIZ", "Published from outside\r\n"}}));
    std::filesystem::create_symlink(scratch_.Host("OUTSIDE/secret"), "IN/PASSWD.ZIP");
    std::filesystem::create_symlink(scratch_.Host("OUTSIDE/OUT.ZIP"), "IN/LINKED.ZIP");
    std::filesystem::create_symlink("../OUTSIDE", "IN/OUTDIR");
    std::filesystem::create_symlink("nowhere", "IN/DANGLING.ZIP");
    ASSERT_EQ(::mkfifo("IN/PIPE.ZIP", 0644), 0);
    std::filesystem::create_directory("IN/SUB");
    for (const char* name : {"My Upload v2.zip", "a_long_lowercase_name.zip", "A.B.C.ZIP", "bad\nname.zip",
                             "dup.zip", "\xC3\xA9t\xC3\xA9 long name.zip", "\xFF\xC3.zip\xE2\x82"})
        AddFile(name, "not a DOS name");
    AddFile("DUP.ZIP", BuildArchive({{"FILE_ID.DIZ", "The one DUP.ZIP opens\r\n"}}));

    ToolOutcome out = Run("UPL");
    ASSERT_TRUE(ok_) << out.errorText;
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, (std::vector<std::string>{
                                Passed("DANGLING.ZIP", Link), Passed("LINKED.ZIP", Link),
                                Passed("OUTDIR", Link), Passed("PASSWD.ZIP", Link),
                                Passed("PIPE.ZIP", NotRegular), Passed("SUB", "is a directory"),
                                Passed("A.B.C.ZIP", NoDosName), Passed("My Upload v2.zip", NoDosName),
                                Passed("a_long_lowercase_name.zip", NoDosName),
                                Passed("bad?name.zip", NoDosName), Passed("dup.zip", NoDosName),
                                // Code page 437 has the accented letter, not the name's length.
                                Passed("\x82t\x82 long name.zip", NoDosName),
                                // Bytes that are no UTF-8 are shown as "?".
                                Passed("??.zip??", NoDosName)}));
    const std::string dup = Entry("DUP.ZIP", "", "03-21-93", "The one DUP.ZIP opens").replace(33 + D, 3, "UPL");
    std::string want = dup.substr(0, RecordWidth(D) - 2);
    want.replace(13, 8, FormatSize(static_cast<int64_t>(std::filesystem::file_size("IN/DUP.ZIP"))));
    EXPECT_EQ(out.added, std::vector<std::string>{want});
    EXPECT_EQ(Lines(ReadFile("LIST.FMS")), Lines(before + want + "\r\n"));
    EXPECT_EQ(ReadFile("LIST.BAK"), before);
}

// A size of nine digits does not fit the size field: a finding, and no
// entry is written for it; the largest size that fits is imported whole.
TEST_F(ImportBatch, ASizeTooLargeForTheFieldIsAFinding) {
    WriteFile("LIST.FMS", Entry("OLD.ZIP", "10", "03-01-93", "Already listed"));
    for (auto [name, size] : {std::pair{"BIG.ZIP", 123456789LL}, std::pair{"EDGE.ZIP", 99999999LL}}) {
        AddFile(name, "");
        std::filesystem::resize_file(std::string("IN/") + name, static_cast<uintmax_t>(size));
        StampHostFile(std::string("IN/") + name, 1993, 3, 21);
    }
    ToolOutcome out = Run();
    ASSERT_TRUE(ok_) << out.errorText;
    EXPECT_EQ(out.status, ToolStatus::Findings);
    EXPECT_EQ(out.findings, std::vector<std::string>{"BIG.ZIP: 123456789 bytes do not fit the size field"});
    std::vector<std::string> got = Lines(ReadFile("LIST.FMS"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].substr(0, 31), "EDGE.ZIP     99999999  03-21-93");
}

// A name swapped after the scan for a FIFO or a link neither hangs the run
// nor steers it: the open refuses what now stands there.
TEST_F(ImportBatch, ANameSwappedAfterTheScanIsPassedOver) {
    WriteFile("LIST.FMS", Entry("OLD.ZIP", "10", "03-01-93", "Already listed"));
    WriteFile("OUTSIDE.ZIP", BuildArchive({{"FILE_ID.DIZ", "Published from outside\r\n"}}));
    AddFile("FIFO.ZIP", "becomes a FIFO");
    AddFile("LINK.ZIP", "becomes a link");
    AddFile("STAYS.ZIP", "stays");
    bool swapped = false;
    ToolOutcome out = Run("", [&](int, std::string_view) {
        if (swapped) return;
        swapped = true; // the scan is over: the first file is about to be opened
        std::filesystem::remove("IN/FIFO.ZIP");
        ::mkfifo("IN/FIFO.ZIP", 0644);
        std::filesystem::remove("IN/LINK.ZIP");
        std::filesystem::create_symlink(scratch_.Host("OUTSIDE.ZIP"), "IN/LINK.ZIP");
    });
    ASSERT_TRUE(ok_) << out.errorText;
    EXPECT_EQ(out.findings, (std::vector<std::string>{Passed("FIFO.ZIP", NotRegular), Passed("LINK.ZIP", Link)}));
    std::vector<std::string> got = Lines(ReadFile("LIST.FMS"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].substr(0, 10), "STAYS.ZIP ");
}

// The opened file's identity: a name that holds another file by the time
// the description has been read, or the same file written meanwhile, no
// longer stands for what was opened.
TEST_F(ImportBatch, AnOpenedUploadIsCheckedAgainstItsName) {
    AddFile("A.ZIP", "first");
    OpenedUpload file;
    ASSERT_EQ(OpenUpload("IN\\A.ZIP", file), "");
    EXPECT_EQ(file.size, 5);
    EXPECT_EQ(file.written.year, 1993);
    EXPECT_EQ(UploadUnchanged("IN\\A.ZIP", file), "");
    WriteFile("IN/OTHER", "other");
    std::filesystem::rename("IN/OTHER", "IN/A.ZIP");
    EXPECT_EQ(UploadUnchanged("IN\\A.ZIP", file), "changed while it was read; passed over");
    CloseUpload(file);

    ASSERT_EQ(OpenUpload("IN\\A.ZIP", file), "");
    std::ofstream("IN/A.ZIP", std::ios::app) << "more";
    EXPECT_EQ(UploadUnchanged("IN\\A.ZIP", file), "changed while it was read; passed over");
    CloseUpload(file);
    EXPECT_EQ(OpenUpload("IN\\GONE.ZIP", file), "is gone; passed over");
}

} // namespace
