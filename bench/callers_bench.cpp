// The callers log viewer on a large board, each job beside a yardstick
// doing the same work in the same run, on a callers log of 1,000,000 calls
// (BENCH_CALLS sets another number): 5,000 callers, dates over 27 years
// with more calls in the evening, a logon with its rate, 0-4 uploads and
// downloads, and the call's boundary and heading lines; about five
// million 64-byte records.
//
//   callers_view_1   the viewer started on the headless console, view 1  / cat of the log into
//                    chosen, every page of the log drawn and presented,    a file
//                    each page prompt answered with Enter as it waits,
//                    to "End Search"
//   callers_pictures the viewer started, G: the log counted and its      / the viewer started,
//                    pictures drawn and presented, then Esc                view 1 to its first
//                                                                          screen, + 500 ms
//   callers_view_N   views 2, 3 and 6: their lines written out           / grep -aF writing its
//                                                                          lines
//   callers_group_N  views 4 and 5 for one caller, written out           / grep -c of the name
//
// Each measurement is a whole job in a fresh process (this program run
// again with --job), reading the log from the page cache; the figure is
// the median of BENCH_RUNS (5) runs. One line each:
//   BENCH task=<task> size=<calls> tarn_ms=<x> yard=<name> yard_ms=<y> ratio=<x/y>
//         peak_mib=<the job's peak resident memory>
//
// Run from a scratch directory on the disk (the log is made there and
// removed).
#include "bench_spawn.h"
#include "board/callers_log.h"
#include "board/callers_viewer.h"
#include "console/app_state.h"
#include "console/file_services.h"
#include "console/keys.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const LogName = "CALLERS";
const char* const GroupCaller = "CALLER NUMBER 42 ";

long long Calls() {
    const char* text = std::getenv("BENCH_CALLS");
    return text ? std::max(1LL, std::atoll(text)) : 1000000;
}

std::string Date(int day) {
    // Days from 01-01-1993: civil date by months of the year.
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 1993;
    for (;;) {
        const int days = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 ? 366 : 365;
        if (day < days) break;
        day -= days;
        ++y;
    }
    int m = 0;
    for (;; ++m) {
        const int len = lengths[m] + (m == 1 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
        if (day < len) break;
        day -= len;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", m + 1, day + 1, y % 100);
    return text;
}

// Records of 62 characters and CR LF, so that a line tool sees records.
void MakeLog(long long calls) {
    std::mt19937 rng(5);
    FILE* out = std::fopen(LogName, "wb");
    if (!out) return;
    std::string block;
    auto add = [&block](std::string text) {
        text.resize(62, ' ');
        block += text;
        block += "\r\n";
    };
    static const char* const rates[] = {"2400", "9600", "14400", "28800", "33600", "1200"};
    const int spanDays = 27 * 365;
    for (long long c = 0; c < calls; ++c) {
        const std::string name = "CALLER NUMBER " + std::to_string(rng() % 5000);
        const int day = static_cast<int>(c * spanDays / calls);
        // Evenings are busiest: the hour is the later of two draws, half the time.
        int hour = static_cast<int>(rng() % 24);
        if (rng() % 2) hour = std::max(hour, static_cast<int>(rng() % 24));
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, static_cast<int>(rng() % 60),
                      static_cast<int>(rng() % 60));
        add(name + " on at " + Date(day) + "  " + time + " " + rates[rng() % 6] + " BAUD,N,8,1");
        const int events = static_cast<int>(rng() % 5);
        for (int e = 0; e < events; ++e)
            add(rng() % 2
                    ? "  FILE" + std::to_string(rng() % 9000) + ".ZIP Downloaded Zmodem"
                    : "  FILE" + std::to_string(rng() % 9000) + ".ZIP >> uploaded 12,400 bytes");
        add("} " + name + " logged off, 12 min used");
        add("  " + name + ": 12 min, security ok");
        if (block.size() > (1 << 20)) {
            std::fwrite(block.data(), 1, block.size(), out);
            block.clear();
        }
    }
    std::fwrite(block.data(), 1, block.size(), out);
    std::fclose(out);
}

// ---- The jobs, each in a fresh process ----

// Whether the screen last presented shows `text` at (row, col).
bool Presented(const std::string& text, int row, int col) {
    const TermCell* grid = headless::PresentedGrid();
    const int cols = headless::PresentedCols();
    if (row > headless::PresentedRows() || col + static_cast<int>(text.size()) - 1 > cols)
        return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (grid[(row - 1) * cols + (col - 1) + static_cast<int>(k)].ch !=
            static_cast<unsigned char>(text[k]))
            return false;
    return true;
}

// The viewer on the headless console, as the program runs it, fed `keys`
// one at a time as it waits; after the last, Enter for every wait. The
// job fails unless `seen` stood at (row, col) at one of the waits (the
// view's end, its first prompt, the pictures).
int ViewerJob(std::vector<std::string> keys, const std::string& seen, int row, int col) {
    if (!OpenConsole(ConsoleKind::Headless)) return 1;
    Attr = ColourAttributes;
    ManagerConfig.CallersFile = LogName;
    std::size_t next = 0;
    bool saw = false;
    headless::SetHandOver([&] {
        saw = saw || Presented(seen, row, col);
        headless::PushKey(next < keys.size() ? keys[next++] : std::string("\r"));
    });
    CallersViewer();
    PresentConsole();
    return saw ? 0 : 3;
}

// The lines written out a block of 1 MiB at a time, as cat writes its
// output.
struct Output {
    Output() : fd(::open("JOB.OUT", O_WRONLY | O_CREAT | O_TRUNC, 0644)) { buffer.reserve(Block); }
    ~Output() {
        Flush();
        if (fd >= 0) ::close(fd);
    }
    void Line(std::string_view text) {
        buffer.append(text);
        buffer.append("\r\n");
        if (buffer.size() >= Block) Flush();
    }
    void Flush() {
        if (fd >= 0 && !buffer.empty() && ::write(fd, buffer.data(), buffer.size()) < 0) ok = false;
        buffer.clear();
    }
    static constexpr std::size_t Block = 1 << 20;
    std::string buffer;
    int fd;
    bool ok = true;
};

int LinesJob(int view) {
    const int handle = OpenFile(LogName);
    if (handle <= 0) return 1;
    CallersLogReader log(handle, CallerRecordCount(FileLength(handle)));
    Output out;
    if (view == CallersUploadsByCaller || view == CallersDownloadsByCaller) {
        CallerGroups groups(log, GroupCaller, view);
        for (CallerGroup g; groups.Next(g);) {
            out.Line(g.heading);
            for (long long r : g.marked)
                out.Line(log.Record(r));
        }
    } else {
        CallersLines lines(log, view);
        for (std::string line; lines.Next(line);)
            out.Line(line);
    }
    CloseFile(handle);
    out.Flush();
    return out.fd >= 0 && out.ok ? 0 : 1;
}

int RunJob(const std::string& task) {
    const std::string esc(1, static_cast<char>(Key::Esc));
    // View 1 to "End Search" (Enter at every prompt), its first screen
    // only, the pictures.
    if (task == "callers_view_1") return ViewerJob({"\r"}, "End Search", 20, 61);
    if (task == "view1_first") return ViewerJob({"\r", esc}, "Continue? Y", 20, 61);
    if (task == "callers_pictures") return ViewerJob({"G", esc}, "Busiest hour", 21, 7);
    if (task.rfind("callers_", 0) == 0) return LinesJob(task.back() - '0');
    return 2;
}

struct Task {
    std::string name;
    std::string yard, yardCommand; // a shell command, or a job of this program
    double yardExtraMs = 0;        // added to the yardstick's time
};

Measure Median(const std::vector<std::string>& args) {
    std::vector<Measure> runs;
    for (int i = 0; i < BenchRuns(); ++i)
        runs.push_back(Spawn(args));
    return MedianOf(runs);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--job") == 0) return RunJob(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--make") == 0) {
        MakeLog(Calls());
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The log is made by another process: a child started from this one
    // would otherwise count this one's memory as its own peak.
    if (!Spawn({self, "--make"}).ok) return 1;
    std::system("cat CALLERS > /dev/null; sync -f .");
    const std::string grepLines = "LC_ALL=C grep -aF ";
    const std::string grepCount =
        std::string("LC_ALL=C grep -c -aF '") + GroupCaller + "' CALLERS > YARD.OUT";
    const std::vector<Task> tasks = {
        // The viewer puts every record out (onto the screen): cat puts
        // every byte of the log out too, into a file.
        {"callers_view_1", "cat", "cat CALLERS > YARD.OUT"},
        {"callers_pictures", "view1_first+500ms", "", 500},
        {"callers_view_2", "grep_aF", grepLines + "'>> uploaded' CALLERS > YARD.OUT"},
        {"callers_view_3", "grep_aF", grepLines + "'Downloaded' CALLERS > YARD.OUT"},
        {"callers_view_6", "grep_aF", grepLines + "'on at' CALLERS > YARD.OUT"},
        {"callers_group_4", "grep_c", grepCount},
        {"callers_group_5", "grep_c", grepCount},
    };
    bool ok = true;
    for (const Task& t : tasks) {
        const Measure tarn = Median({self, "--job", t.name});
        Measure yard = t.yardCommand.empty() ? Median({self, "--job", "view1_first"})
                                             : Median({"/bin/sh", "-c", t.yardCommand});
        yard.ms += t.yardExtraMs;
        ok = ok && tarn.ok && yard.ok;
        std::printf("BENCH task=%s size=%lld tarn_ms=%.1f yard=%s yard_ms=%.1f ratio=%.2f "
                    "peak_mib=%.1f%s\n",
                    t.name.c_str(), Calls(), tarn.ms, t.yard.c_str(), yard.ms,
                    yard.ms > 0 ? tarn.ms / yard.ms : 0.0, tarn.peakMib,
                    tarn.ok && yard.ok ? "" : " failed=1");
    }
    for (const char* f : {LogName, "JOB.OUT", "YARD.OUT"})
        std::filesystem::remove(f);
    return ok ? 0 : 1;
}
