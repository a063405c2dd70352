// The one archive reader: no upload starts a program, names come as CP437
// whatever the locale, a 7z whose header would unpack too large is refused
// before the library unpacks it, an encrypted 7z directory is told as
// such, and what stands at a name is never followed or waited on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/archive_description.h"
#include "support/archive_builder.h"
#include "support/scratch_dir.h"
#include "viewers/archive_listing.h"
#include "viewers/archive_reader.h"
#include "viewers/zip_builder.h"

namespace {

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// PATH as it was, put back at the end.
class PathGuard {
  public:
    PathGuard() : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {}
    ~PathGuard() { ::setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

// Every program the library could hand a compressed stream to, as a
// stand-in on PATH that leaves a mark when it runs; and an upload that
// starts with each one's magic bytes, read by the viewer and the import
// alike. None may run.
TEST(ArchiveReader, NoUploadStartsAProgram) {
    ScratchDir dir;
    PathGuard path;
    const char* programs[] = {"lrzip",   "lzop", "grzip",  "gzip",     "gunzip",     "bzip2",
                              "bunzip2", "xz",   "unxz",   "lzma",     "unlzma",     "lzip",
                              "lz4",     "zstd", "unzstd", "compress", "uncompress", "zcat"};
    std::filesystem::create_directories(dir.Host("bin"));
    for (const char* p : programs) {
        const std::string script = dir.Host("bin/") + p;
        dir.Write(std::string("bin/") + p,
                  "#!/bin/sh\ntouch '" + dir.Host("ran-") + p + "'\ncat >/dev/null\nexit 0\n");
        ::chmod(script.c_str(), 0755);
    }
    ::setenv("PATH", (dir.Host("bin") + ":/usr/bin:/bin").c_str(), 1);
    const struct {
        const char* name;
        std::string magic;
    } uploads[] = {
        {"LRZIP.LRZ", std::string("LRZI\x00\x06", 6)},
        {"LZOP.LZO", std::string("\x89LZO\x00\r\n\x1a\n\x10\x30\x20\x80\x09\x40\x01\x05", 17)},
        {"GRZIP.GRZ", std::string("GRZipII\x00\x02\x04:)", 12)},
        {"GZIP.GZ", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10)},
        {"BZIP2.BZ2", "BZh91AY&SY"},
        {"XZ.XZ", std::string("\xfd"
                              "7zXZ\x00\x00\x04\xe6\xd6\xb4\x46",
                              12)},
        {"LZMA.LZM", std::string("\x5d\x00\x00\x80\x00\xff\xff\xff\xff\xff\xff\xff\xff\x00", 14)},
        {"LZIP.LZ", std::string("LZIP\x01\x0c", 6)},
        {"LZ4.LZ4", std::string("\x04\x22\x4d\x18\x64\x40\xa7", 7)},
        {"ZSTD.ZST", std::string("\x28\xb5\x2f\xfd\x04\x58", 6)},
        {"COMPRESS.Z", std::string("\x1f\x9d\x90", 3)},
    };
    for (const auto& u : uploads) {
        SCOPED_TRACE(u.name);
        const std::string bytes = u.magic + std::string(4096, '\0');
        dir.Write(u.name, bytes);
        ListArchive(u.name);
        ListArchiveBytes(bytes.data(), bytes.size());
        ReadUploadDescription(u.name);
        ReadArchiveDescription(bytes.data(), bytes.size());
    }
    for (const char* p : programs)
        EXPECT_FALSE(std::filesystem::exists(dir.Host("ran-") + p)) << p << " was run";
}

// Member names as the screen's code page, in the C locale (a cron run)
// and in a UTF-8 one alike: a Unicode name (7z) converted, a legacy ZIP
// name taken as CP437.
TEST(ArchiveReader, NamesAreCp437WhateverTheLocale) {
    ScratchDir dir;
    dir.Write("\xc3\xa9t\xc3\xa9.txt", "x"); // "été" in UTF-8
    ASSERT_TRUE(
        Shell("cd '" + dir.Path() + "' && LC_ALL=C.UTF-8 7z a -bd t.7z '\xc3\xa9t\xc3\xa9.txt'"));
    // A ZIP member named with CP437 0x82 ("e" acute), no UTF-8 flag.
    ZipMember member;
    member.name = "\x82.DIZ";
    const std::string local = LocalMember(member);
    const std::string central = CentralEntry(member, 0, member.crc, member.data.size());
    const std::string zip =
        local + central +
        EndRecord(1, static_cast<uint32_t>(central.size()), static_cast<uint32_t>(local.size()));
    const std::string name = member.name;
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        std::setlocale(LC_ALL, locale);
        const ArchiveListing l = ListArchive("t.7z");
        ASSERT_EQ(l.members.Size(), 1u);
        EXPECT_EQ(std::string(l.members.At(0).name, 12), std::string("\x82t\x82.txt") + "     ");
        ArchiveOpenResult opened = OpenArchiveBytes(zip.data(), zip.size(), NoDirectoryLimit);
        ASSERT_EQ(opened.status, ArchiveOpenStatus::Ok);
        ArchiveEntryInfo info;
        ASSERT_EQ(NextArchiveMember(opened.reader, info), ArchiveNext::Member);
        EXPECT_EQ(info.path, name);
        CloseArchive(opened.reader);
    }
    std::setlocale(LC_ALL, "C");
}

// An encrypted 7z directory is "encrypted", in the viewer and the import,
// not "damaged"; so is a FILE_ID.DIZ whose data alone is encrypted.
TEST(ArchiveReader, EncryptedSevenZipIsToldAsEncrypted) {
    ScratchDir dir;
    dir.Write("FILE_ID.DIZ", "A description\r\n");
    const std::string cd = "cd '" + dir.Path() + "' && ";
    ASSERT_TRUE(Shell(cd + "7z a -bd -psecret -mhe=on HIDDEN.7Z FILE_ID.DIZ"));
    ASSERT_TRUE(Shell(cd + "7z a -bd -psecret -mhe=off DATA.7Z FILE_ID.DIZ"));
    const ArchiveListing hidden = ListArchive("HIDDEN.7Z");
    EXPECT_EQ(hidden.result, ArchiveEncrypted);
    const ArchiveDescription d = ReadUploadDescription("HIDDEN.7Z");
    EXPECT_EQ(d.kind, DescriptionKind::Encrypted);
    EXPECT_EQ(DescriptionNotice(d), "archive encrypted, passed over");
    const ArchiveDescription data = ReadUploadDescription("DATA.7Z");
    EXPECT_EQ(data.kind, DescriptionKind::Encrypted);
    EXPECT_EQ(DescriptionNotice(data), "FILE_ID.DIZ encrypted, passed over");
    EXPECT_EQ(ListArchive("DATA.7Z").result, ArchiveListOk);
}

// A 7z whose header unpacks to more than the import's limit (many long
// names, a small file) is passed over before the library unpacks it; the
// same archive with few members is read. The plain (uncompressed) header
// counts at its own size.
TEST(ArchiveReader, ASevenZipHeaderOverTheLimitIsNotUnpacked) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.Host("m"));
    const std::string tail(200, 'x');
    for (int i = 0; i < 6000; ++i)
        dir.Write("m/F" + std::to_string(i) + tail, "");
    dir.Write("m/FILE_ID.DIZ", "Many members\r\n");
    dir.Write("FILE_ID.DIZ", "Few members\r\n");
    const std::string cd = "cd '" + dir.Path() + "' && ";
    ASSERT_TRUE(Shell(cd + "cd m && 7z a -bd ../MANY.7Z ."));
    ASSERT_TRUE(Shell(cd + "cd m && 7z a -bd -mhc=off ../PLAIN.7Z ."));
    ASSERT_TRUE(Shell(cd + "7z a -bd FEW.7Z FILE_ID.DIZ"));
    ASSERT_LT(std::filesystem::file_size(dir.Host("MANY.7Z")), DirectoryLimit / 4);
    for (const char* many : {"MANY.7Z", "PLAIN.7Z"}) {
        SCOPED_TRACE(many);
        const ArchiveDescription d = ReadUploadDescription(many);
        EXPECT_EQ(d.kind, DescriptionKind::DirectoryTooLarge);
        EXPECT_EQ(DescriptionNotice(d), "archive directory larger than 2 MiB, passed over");
        // The viewer's limit is higher: it lists them all.
        EXPECT_EQ(ListArchive(many).members.Size(), 6001u);
    }
    const ArchiveDescription few = ReadUploadDescription("FEW.7Z");
    EXPECT_EQ(few.kind, DescriptionKind::Found);
    EXPECT_EQ(few.text, "Few members\r\n");
}

// A xar's table of contents is read whole by the library: one whose
// header gives it, packed or unpacked, over the limit is refused unread, in
// the viewer (named XAR) and in the import; within the limit it is listed.
TEST(ArchiveReader, AXarTableOfContentsOverTheLimitIsNotRead) {
    const std::string xar = BuildArchive({{"FILE_ID.DIZ", "A xar\r\n"}, {"B.TXT", "b"}},
                                         ArchiveForm::Xar);
    ASSERT_EQ(xar.substr(0, 4), "xar!");
    const ArchiveListing whole = ListArchiveBytes(xar.data(), xar.size());
    EXPECT_EQ(whole.result, ArchiveListOk);
    EXPECT_EQ(whole.format, "XAR");
    EXPECT_EQ(whole.members.Size(), 2u);
    ScratchDir dir;
    dir.Write("SMALL.XAR", xar);
    EXPECT_EQ(ReadUploadDescription("SMALL.XAR").text, "A xar\r\n");
    const uint64_t over = uint64_t{ArchiveViewerDirectoryLimit} + 1;
    for (int field : {8, 16}) { // the packed size, the unpacked size
        SCOPED_TRACE(field);
        std::string big = xar;
        for (int i = 0; i < 8; ++i)
            big[static_cast<std::size_t>(field + i)] = static_cast<char>(over >> (56 - 8 * i));
        const ArchiveListing l = ListArchiveBytes(big.data(), big.size());
        EXPECT_EQ(l.result, ArchiveDirectoryTooLarge);
        EXPECT_EQ(l.format, "XAR");
        EXPECT_EQ(l.members.Size(), 0u);
        dir.Write("BIG.XAR", big);
        EXPECT_EQ(ReadUploadDescription("BIG.XAR").kind, DescriptionKind::DirectoryTooLarge);
    }
}

// What stands at the name instead of a file is neither followed nor
// waited on: a link to an archive, a FIFO, a directory.
TEST(ArchiveReader, OnlyARegularFileIsOpened) {
    ScratchDir dir;
    dir.Write("FILE_ID.DIZ", "Outside\r\n");
    ASSERT_TRUE(Shell("cd '" + dir.Path() + "' && 7z a -bd REAL.7Z FILE_ID.DIZ"));
    ASSERT_EQ(::symlink(dir.Host("REAL.7Z").c_str(), dir.Host("LINK.7Z").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.Host("FIFO.7Z").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.Host("DIR.7Z"));
    EXPECT_EQ(ReadUploadDescription("REAL.7Z").kind, DescriptionKind::Found);
    for (const char* name : {"LINK.7Z", "FIFO.7Z", "DIR.7Z"}) {
        SCOPED_TRACE(name);
        const ArchiveDescription d = ReadUploadDescription(name);
        EXPECT_EQ(d.kind, DescriptionKind::NotRegular);
        EXPECT_EQ(DescriptionNotice(d), "not a regular file, passed over");
        EXPECT_EQ(ListArchive(name).result, ArchiveNotRecognised);
    }
    EXPECT_EQ(ReadUploadDescription("NONE.7Z").kind, DescriptionKind::Missing);
}

} // namespace
