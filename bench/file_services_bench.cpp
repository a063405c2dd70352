// The file services and record utilities on large boards, each job a
// fresh process (this program again, with --job) beside a yardstick doing
// the same work in the same run:
//   readline_listing  every line of a 1,000,000-line listing of the    / cat LISTING > /dev/null
//                     board's mix through ReadLineView, as the format
//                     check, reconcile and the downloadable listing
//                     read their listing file (goal 2x)
//   countlines        CountLines of the same listing                    / wc -l < LISTING
//   lookup_any_case   20,000 files of a download directory looked up    / ls -l of the directory
//                     by their upper-case DOS names, the host names
//                     in lower case (a linear scan, never quadratic)
//   lookup_missing    2,000 names that are not there, in a directory    / ls -f of the directory
//                     of 20,000 files just filled
//   read_directory    ReadDirectory of those 20,000 files               / ls -l of the directory
//   sort_records_<k>  1,000,000 records of 84 bytes sorted by a 12-     / LC_ALL=C sort -s by the
//                     byte key, k = random, sorted, reversed, equal;      same key (one thread),
//                     read from a file and written to another             file to file
// One BENCH line each (scripts/bench.sh tables them); each figure is the
// median of BENCH_RUNS fresh runs of each (5 unless set), the two taken in
// turn. Run from a scratch directory on the disk (files of up to 84 MB
// are made there and removed); BENCH_ONLY=<task prefix> runs some.
#include "console/file_services.h"
#include "console/line_reading.h"
#include "console/text_utils.h"
#include "fms/fms_line.h"
#include "platform/dos_fs.h"

#include "bench_listing.h"
#include "bench_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int D = 44;
constexpr int ListingLines = 1000000;
constexpr int DirFiles = 20000, MissingNames = 2000;
constexpr long long SortCount = 1000000;
constexpr int RecordSize = 84, KeySize = 12;
const char* const Listing = "READ.FMS";

int Runs() {
    const char* text = std::getenv("BENCH_RUNS");
    return std::max(1, text ? std::atoi(text) : 5);
}

// ---- The jobs, each in a process of its own ----

int ReadLineJob() {
    const int h = OpenFile(Listing);
    if (h <= 0) return 2;
    std::string spill;
    std::string_view line;
    long long lines = 0;
    while (ReadLineView(h, FmsTextWidth, line, spill))
        ++lines;
    const bool atEnd = LastError() == DosErrInputPastEnd;
    CloseFile(h);
    return atEnd && lines == ListingLines ? 0 : 3;
}

int CountLinesJob() {
    return CountLines(Listing, 65536) == ListingLines ? 0 : 3;
}

int LookupJob() {
    for (int i = 0; i < DirFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "FILES\\F%06d.ZIP", i);
        if (FileSize(name) != 1) return 3;
    }
    return 0;
}

int MissingJob() {
    for (int i = 0; i < MissingNames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "FRESH\\G%06d.ZIP", i);
        if (FileSize(name) != -1) return 3;
    }
    return 0;
}

int ReadDirectoryJob() {
    uint32_t total = 0;
    return ReadDirectory("FILES\\*.*", total).size() == DirFiles ? 0 : 3;
}

// The records of the file, sorted by their first 12 bytes, to SORTED.DAT.
int SortJob(const std::string& file) {
    std::vector<char> records(static_cast<std::size_t>(SortCount) * RecordSize);
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return 2;
    const bool read = std::fread(records.data(), 1, records.size(), in) == records.size();
    std::fclose(in);
    if (!read) return 3;
    SortRecords(records.data(), SortCount, 0, RecordSize, 0, KeySize);
    FILE* out = std::fopen("SORTED.DAT", "wb");
    if (!out) return 2;
    const bool written = std::fwrite(records.data(), 1, records.size(), out) == records.size();
    return std::fclose(out) == 0 && written ? 0 : 3;
}

int RunJobNamed(const std::string& job, const std::string& arg) {
    if (job == "readline") return ReadLineJob();
    if (job == "countlines") return CountLinesJob();
    if (job == "lookup") return LookupJob();
    if (job == "missing") return MissingJob();
    if (job == "readdir") return ReadDirectoryJob();
    if (job == "sort") return SortJob(arg);
    return 2;
}

// ---- The files ----

void MakeEmpty(const std::string& path, const char* bytes) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return;
    if (::write(fd, bytes, std::strlen(bytes)) < 0) std::perror(path.c_str());
    ::close(fd);
}

void MakeDirectory(const std::string& dir, int files, char first) {
    std::filesystem::create_directory(dir);
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/%c%06d.zip", first, i);
        MakeEmpty(dir + name, "z");
    }
}

// Records as text lines (12-digit key, filler, CR LF), so that GNU sort
// sorts the same bytes: random, sorted, reversed or all equal keys.
void MakeRecords(const std::string& file, int shape) {
    std::mt19937 rng(1);
    std::ofstream out(file, std::ios::binary);
    std::string block;
    const std::string filler(RecordSize - KeySize - 2, 'x');
    for (long long i = 0; i < SortCount; ++i) {
        const long long v = shape == 0 ? rng() : shape == 1 ? i : shape == 2 ? SortCount - i : 7;
        char key[16];
        std::snprintf(key, sizeof key, "%012lld", v);
        block.append(key, KeySize);
        block += filler;
        block += "\r\n";
        if (block.size() >= (1u << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block;
}

// ---- The measurements ----

JobResult Self(const std::string& job, const std::string& arg = "") {
    return RunJob({SelfPath(), "--job", job, arg});
}

void Row(const char* task, long long size, const std::string& job, const std::string& yard,
         const char* yardName, double goal = 0, const std::string& arg = "") {
    Self(job, arg); // the files and this program in the page cache
    RunShellJob(yard);
    JobResult tool, y;
    MeasureMedians([&] { return Self(job, arg); }, [&] { return RunShellJob(yard); }, Runs(), tool,
                   y);
    if (goal > 0)
        PrintBenchGoal(task, size, tool, yardName, y, goal);
    else
        PrintBench(task, size, tool, yardName, y);
}

bool Wanted(const char* task) {
    const char* only = std::getenv("BENCH_ONLY");
    return !only || std::strncmp(task, only, std::strlen(only)) == 0;
}

void ListingRows() {
    if (!Wanted("readline") && !Wanted("countlines")) return;
    MakeBenchListing(Listing, ListingLines, D);
    const std::string file = std::string(Listing);
    if (Wanted("readline"))
        Row("readline_listing", ListingLines, "readline", "cat " + file + " > /dev/null", "cat",
            2.0);
    if (Wanted("countlines"))
        Row("countlines", ListingLines, "countlines", "wc -l < " + file + " > /dev/null", "wc_l");
    std::filesystem::remove(Listing);
}

void DirectoryRows() {
    if (!Wanted("lookup") && !Wanted("read_directory")) return;
    MakeDirectory("files", DirFiles, 'f');
    if (Wanted("lookup_any_case"))
        Row("lookup_any_case", DirFiles, "lookup", "ls -l files > /dev/null", "ls_l");
    if (Wanted("read_directory"))
        Row("read_directory", DirFiles, "readdir", "ls -l files > /dev/null", "ls_l");
    if (Wanted("lookup_missing")) {
        // A directory just filled: each measurement fills it anew first.
        auto fresh = [] {
            std::filesystem::remove_all("fresh");
            MakeDirectory("fresh", DirFiles, 'f');
        };
        fresh();
        JobResult tool, y;
        MeasureMedians(
            [&] {
                fresh();
                return Self("missing");
            },
            [&] {
                fresh();
                return RunShellJob("ls -f fresh > /dev/null");
            },
            Runs(), tool, y);
        PrintBench("lookup_missing", MissingNames, tool, "ls_f", y);
        std::filesystem::remove_all("fresh");
    }
    std::filesystem::remove_all("files");
}

void SortRows() {
    static const char* const shapes[] = {"random", "sorted", "reversed", "equal"};
    for (int shape = 0; shape < 4; ++shape) {
        const std::string task = std::string("sort_records_") + shapes[shape];
        if (!Wanted(task.c_str())) continue;
        MakeRecords("RECORDS.DAT", shape);
        Row(task.c_str(), SortCount, "sort",
            "LC_ALL=C sort -s --parallel=1 -k1.1,1.12 RECORDS.DAT > SORTED.TXT", "gnu_sort", 0,
            "RECORDS.DAT");
        for (const char* f : {"RECORDS.DAT", "SORTED.DAT", "SORTED.TXT"})
            std::filesystem::remove(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--job") == 0)
        return RunJobNamed(argv[2], argc >= 4 ? argv[3] : "");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ListingRows();
    DirectoryRows();
    SortRows();
    return 0;
}
