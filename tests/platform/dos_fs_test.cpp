/*
 * Runs the DOS-style file layer against real host directories and checks its paths, searches,
 * handles, drives, sharing and error numbers. A typical test lays files in a ScratchDir, calls the
 * layer with DOS names, then looks at the host files for the effect. Drive mappings in TARN_DRIVE_
 * variables and the current directory belong to the whole process, so tests that map drives
 * themselves unset them again. The later groups change a directory after its names were read and
 * check that lookups follow, whether the change came from the layer, the test or a forked child.
 */
#include "platform/dos_fs.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Makes a single read of at most 4096 bytes, so it suits only files shorter than that; the buffer
// is then cut to the count read.
std::string ReadAll(int handle) {
    std::string out(4096, '\0');
    std::size_t got = 0;
    EXPECT_EQ(DosRead(handle, out.data(), out.size(), got), 0);
    out.resize(got);
    return out;
}

// Expects code 0 even when nothing matches: an empty result is a success without entries, not an
// error. The names keep the order of the search, which the callers compare too.
std::vector<std::string> Names(const std::string& fileSpec, uint8_t attrs = DosAttrAnyFile) {
    std::vector<DosDirEntry> found;
    EXPECT_EQ(DosFindFiles(fileSpec, attrs, found), 0) << fileSpec;
    std::vector<std::string> names;
    for (const auto& e : found) names.push_back(e.name);
    return names;
}

TEST(DosPaths, DriveMappedAndPartsFoundWithoutRegardToCase) {
    ScratchDir dir;
    dir.Write("board/dir01.fms", "listing");
    // In the fourth spelling the first ".." goes from BOARD to the root and the second has to stay
    // there. The last has a drive but no backslash after it, so it starts from that drive's
    // current directory.
    for (const char* name : {"C:\\BOARD\\DIR01.FMS", "c:/board/Dir01.Fms", "BOARD\\DIR01.FMS",
                             "\\BOARD\\.\\..\\..\\BOARD\\DIR01.FMS", "C:BOARD\\DIR01.FMS"}) {
        int h = -1;
        ASSERT_EQ(DosOpen(name, DosOpenMode::Read, h), 0) << name;
        EXPECT_GT(h, 0);
        EXPECT_EQ(ReadAll(h), "listing") << name;
        EXPECT_EQ(DosClose(h), 0);
    }
}

TEST(DosPaths, FailuresGetTheirNumbers) {
    ScratchDir dir;
    dir.Write("board/dir01.fms", "x");
    ::unsetenv("TARN_DRIVE_Q");
    struct Case {
        const char* name;
        int err;
    } cases[] = {
        {"C:\\BOARD\\NONE.FMS", DosErrFileNotFound},
        {"C:\\NODIR\\DIR01.FMS", DosErrPathNotFound},
        {"C:\\BOARD\\DIR01.FMS\\X", DosErrPathNotFound}, // a file used as a directory
        {"Q:\\X.TXT", DosErrInvalidDrive},
        {"C:\\BOARD", DosErrAccessDenied},                // a directory where a file is expected
        {"", DosErrBadFileName},
        {"C:\\BO:ARD\\X", DosErrBadFileName},
        {"C:\\BOARD\\*.FMS", DosErrFileNotFound}, // wildcards name no file to open
    };
    for (const Case& c : cases) {
        // Starts at 7 so that the check for -1 proves a failed open sets the handle, and does not
        // just leave it alone.
        int h = 7;
        EXPECT_EQ(DosOpen(c.name, DosOpenMode::ReadWrite, h), c.err) << c.name;
        EXPECT_EQ(h, -1) << c.name;
    }
    int h = -1;
    // The explicit length 3 keeps the zero byte inside the name. It has to be refused, since a
    // host call would stop at the zero and open "A" instead.
    EXPECT_EQ(DosOpen(std::string("A\0B", 3), DosOpenMode::Read, h), DosErrBadFileName);
}

TEST(DosPaths, NewFilesTakeTheNameAsWrittenAndExistingOnesAreReused) {
    ScratchDir dir;
    dir.Write("board/readme.txt", "old");
    int h = -1;
    ASSERT_EQ(DosCreate("C:\\BOARD\\New.Lst", h), 0);
    std::size_t n = 0;
    EXPECT_EQ(DosWrite(h, "abc", 3, n), 0);
    EXPECT_EQ(DosClose(h), 0);
    EXPECT_EQ(dir.Read("board/New.Lst"), "abc");
    // The name differs from readme.txt only in case, so the file on the disk is emptied under its
    // own spelling and no second one appears beside it.
    ASSERT_EQ(DosCreate("C:\\BOARD\\README.TXT", h), 0); // empties the existing file
    EXPECT_EQ(DosClose(h), 0);
    EXPECT_EQ(dir.Read("board/readme.txt"), "");
    EXPECT_FALSE(dir.Exists("board/README.TXT"));
    EXPECT_EQ(DosCreate("C:\\MISSING\\X.TXT", h), DosErrPathNotFound);
    // A wildcard is a bad name when creating, whereas opening one reports that the file was not
    // found.
    EXPECT_EQ(DosCreate("C:\\BOARD\\*.TXT", h), DosErrBadFileName);
    EXPECT_EQ(DosCreate("C:\\BOARD", h), DosErrAccessDenied);
}

TEST(DosPaths, DotDotStopsAtTheDriveRoot) {
    ScratchDir dir;
    dir.Write("top.txt", "t");
    std::string host;
    EXPECT_EQ(DosHostPath("C:\\..\\..\\TOP.TXT", false, host), 0);
    // Both steps above the root are dropped, and the host path carries the lower case spelling
    // found on the disk, not the one asked for.
    EXPECT_EQ(host, dir.Host("top.txt"));
}

TEST(DosSearch, PresentsUpperCaseEightThreeNamesOnly) {
    ScratchDir dir;
    dir.Write("d/readme.txt", "r");
    dir.Write("d/a-long-name.text", "l");
    dir.Write("d/.hidden", "h");
    dir.Write("d/two.dots.txt", "t");
    dir.MakeDir("d/sub");
    // Left out are a name longer than eight and three characters, one that starts with a dot and
    // one with two dots; the directory SUB appears only when its attribute is asked for.
    EXPECT_EQ(Names("C:\\D\\*.*"), std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(Names("C:\\D\\*.*", DosAttrAnyFile | DosAttrDirectory),
              (std::vector<std::string>{"README.TXT", "SUB"}));
    // A name given in full is found whatever its length.
    EXPECT_EQ(Names("C:\\D\\A-LONG-NAME.TEXT"), std::vector<std::string>{"A-LONG-NAME.TEXT"});
    EXPECT_TRUE(Names("C:\\D\\NOTHERE.TXT").empty());
    std::vector<DosDirEntry> found;
    EXPECT_EQ(DosFindFiles("C:\\NODIR\\*.*", DosAttrAnyFile, found), DosErrPathNotFound);
}

TEST(DosSearch, WildcardsFollowDosRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true},  {"*.*", "README", true},      {"*", "README", true},
        {"*", "README.TXT", false},   {"*.TXT", "A.TXT", true},     {"*.TXT", "A.TX", false},
        {"DIR??.FMS", "DIR01.FMS", true}, {"DIR??.FMS", "DIR1.FMS", true}, // "?" at the end may be nothing
        {"DIR??.FMS", "DIR001.FMS", false}, {"?.ZIP", "AB.ZIP", false}, {"A*.ZIP", "ARC.ZIP", true},
        {"a*.zip", "ARC.ZIP", true},  {"*.Z?P", "X.ZAP", true},     {"README.*", "README", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosFiles, ReadOnlyFilesAreKeptAsTheyAre) {
    ScratchDir dir;
    dir.Write("ro.txt", "keep");
    ::chmod(dir.Host("ro.txt").c_str(), 0444);
    int h = -1;
    EXPECT_EQ(DosOpen("RO.TXT", DosOpenMode::ReadWrite, h), DosErrAccessDenied);
    // Creating has a different number from opening for writing or deleting. It must refuse before
    // emptying anything, which the check of the contents below confirms.
    EXPECT_EQ(DosCreate("RO.TXT", h), DosErrReadOnlyConflict);
    EXPECT_EQ(DosDelete("RO.TXT"), DosErrAccessDenied);
    EXPECT_EQ(dir.Read("ro.txt"), "keep");
    ASSERT_EQ(DosOpen("RO.TXT", DosOpenMode::Read, h), 0);
    EXPECT_EQ(DosClose(h), 0);
    std::vector<DosDirEntry> found;
    ASSERT_EQ(DosFindFiles("*.TXT", DosAttrAnyFile, found), 0);
    ASSERT_EQ(found.size(), 1u);
    // The read-only attribute comes from the host mode 0444, which grants no write permission; the
    // size is the four bytes of "keep".
    EXPECT_EQ(found[0].attributes, DosAttrReadOnly | DosAttrArchive);
    EXPECT_EQ(found[0].size, 4u);
}

TEST(DosFiles, AFifoIsRefusedInsteadOfBlocking) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.Host("pipe").c_str(), 0666), 0);
    int h = -1;
    // A plain host open of a fifo for reading waits for a writer, and there is none here, so
    // without the refusal this test would hang instead of failing.
    EXPECT_EQ(DosOpen("PIPE", DosOpenMode::Read, h), DosErrAccessDenied);
    EXPECT_TRUE(Names("*.*").empty());
}

TEST(DosFiles, BadHandles) {
    char buf[4];
    std::size_t n = 0;
    long long pos = 0;
    // Zero is bad although it is the host's standard input: successful opens give handles above 0,
    // so a variable still at 0 cannot reach the terminal.
    for (int h : {0, -1, 9999}) {
        EXPECT_EQ(DosRead(h, buf, 4, n), DosErrBadFileNumber);
        EXPECT_EQ(DosWrite(h, buf, 4, n), DosErrBadFileNumber);
        EXPECT_EQ(DosSeek(h, 0), DosErrBadFileNumber);
        EXPECT_EQ(DosTell(h, pos), DosErrBadFileNumber);
        EXPECT_EQ(DosClose(h), DosErrBadFileNumber);
    }
}

TEST(DosFiles, RenameNeverOverwrites) {
    ScratchDir dir;
    dir.Write("a.txt", "A");
    dir.Write("b.txt", "B");
    EXPECT_EQ(DosRename("A.TXT", "B.TXT"), DosErrFileExists);
    EXPECT_EQ(dir.Read("b.txt"), "B");
    // Renaming a file to its own name succeeds, although the target exists.
    EXPECT_EQ(DosRename("A.TXT", "A.TXT"), 0);
    EXPECT_EQ(DosRename("a.txt", "C.TXT"), 0);
    EXPECT_EQ(dir.Read("C.TXT"), "A");
    // A lookup without regard to case finds the source itself under the new name; that must not
    // count as an existing target.
    EXPECT_EQ(DosRename("C.TXT", "c.txt"), 0); // a change of case only
    EXPECT_EQ(dir.Read("c.txt"), "A");
    EXPECT_EQ(DosRename("NONE.TXT", "D.TXT"), DosErrFileNotFound);
    ::setenv("TARN_DRIVE_D", dir.Path().c_str(), 1);
    // Both drives lead to the same scratch directory, so the refusal comes from the differing
    // letters, not from the host.
    EXPECT_EQ(DosRename("C:\\C.TXT", "D:\\D.TXT"), DosErrRenameAcrossDisks);
    ::unsetenv("TARN_DRIVE_D");
    // Unlike a rename, a replace may take over an existing name; the target keeps its spelling
    // b.txt and the source name is gone.
    EXPECT_EQ(DosReplace("C.TXT", "B.TXT"), 0);
    EXPECT_EQ(dir.Read("b.txt"), "A");
    EXPECT_FALSE(dir.Exists("c.txt"));
}

TEST(DosDrives, CurrentDriveAndDirectoriesThroughTheMapping) {
    ScratchDir dir;
    dir.MakeDir("board/sub");
    dir.MakeDir("other/files");
    ::setenv("TARN_DRIVE_C", dir.Host("board").c_str(), 1);
    ::setenv("TARN_DRIVE_E", dir.Host("other").c_str(), 1);
    // The directory is changed through the host and not through the layer, so drive and path must
    // be worked out from it: board/sub lies under the root of C:, board, which leaves \SUB.
    ASSERT_EQ(::chdir(dir.Host("board/sub").c_str()), 0);
    EXPECT_EQ(DosCurrentDrive(), 'C');
    std::string cur;
    EXPECT_EQ(DosCurrentDir('C', cur), 0);
    EXPECT_EQ(cur, "\\SUB");
    // Nothing has set a directory on E: yet, so it stands at its root; the lower case letter names
    // the same drive.
    EXPECT_EQ(DosCurrentDir('e', cur), 0);
    EXPECT_EQ(cur, "\\");

    EXPECT_EQ(DosChangeDir("E:\\FILES"), 0); // another drive: the current drive stays
    EXPECT_EQ(DosCurrentDrive(), 'C');
    // Each drive keeps a directory of its own, so E: has moved while C: is still the current
    // drive.
    EXPECT_EQ(DosCurrentDir('E', cur), 0);
    EXPECT_EQ(cur, "\\FILES");
    dir.Write("other/files/x.zip", "z");
    int h = -1;
    EXPECT_EQ(DosOpen("E:X.ZIP", DosOpenMode::Read, h), 0); // relative to E:'s directory
    DosClose(h);

    EXPECT_EQ(DosChangeDir("\\"), 0);
    EXPECT_EQ(DosCurrentDir('C', cur), 0);
    EXPECT_EQ(cur, "\\");
    EXPECT_EQ(DosChangeDir("C:\\NOWHERE"), DosErrPathNotFound);
    ::unsetenv("TARN_DRIVE_E");
    EXPECT_EQ(DosCurrentDir('E', cur), DosErrInvalidDrive);

    // A drive inside another's root: the longer root names the drive; two
    // drives on one directory: the first letter; an empty C: is the root.
    ::setenv("TARN_DRIVE_G", dir.Host("board/sub").c_str(), 1);
    ::setenv("TARN_DRIVE_F", dir.Host("board/sub").c_str(), 1);
    ASSERT_EQ(::chdir(dir.Host("board/sub").c_str()), 0);
    // C:'s root, board, also contains this directory, but F: and G: have the longer root
    // board/sub, and F comes before G.
    EXPECT_EQ(DosCurrentDrive(), 'F');
    ::unsetenv("TARN_DRIVE_F");
    EXPECT_EQ(DosCurrentDrive(), 'G');
    // The root of G: lies below this directory and does not contain it, so C: is the drive again.
    ASSERT_EQ(::chdir(dir.Host("board").c_str()), 0);
    EXPECT_EQ(DosCurrentDrive(), 'C');
    ::setenv("TARN_DRIVE_C", "", 1);
    // This directory is outside the root of G:, and E: is no longer mapped, so only C:, now the
    // host's root, contains it.
    ASSERT_EQ(::chdir(dir.Host("other").c_str()), 0);
    EXPECT_EQ(DosCurrentDrive(), 'C');
    dir.Write("other/y.txt", "y");
    EXPECT_EQ(DosOpen("Y.TXT", DosOpenMode::Read, h), 0); // through C: as the host's root
    DosClose(h);
    ::unsetenv("TARN_DRIVE_G");
    ::unsetenv("TARN_DRIVE_C");
}

// A child process reports what an open gives it; the parent and the child
// take turns through pipes, never through sleeps.
int OpenInChild(const std::string& name, DosOpenMode mode) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // The handle is left open on purpose, as it goes away with the child. The error number
        // travels as the exit status, which keeps only eight bits, so it has to stay below 256.
        int h = -1;
        int err = DosOpen(name, mode, h);
        ::_exit(err);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which cannot be mistaken for an error number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DosSharing, DenyWriteHoldsOtherWritersOff) {
    ScratchDir dir;
    dir.Write("users.dat", "records");
    int held = -1;
    // DenyWrite is itself refused while another holds it, so two such opens exclude each other,
    // but a plain reader gets in.
    ASSERT_EQ(DosOpen("USERS.DAT", DosOpenMode::DenyWrite, held), 0);
    EXPECT_EQ(OpenInChild("USERS.DAT", DosOpenMode::ReadWrite), DosErrSharingConflict);
    EXPECT_EQ(OpenInChild("USERS.DAT", DosOpenMode::DenyWrite), DosErrSharingConflict);
    EXPECT_EQ(OpenInChild("USERS.DAT", DosOpenMode::Read), 0);
    int again = -1; // this program's own second writer is refused as well
    EXPECT_EQ(DosOpen("USERS.DAT", DosOpenMode::Write, again), DosErrSharingConflict);
    // Creating would empty the file, so the sharing check has to come first; the contents read
    // below show that it did.
    EXPECT_EQ(DosCreate("USERS.DAT", again), DosErrSharingConflict);
    EXPECT_EQ(dir.Read("users.dat"), "records");
    EXPECT_EQ(DosClose(held), 0);
    // The same open that was refused before now succeeds, so closing the handle gives up the hold.
    EXPECT_EQ(OpenInChild("USERS.DAT", DosOpenMode::ReadWrite), 0);
}

TEST(DosErrors, HostErrorsMapOntoTheProgramsNumbers) {
    EXPECT_EQ(DosErrorFromErrno(ENOENT), DosErrFileNotFound);
    EXPECT_EQ(DosErrorFromErrno(EMFILE), DosErrTooManyHandles);
    EXPECT_EQ(DosErrorFromErrno(ENOSPC), DosErrDiskFull);
    EXPECT_EQ(DosErrorFromErrno(EROFS), DosErrWriteProtect);
    EXPECT_EQ(DosErrorFromErrno(EXDEV), DosErrRenameAcrossDisks);
    // A host error without a number of its own falls back to the undefined one.
    EXPECT_EQ(DosErrorFromErrno(E2BIG), DosErrUndefined);
}

} // namespace

namespace {

// Names found through the index must follow changes made right after it was
// read, however coarse the host's directory stamps are.
TEST(DosPaths, LookupsSeeFilesMadeJustAfterTheDirectoryWasRead) {
    ScratchDir dir;
    dir.Write("d/first.txt", "1");
    std::string host;
    ASSERT_EQ(DosHostPath("D\\FIRST.TXT", false, host), 0); // reads the directory
    dir.Write("d/second.txt", "2");
    // The file may have been added within the same tick of the directory's time stamp, so an
    // unchanged stamp alone cannot prove that the names read earlier still hold.
    ASSERT_EQ(DosHostPath("D\\SECOND.TXT", false, host), 0);
    EXPECT_EQ(host, dir.Host("d/second.txt"));
    // Only the case changes, so the DOS name stays the same while the host path for it must be the
    // new spelling.
    std::filesystem::rename(dir.Host("d/second.txt"), dir.Host("d/Second.Txt"));
    ASSERT_EQ(DosHostPath("D\\SECOND.TXT", false, host), 0);
    EXPECT_EQ(host, dir.Host("d/Second.Txt"));
    EXPECT_EQ(Names("D\\*.TXT"), (std::vector<std::string>{"FIRST.TXT", "SECOND.TXT"}));
}

} // namespace

namespace {

// An empty string means the lookup failed, which lets the tests compare a removed name with "".
std::string HostOf(const std::string& name) {
    std::string host;
    return DosHostPath(name, false, host) == 0 ? host : std::string();
}

// Creates the file with plain host calls in another process, so nothing in this process's index is
// told of it. A failed ASSERT here leaves only this helper, and the calling test goes on.
void MakeFileInChild(const std::string& path) {
    pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ::_exit(f && std::fclose(f) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The index of a directory follows what this program creates, renames and
// removes there, without answering from what it held before.
TEST(DosPaths, IndexFollowsTheProgramsOwnChanges) {
    ScratchDir dir;
    dir.Write("d/Alpha.txt", "a");
    EXPECT_EQ(HostOf("D\\ALPHA.TXT"), dir.Host("d/Alpha.txt")); // the index is read
    int h = -1;
    ASSERT_EQ(DosCreate("D\\new.dat", h), 0);
    ASSERT_EQ(DosClose(h), 0);
    EXPECT_EQ(HostOf("D\\NEW.DAT"), dir.Host("d/new.dat"));
    ASSERT_EQ(DosRename("D\\NEW.DAT", "D\\moved.dat"), 0);
    EXPECT_EQ(HostOf("D\\NEW.DAT"), "");
    EXPECT_EQ(HostOf("D\\MOVED.DAT"), dir.Host("d/moved.dat"));
    ASSERT_EQ(DosCreateWork("D\\work.$$$", h), 0);
    ASSERT_EQ(DosClose(h), 0);
    // The work file takes over the target's place and its spelling on the disk: the call says
    // Alpha.TXT, but the lookup below finds Alpha.txt.
    ASSERT_EQ(DosReplace("D\\WORK.$$$", "D\\Alpha.TXT"), 0);
    EXPECT_EQ(HostOf("D\\WORK.$$$"), "");
    EXPECT_EQ(HostOf("D\\alpha.txt"), dir.Host("d/Alpha.txt"));
    // A link is a second name for the same file, so deleting the first name must remove just that
    // one from the index and leave TWIN.DAT to be found.
    ASSERT_EQ(DosLink("D\\MOVED.DAT", "D\\twin.dat"), 0);
    ASSERT_EQ(DosDelete("D\\Moved.Dat"), 0);
    EXPECT_EQ(HostOf("D\\MOVED.DAT"), "");
    EXPECT_EQ(HostOf("D\\TWIN.DAT"), dir.Host("d/twin.dat"));
    EXPECT_EQ(Names("D\\*.*"), (std::vector<std::string>{"ALPHA.TXT", "TWIN.DAT"}));
}

// Of names differing only in case the exact one is taken first, then the
// one in capitals; removing that one leaves the other to be found.
TEST(DosPaths, ExactNamePreferredAmongCases) {
    ScratchDir dir;
    // The two files can exist side by side only where the host's file system tells cases apart;
    // elsewhere the second write would land in the first file.
    dir.Write("d/readme.txt", "lower");
    dir.Write("d/README.TXT", "upper");
    dir.Write("d/other.txt", "o");
    EXPECT_EQ(HostOf("D\\OTHER.TXT"), dir.Host("d/other.txt")); // the index is read
    EXPECT_EQ(HostOf("D\\readme.txt"), dir.Host("d/readme.txt"));
    // This spelling matches neither file exactly, so the one in capitals is chosen.
    EXPECT_EQ(HostOf("D\\ReadMe.Txt"), dir.Host("d/README.TXT"));
    ASSERT_EQ(DosDelete("D\\README.TXT"), 0);
    EXPECT_EQ(HostOf("D\\ReadMe.Txt"), dir.Host("d/readme.txt"));
}

// Another program's new file is found right after this program changed
// the directory: by its exact name at once, and by a search.
TEST(DosPaths, AFileAnotherProcessMadeAfterTheIndexIsFound) {
    ScratchDir dir;
    dir.Write("d/first.txt", "1");
    EXPECT_EQ(HostOf("D\\FIRST.TXT"), dir.Host("d/first.txt")); // the index is read
    int h = -1;
    ASSERT_EQ(DosCreate("D\\mine.dat", h), 0);
    ASSERT_EQ(DosClose(h), 0);
    MakeFileInChild(dir.Host("d/THEIRS.DAT"));
    // The name asked for is spelled just as on the disk, so the host can confirm it directly even
    // if the index does not hold it.
    EXPECT_EQ(HostOf("D\\THEIRS.DAT"), dir.Host("d/THEIRS.DAT"));
    MakeFileInChild(dir.Host("d/Later.Dat"));
    // Later.Dat has mixed case and is asked for by a pattern, so the search has to read the
    // directory again and not rely on the names it held.
    EXPECT_EQ(Names("D\\*.DAT"), (std::vector<std::string>{"LATER.DAT", "MINE.DAT", "THEIRS.DAT"}));
}

} // namespace
