/*
 * Exercises DOS-style file handling against real files: name rules, line reading and counting,
 * directory records, time stamps, record access, sharing and the current directory. Many tests
 * write through ScratchDir under lower-case host names and then use upper-case DOS names, so the
 * name mapping is tested along the way. Failures arrive as a last-error number that a later call
 * replaces, so each check has to follow its call directly. Sharing is tested from forked child
 * processes, and the final test feeds odd and random names to the same operations while watching
 * that one file survives.
 */
#include "console/file_services.h"

#include "console/app_state.h"
#include "console/screen.h"
#include "support/scenario.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Dots are limited per path part: "SUB\A.B\C.D" passes with one in each part, while "A.B.C" has
// two in one part and fails. A drive is one letter before the colon, so "AB:C" and "1:X" fail, and
// something must follow it. Length is accepted up to 64 characters.
TEST(ValidFileName, TheSixRules) {
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"C:\\DIR\\FILE.TXT", true},
        {"C:FILE", true},
        {"FILE", true},
        {"DIR01.FMS", true},
        {"..\\X", false},
        {"SUB\\A.B\\C.D", true},
        {"A B", false},
        {"A:", false},
        {"C:\\DIR\\", false},
        {".PROFILE", false},
        {"FILE..TXT", false},
        {"A.B.C", false},
        {"AB:C", false},
        {"1:X", false},
        {"C:\\\\X", false},
        {"C:.X", false},
        {"C:\\.X", false},
        {std::string(64, 'A'), true},
        {std::string(65, 'A'), false},
        {"", false},
        {"A\tB", false},
        {std::string("A\0B", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidFileName(c.name), c.valid) << c.name;
    // Each mark stands between two good letters, so nothing but the mark can make the name fail.
    for (char bad : std::string("\"/[]*?|<>+=;,"))
        EXPECT_FALSE(ValidFileName(std::string("A") + bad + "B")) << bad;
}

TEST(ErrorText, NumbersAndTheirTexts) {
    EXPECT_EQ(ErrorText(53), "File not found");
    EXPECT_EQ(ErrorText(86), "Sharing conflict");
    EXPECT_EQ(ErrorText(100), "Insufficient number of elements");
    // 5, 200 and -1 have no text of their own and share one answer, so any number can be passed
    // without checking it first.
    EXPECT_EQ(ErrorText(5), "Undefined error");
    EXPECT_EQ(ErrorText(200), "Undefined error");
    EXPECT_EQ(ErrorText(-1), "Undefined error");
}

TEST(ReadLine, LongLinesComeInPiecesAndTheLastLineWhole) {
    ScratchDir dir;
    // 18 bytes over the width of 82: the first read gives 82 bytes with error 83, the next gives
    // the remaining 18 with error 0.
    const std::string longLine(100, 'x');
    const std::string exact(82, 'e');
    dir.Write("t.txt", longLine + "\r\n" + exact + "\r\nlone\rCR\r\n\r\nlast");
    int h = OpenFile("T.TXT");
    ASSERT_GT(h, 0);
    struct Step {
        std::string text;
        int err;
    } steps[] = {
        {std::string(82, 'x'), 83},
        {std::string(18, 'x'), 0},
        {exact, 0}, // exactly the buffer's width is not too long
        {"lone", 0},
        {"CR", 0}, // a CR without LF keeps the byte after it
        {"", 0},
        {"last", 0},
        {"", 62},
        {"", 62},
    };
    // A blank line and the end of the file both give an empty string; only error 62 tells them
    // apart, and it repeats on further reads.
    for (const Step& s : steps) {
        EXPECT_EQ(ReadLine(h, 82), s.text);
        EXPECT_EQ(LastError(), s.err) << s.text;
    }
    CloseFile(h);
}

TEST(ReadLine, CtrlZAndBinaryData) {
    ScratchDir dir;
    // The length 11 is passed because the data contains a NUL. The literal is split before C
    // because \x1AC would be read as a single escape.
    dir.Write("z.txt", std::string("AB\r\n\0\xFF\x1A" "C\r\n\x1A", 11));
    int h = OpenFile("Z.TXT");
    EXPECT_EQ(ReadLine(h, 82), "AB");
    EXPECT_EQ(ReadLine(h, 82), std::string("\0\xFF\x1A" "C", 4)); // only an ending Ctrl-Z goes
    EXPECT_EQ(ReadLine(h, 82), "");
    EXPECT_EQ(LastError(), 62);
    // A width of 0 is an error and not an empty line, since such a read could never move forward.
    EXPECT_EQ(ReadLine(h, 0), "");
    EXPECT_TRUE(ErrorOccurred());
    SeekFile(h, 0);
    EXPECT_EQ(ReadLine(h, 2147483647), "AB"); // no buffer of that size is made
    // Two line ends plus the closing Ctrl-Z, counted as an unended line, make 3, one more than
    // ReadLine delivers.
    EXPECT_EQ(CountLines("Z.TXT", 2147483647), 3);
    CloseFile(h);
    // Zero, a negative number and a handle that was not opened all give error 52.
    for (int bad : {0, -1, 12345}) {
        EXPECT_EQ(ReadLine(bad, 82), "");
        EXPECT_EQ(LastError(), 52);
    }
}

std::vector<std::string> BlankLinesThen(int blanks, const std::string& last) {
    // The vector starts with that many empty strings, so 5000 blanks and "A" make 5001 expected
    // lines.
    std::vector<std::string> lines(static_cast<std::size_t>(blanks));
    lines.push_back(last);
    return lines;
}

// A line ends at CR LF, at a LF alone or at a CR alone; line feeds left
// after the last line end are no line. Pieces of any size read the same
// lines, the reading ends at the end of the file, and CountLines counts
// what the reader gives (the loaders size their stores by it).
TEST(ReadLine, EveryLineEndAndLineFeedsAtTheEnd) {
    ScratchDir dir;
    // A line feed is a blank line only if something follows it. In "A\n\r\nB\n\n\n" the first LF
    // ends A, the CR LF ends a blank line, the next LF ends B, and the last two give nothing.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"AB\r\n\n", {"AB"}},
        {"\n\n", {}},
        {"AB\r\n\n\n\x1A", {"AB"}},
        {"AB\r\n\nCD", {"AB", "", "CD"}},
        {"AAA\r\n BBB\n CCC\r\n DDD", {"AAA", " BBB", " CCC", " DDD"}},
        {"A\rB\nC\r\nD\n", {"A", "B", "C", "D"}},
        {"A\n\r\nB\n\n\n", {"A", "", "B"}},
        {"\n\nA", {"", "", "A"}},
        {std::string(5000, '\n') + "A\n", BlankLinesThen(5000, "A")},
        {"A\n" + std::string(5000, '\n') + "\x1A", {"A"}},
    };
    for (const Case& c : cases) {
        dir.Write("f.txt", c.bytes);
        for (int width : {82, 70000}) { // the piece read ahead, and a read of the whole rest
            int h = OpenFile("F.TXT");
            std::vector<std::string> got;
            // The loop tests the error and not the text, because a blank line is also an empty
            // string and would stop it too early.
            for (std::string line = ReadLine(h, width); LastError() != 62; line = ReadLine(h, width))
                got.push_back(line);
            // The position must be the full file length, although trailing line feeds and the
            // Ctrl-Z produced no line of their own.
            EXPECT_EQ(FilePosition(h), static_cast<long long>(c.bytes.size()));
            CloseFile(h);
            EXPECT_EQ(got, c.lines) << c.bytes.size() << " bytes, width " << width;
        }
        // A Ctrl-Z ending the file counts as a line's byte, so the count is then a bound.
        const long long count = CountLines("F.TXT", 256);
        // Where a Ctrl-Z ends the file the count may be too high but not too low, or a store sized
        // by it would overflow. back() needs at least one byte, so an empty file cannot go into
        // this table.
        if (c.bytes.back() == '\x1A') EXPECT_GE(count, static_cast<long long>(c.lines.size()));
        else EXPECT_EQ(count, static_cast<long long>(c.lines.size())) << c.bytes.size();
    }
}

TEST(CountLines, CarriageReturnsPlusAnUnendedLine) {
    ScratchDir dir;
    // With 256-byte pieces, 255 letters put the line end in the last byte of the first piece and
    // the line feeds in the next, so state has to carry over. In the case with "b", the letters
    // make 1 line, the 300 line feeds 300 and the "b" 1, giving 302.
    struct Case {
        std::string bytes;
        long long lines;
    } cases[] = {
        {"", 0},
        {"AB", 1},
        {"AB\r\nCD", 2},
        {"AB\r\n\n", 1},
        {"\n\n", 0},
        {"A\rB\rC\r", 3},
        {"AAA\r\n BBB\n CCC\r\n DDD", 4},
        {"A\nB\n\n", 2},
        {std::string(255, 'a') + "\r" + std::string(300, '\n'), 1}, // a LF run across pieces
        {std::string(255, 'a') + "\n" + std::string(300, '\n') + "b", 302},
        {std::string(1000, 'a') + "\r\n" + std::string(1000, 'b'), 2}, // across buffer pieces
    };
    for (const Case& c : cases) {
        dir.Write("c.txt", c.bytes);
        EXPECT_EQ(CountLines("C.TXT", 256), c.lines) << c.bytes.size();
        EXPECT_FALSE(ErrorOccurred());
    }
    // 255 is refused with error 83 although 256 worked above.
    EXPECT_EQ(CountLines("C.TXT", 255), -1);
    EXPECT_EQ(LastError(), 83);
    // Failures return -1, which keeps them apart from the 0 of an empty file. The error then
    // separates a missing file (53) from a directory (75).
    EXPECT_EQ(CountLines("NONE.TXT", 4096), -1);
    EXPECT_EQ(LastError(), 53);
    dir.MakeDir("sub");
    EXPECT_EQ(CountLines("SUB", 4096), -1);
    EXPECT_EQ(LastError(), 75);
}

// The length is explicit because record fields are fixed in width and packed together. The offsets
// used below are name and extension at 0, date at 15, time at 23 and the attribute byte at 29.
std::string Field(const DirRecord& r, int at, int len) { return std::string(r.data() + at, len); }

TEST(ReadDirectory, RecordsWithDosDatesAndTimes) {
    ScratchDir dir;
    // Input uses several separators and a 24-hour clock; the record holds padded fields on a
    // 12-hour clock. So "14:30" becomes " 2:30p", and "0:10" becomes "12:10a" because midnight is
    // hour 12.
    struct Case {
        const char* name;
        const char* time;
        const char* date;
        const char* wantDate;
        const char* wantTime;
    } cases[] = {
        {"a.zip", "09:05", "01-03-1993", " 1-03-93", " 9:05a"},
        {"b.zip", "14:30", "12-25-1994", "12-25-94", " 2:30p"},
        {"c.zip", "0:10", "5.1.91", " 5-01-91", "12:10a"},
        {"d.zip", "12:00", "2/29/2004", " 2-29-04", "12:00p"},
    };
    for (const Case& c : cases) {
        dir.Write(std::string("files/") + c.name, std::string(300, 'z'));
        SetFileStamp(std::string("C:\\FILES\\") + c.name, c.time, c.date);
        ASSERT_FALSE(ErrorOccurred()) << c.name << " " << LastError();
    }
    dir.Write("files/readme", "12345");
    ::chmod(dir.Host("files/readme").c_str(), 0444);
    // Starts at 7 so that the expected 1205 shows the total is set and not added to.
    uint32_t total = 7;
    std::vector<DirRecord> recs = ReadDirectory("C:\\FILES\\*.*", total);
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(total, 4u * 300 + 5);
    for (std::size_t i = 0; i < 4; ++i) {
        // The name fills 8 cells and the extension 3, without a dot: "a.zip" is A, seven blanks,
        // then ZIP. The records are expected in name order.
        EXPECT_EQ(Field(recs[i], 0, 11), std::string(1, 'A' + static_cast<char>(i)) + "       ZIP");
        EXPECT_EQ(DirRecordSize(recs[i]), 300u);
        EXPECT_EQ(Field(recs[i], 15, 8), cases[i].wantDate);
        EXPECT_EQ(Field(recs[i], 23, 6), cases[i].wantTime);
        EXPECT_EQ(static_cast<uint8_t>(recs[i][29]), 0x20);
    }
    EXPECT_EQ(Field(recs[4], 0, 11), "README     ");
    EXPECT_EQ(DirRecordName(recs[4]), "README");
    EXPECT_EQ(DirRecordName(recs[0]), "A.ZIP");
    // 0x20 is the DOS archive bit; 0x01 is the read-only bit, set here because the host file has
    // mode 0444.
    EXPECT_EQ(static_cast<uint8_t>(recs[4][29]), 0x21);

    EXPECT_TRUE(ReadDirectory("C:\\FILES\\*.TXT", total).empty());
    EXPECT_FALSE(ErrorOccurred());
    // An empty result has two meanings: no match leaves no error, a missing directory sets 76.
    EXPECT_TRUE(ReadDirectory("C:\\NODIR\\*.*", total).empty());
    EXPECT_EQ(LastError(), 76);
}

// Asks the host directly, so the stamp is checked without going through the services under test. A
// file that cannot be read gives 0.
time_t StampOf(const ScratchDir& dir, const char* rel) {
    struct stat st;
    return ::stat(dir.Host(rel).c_str(), &st) == 0 ? st.st_mtime : 0;
}

TEST(SetFileStamp, TimeAndDateRules) {
    ScratchDir dir;
    dir.Write("f.zip", "z");
    SetFileStamp("F.ZIP", "14:30", "02-29-92");
    EXPECT_FALSE(ErrorOccurred());
    const time_t leap = StampOf(dir, "f.zip");
    tm t{};
    localtime_r(&leap, &t);
    // tm_year counts from 1900 and tm_mon from 0, so 92 and 1 mean February 1992, a leap year.
    EXPECT_EQ(t.tm_year, 92);
    EXPECT_EQ(t.tm_mon, 1);
    EXPECT_EQ(t.tm_mday, 29);
    EXPECT_EQ(t.tm_hour, 14);
    EXPECT_EQ(t.tm_min, 30);

    // An empty half means "leave as it is", so in those cases the other half alone causes the
    // error. February 29 is refused for 1993, which is no leap year, and the years 1979 and 2100
    // are both refused.
    struct Bad {
        const char* time;
        const char* date;
        int err;
    } bad[] = {
        {"14:30", "02-29-93", 81}, {"24:00", "01-01-92", 80}, {"12:60", "", 80},
        {"1:2:3:4", "", 80},       {"12:", "", 80},           {"ab", "", 80},
        {"", "13-01-92", 81},      {"", "04-31-92", 81},      {"", "01-01-1979", 81},
        {"", "01-01-2100", 81},    {"", "01-01-992", 81},     {"", "01-01", 81},
        {"", "1-1-1-1", 81},       {"", "00-10-92", 81},
    };
    for (const Bad& b : bad) {
        SetFileStamp("F.ZIP", b.time, b.date);
        EXPECT_EQ(LastError(), b.err) << b.time << " " << b.date;
        EXPECT_EQ(ErrorText(LastError()), b.err == 80 ? "Invalid time data" : "Invalid date data");
    }
    // Both halves must be checked before either is applied: "24:00" came with a good date, which
    // would otherwise have moved the file to January 1992.
    EXPECT_EQ(StampOf(dir, "f.zip"), leap) << "a refused stamp leaves the file as it was";

    SetFileStamp("F.ZIP", "9.5.7", ""); // the date half stays; seconds to the even second below
    time_t changed = StampOf(dir, "f.zip");
    localtime_r(&changed, &t);
    EXPECT_EQ(t.tm_mday, 29);
    EXPECT_EQ(t.tm_hour, 9);
    EXPECT_EQ(t.tm_min, 5);
    EXPECT_EQ(t.tm_sec, 6);

    SetFileStamp("F.ZIP", "", "05-01-03"); // two-digit years before 80 are 2000-2079
    changed = StampOf(dir, "f.zip");
    localtime_r(&changed, &t);
    EXPECT_EQ(t.tm_year, 103);
    // Still the hour set by "9.5.7" above, since the empty time half left it alone; the order of
    // these steps matters.
    EXPECT_EQ(t.tm_hour, 9);

    // An asterisk takes the current time or date. The five seconds allow for the rounding to even
    // seconds and a slow run.
    SetFileStamp("F.ZIP", "*", "*");
    EXPECT_LE(std::labs(static_cast<long>(StampOf(dir, "f.zip") - time(nullptr))), 5);

    // An empty name and one of 65 characters are refused as names with 64, while a good name
    // without a file gives 53.
    SetFileStamp("", "12:00", "01-01-92");
    EXPECT_EQ(LastError(), 64);
    SetFileStamp(std::string(65, 'A'), "12:00", "01-01-92");
    EXPECT_EQ(LastError(), 64);
    SetFileStamp("NONE.ZIP", "12:00", "01-01-92");
    EXPECT_EQ(LastError(), 53);
}

TEST(Records, PositionsLengthsAndShortTransfers) {
    ScratchDir dir;
    std::string bytes;
    // 35 different bytes: three full records of ten and half of a fourth.
    for (int i = 0; i < 35; ++i) bytes.push_back(static_cast<char>('0' + i));
    dir.Write("r.dat", bytes);
    int h = OpenFile("R.DAT");
    ASSERT_GT(h, 0);
    char buf[10];
    // Records count from 1, so record 3 of length 10 starts at (3 - 1) * 10 = 20.
    ReadRecord(h, buf, 10, 3);
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_EQ(std::string(buf, 10), bytes.substr(20, 10));
    // Record 4 has just bytes 30 to 34 in the file. Those five are still delivered, and error 62
    // marks the transfer as short.
    ReadRecord(h, buf, 10, 4);
    EXPECT_EQ(LastError(), 62);
    EXPECT_EQ(std::string(buf, 5), bytes.substr(30, 5));
    ReadRecord(h, buf, 0, 1);
    EXPECT_EQ(LastError(), 83);
    ReadRecord(h, buf, 10, 0);
    EXPECT_TRUE(ErrorOccurred());

    // Record 5 covers bytes 40 to 49, so the file goes from 35 to 50 bytes.
    WriteRecord(h, "ABCDEFGHIJ", 10, 5); // past the end: the file grows
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_EQ(FileLength(h), 50);
    SeekFile(h, 3);
    // Asking for the length must leave the position at 3, or the block read below would start in
    // the wrong place.
    EXPECT_EQ(FileLength(h), 50);
    EXPECT_EQ(FilePosition(h), 3);
    ReadBlock(h, buf, 4);
    EXPECT_EQ(std::string(buf, 4), "3456");
    SeekFile(h, 48);
    ReadBlock(h, buf, 4);
    EXPECT_EQ(LastError(), 62);
    SeekFile(h, 50);
    // Text is written as given at the current position, so any line end has to be part of it.
    WriteText(h, "\r\nend");
    EXPECT_FALSE(ErrorOccurred());
    CloseFile(h);
    EXPECT_EQ(dir.Read("r.dat").substr(40), "ABCDEFGHIJ\r\nend");

    for (int bad : {0, -1}) {
        SeekFile(bad, 0);
        EXPECT_EQ(LastError(), 52);
        WriteText(bad, "x");
        EXPECT_EQ(LastError(), 52);
        WriteRecord(bad, "x", 1, 1);
        EXPECT_EQ(LastError(), 52);
        EXPECT_EQ(FileLength(bad), -1);
        CloseFile(bad);
        EXPECT_EQ(LastError(), 52);
    }
}

TEST(WholeFiles, CreateDeleteRenameSizeAndReadAll) {
    ScratchDir dir;
    CreateFile("NEW.TXT");
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_TRUE(dir.Exists("NEW.TXT"));
    EXPECT_EQ(FileSize("NEW.TXT"), 0);
    dir.Write("NEW.TXT", "0123456789");
    EXPECT_EQ(FileSize("new.txt"), 10);
    // A wildcard gives the size of the matching file.
    EXPECT_EQ(FileSize("*.TXT"), 10);
    EXPECT_EQ(FileSize("NONE.TXT"), -1);
    EXPECT_EQ(LastError(), 53);

    char area[16];
    std::memset(area, '.', sizeof area);
    // Asks for 4 * 2 = 8 bytes; the dot at index 8 shows that nothing was stored beyond them.
    ReadWholeFile("NEW.TXT", area, 4, 2);
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_EQ(std::string(area, 9), "01234567.");
    // Asks for 16 bytes where the file has 10: those ten arrive, the rest of the area keeps its
    // dots, and error 62 reports the shortage.
    ReadWholeFile("NEW.TXT", area, 4, 4);
    EXPECT_EQ(LastError(), 62);
    EXPECT_EQ(std::string(area, 11), "0123456789.");

    RenameFile("NEW.TXT", "OLD.TXT");
    EXPECT_FALSE(ErrorOccurred());
    dir.Write("other.txt", "o");
    // Renaming onto an existing file is refused with 58 and leaves the target alone; ReplaceFile
    // is the call that overwrites it.
    RenameFile("OLD.TXT", "OTHER.TXT");
    EXPECT_EQ(LastError(), 58);
    EXPECT_EQ(dir.Read("other.txt"), "o");
    ReplaceFile("OLD.TXT", "OTHER.TXT");
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_EQ(dir.Read("other.txt"), "0123456789");
    DeleteFile("OTHER.TXT");
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_FALSE(dir.Exists("other.txt"));
    DeleteFile("OTHER.TXT");
    EXPECT_EQ(LastError(), 53);

    dir.Write("ro.txt", "keep");
    ::chmod(dir.Host("ro.txt").c_str(), 0444);
    CreateFile("RO.TXT");
    EXPECT_EQ(LastError(), 87);
    // A refused create must not have emptied the file first.
    EXPECT_EQ(dir.Read("ro.txt"), "keep");
}

TEST(Existence, FilesOnlyAndWildcards) {
    ScratchDir dir;
    dir.Write("tarn-mgr.cfg", "cfg");
    dir.Write("a-long-name.text", "x");
    dir.Write("readme.txt", "x");
    dir.MakeDir("board");
    EXPECT_TRUE(FileExists("*.CFG"));
    EXPECT_TRUE(FileExists("TARN-MGR.CFG"));
    EXPECT_FALSE(FileExists("BOARD"));
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_FALSE(FileExists("*.ZIP"));
    EXPECT_FALSE(ErrorOccurred()) << "nothing matching is not an error";
    EXPECT_FALSE(FileExists("C:\\NODIR\\*.*"));
    EXPECT_EQ(LastError(), 76);
    // Just TARN-MGR.CFG and README.TXT count: BOARD is a directory, and a-long-name.text does not
    // fit the 8.3 form.
    EXPECT_EQ(CountMatches("*.*"), 2);
    EXPECT_EQ(ListFiles("*.T*"), std::vector<std::string>{"README.TXT  "});
    // Given by its exact name the long file is found after all, with its entry cut to the 12
    // characters that each entry holds.
    EXPECT_EQ(ListFiles("a-long-name.text"), std::vector<std::string>{"A-LONG-NAME."});
    char block[3 * 12 + 1] = {};
    std::memset(block, '#', 3 * 12);
    // The limit of 1 stops the listing after one 12-byte entry, although two files match; the # in
    // byte 13 shows the next slot is untouched.
    EXPECT_EQ(ListFiles("*.*", block, 1), 1);
    EXPECT_EQ(std::string(block, 13), "README.TXT  #");
}

TEST(Directories, CurrentDriveDirectoryAndChange) {
    ScratchDir dir;
    dir.MakeDir("board/sub");
    EXPECT_EQ(CurrentDrive(), 'C');
    EXPECT_EQ(CurrentDir('C'), "\\");
    ChangeDir("BOARD\\SUB");
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_EQ(CurrentDir('C'), "\\BOARD\\SUB");
    // Drive 0 means the current drive.
    EXPECT_EQ(CurrentDir(0), "\\BOARD\\SUB");
    ChangeDir("C:\\NOWHERE");
    EXPECT_EQ(LastError(), 76);
    // A failed change leaves the current directory where it was.
    EXPECT_EQ(CurrentDir('C'), "\\BOARD\\SUB");
}

// Runs fn in a child process and returns its exit status.
template <typename F> int InChild(F fn) {
    pid_t pid = ::fork();
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the parent, which would print test output twice.
    if (pid == 0) ::_exit(fn());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status keeps just 8 bits, enough for the error numbers used here; -1 marks a child
    // that did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Sharing, SecondProgramCannotWriteWhileOpenSharedHoldsTheFile) {
    ScratchDir dir;
    dir.Write("users.dat", "data");
    int h = OpenShared("USERS.DAT");
    ASSERT_GT(h, 0);
    // The child returns 86 only if the open failed with the sharing text, and 1 for any other
    // outcome.
    int childErr = InChild([] {
        int other = OpenFile("USERS.DAT");
        return other == -1 && ErrorText(LastError()) == "Sharing conflict" ? 86 : 1;
    });
    EXPECT_EQ(childErr, 86);
    EXPECT_EQ(InChild([] {
                  CountLines("USERS.DAT", 256); // reading stays allowed
                  return LastError();
              }),
              0);
    CloseFile(h);
    // Closing the handle ends the hold, so the same open in a new child now succeeds.
    EXPECT_EQ(InChild([] { return OpenFile("USERS.DAT") > 0 ? 0 : LastError(); }), 0);
}

TEST(OpenConfigured, SharingFollowsTheConfiguration) {
    ScratchDir dir;
    dir.Write("msgs.dat", "m");
    // The setting is global and has to be in place before the open. The file is closed and
    // reopened below so that the changed value takes effect.
    ManagerConfig.FileSharing = true;
    int h = OpenConfigured("MSGS.DAT");
    ASSERT_GT(h, 0);
    EXPECT_EQ(InChild([] { return OpenFile("MSGS.DAT") > 0 ? 0 : LastError(); }), 86);
    CloseFile(h);
    ManagerConfig.FileSharing = false;
    h = OpenConfigured("MSGS.DAT");
    ASSERT_GT(h, 0);
    EXPECT_EQ(InChild([] { return OpenFile("MSGS.DAT") > 0 ? 0 : LastError(); }), 0);
    CloseFile(h);
}

TEST(OpenConfigured, FailureShowsTheBoxWaitsAndReturnsZero) {
    ScratchDir dir;
    Scenario s([] {
        int h = OpenConfigured("C:\\BOARD\\USERS.DAT");
        ScenarioReport(std::to_string(h) + " " + std::to_string(LastError()));
        // Keeps the program running after the report, so the screen can be examined once the box
        // is gone.
        WaitKey();
        return 0;
    });
    EXPECT_TRUE(s.Contains("C:\\BOARD\\USERS.DAT Can Not be Opened"));
    const std::string row = s.Row(11);
    EXPECT_NE(row.find("C:\\BOARD\\USERS.DAT Can Not be Opened"), std::string::npos);
    EXPECT_TRUE(s.Reports().empty()) << "it waits for a key first";
    s.Key(13);
    ASSERT_EQ(s.Reports().size(), 1u);
    // The handle is 0 here, not the -1 that OpenFile gives, and 76 is still the last error after
    // the box closes: C:\BOARD does not exist in the scratch directory.
    EXPECT_EQ(s.Reports()[0], "0 76");
    EXPECT_FALSE(s.Contains("Can Not be Opened")) << "the box is closed again";
}

} // namespace

namespace {

// Names with any characters go through every name-taking operation without
// a crash, each failing with an error number, and the files stay as they were.
TEST(BadInput, OddNamesFailCleanlyAndChangeNothing) {
    ScratchDir dir;
    dir.Write("keep.txt", "keep");
    std::vector<std::string> names = {
        "", "\\", "C:", "C:\\", "::", "\\\\server\\share", "C:\\KEEP.TXT\\X", "*", "?.?",
        std::string("KEEP.TXT\0X", 10), "\x01\x02\xff", "C:\\" + std::string(5000, 'A'),
        std::string(300, 'B') + ".TXT", "..\\..\\..\\..", "Q:\\X", "A B C", "%s%n%x",
    };
    // The fixed seed produces the same names in each run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (int i = 0; i < 200; ++i) {
        // Up to 39 characters, each with any byte value, NUL and path separators included; length
        // 0 can occur too.
        std::string s(rng() % 40, ' ');
        for (char& c : s) c = static_cast<char>(rng() % 256);
        names.push_back(s);
    }
    for (const std::string& n : names) {
        FileExists(n);
        CountMatches(n);
        ListFiles(n);
        uint32_t total = 0;
        ReadDirectory(n, total);
        int h = OpenFile(n);
        if (h > 0) CloseFile(h);
        FileSize(n);
        CountLines(n, 256);
        // With size and count both 0 there is nothing to store, so no area is supplied.
        ReadWholeFile(n, nullptr, 0, 0);
        SetFileStamp(n, "12:00", "01-01-92");
        DeleteFile(n);
        RenameFile(n, "KEEP.TXT");
        RenameFile("KEEP.TXT", n);
        // The error tested is that of the rename just above. If it succeeded, keep.txt now has the
        // odd name and must go back before the check below.
        if (!ErrorOccurred()) RenameFile(n, "keep.txt"); // put it back if the name was usable
        ChangeDir(n);
        // A usable name may have changed the directory, and the relative KEEP.TXT of the next
        // round has to be looked up from the root.
        ChangeDir("\\");
        ASSERT_EQ(dir.Read("keep.txt"), "keep") << '"' << n << '"';
    }
    EXPECT_EQ(dir.Read("keep.txt"), "keep");
}

} // namespace
