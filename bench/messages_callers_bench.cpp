// Speed of the message editor and the callers viewer on large boards, each
// beside its yardstick in the same run: a message file of 100,000 messages
// and a callers log of 1,000,000 records. Loading is measured against
// `cat` of the file, every scan against `grep -c` of the same text in the
// same file. The counter "ratio" is the program's best time over the
// yardstick's best time.

#include "board/callers_log.h"
#include "board/message_file.h"
#include "board/message_navigation.h"
#include "console/file_services.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;

// A scratch drive C: holding the two files, made once.
class Board {
  public:
    Board() {
        char tmpl[] = "/tmp/tarn-bench-XXXXXX";
        path_ = ::mkdtemp(tmpl);
        ::setenv("TARN_DRIVE_C", path_.c_str(), 1);
        WriteMessages();
        WriteCallers();
    }
    ~Board() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Host(const char* name) const { return path_ + "/" + name; }

  private:
    static void Put(std::string& rec, std::size_t at, const std::string& text) {
        rec.replace(at, text.size(), text);
    }
    // Messages of 1-4 text records; numbers 1000-9999 repeat, as the
    // board's four-digit field does.
    void WriteMessages() const {
        std::mt19937 rng(3);
        std::string body;
        long long records = 1;
        for (int m = 0; m < 100000; ++m) {
            const int texts = 1 + static_cast<int>(rng() % 4);
            std::string head(128, ' ');
            Put(head, 1, std::to_string(1000 + m % 9000));
            Put(head, 5, "SENDER NUMBER " + std::to_string(m % 97));
            Put(head, 75, "Subject of the message");
            head[115] = static_cast<char>(225);
            Put(head, 116, std::to_string(texts + 1));
            body += head;
            for (int t = 0; t < texts; ++t) {
                std::string text(128, ' ');
                Put(text, 0,
                    " A line of the message text\xE3"
                    "another line of it\xE3");
                body += text;
            }
            records += texts + 1;
        }
        std::string cp(128, ' ');
        Put(cp, 0, "9999");
        Put(cp, 67, "2");
        Put(cp, 74, std::to_string(records + 1));
        std::ofstream(Host("MSG.DAT"), std::ios::binary) << cp << body;
    }
    // Calls of 100 callers: a logon, events, the boundary and its heading;
    // each record 62 characters and CR LF.
    void WriteCallers() const {
        std::mt19937 rng(5);
        std::string out;
        auto add = [&out](std::string text) {
            text.resize(62, ' ');
            out += text + "\r\n";
        };
        long long n = 0;
        while (n < 1000000) {
            const std::string name = "CALLER NUMBER " + std::to_string(rng() % 100);
            add(name + " on at 03-15-93  21:02:11 2400 BAUD,N,8,1");
            const int events = static_cast<int>(rng() % 5);
            for (int e = 0; e < events; ++e)
                add(rng() % 2 ? "  FILE" + std::to_string(e) + ".ZIP Downloaded Zmodem"
                              : "  FILE" + std::to_string(e) + ".ZIP >> uploaded 12,400 bytes");
            add("} " + name + " logged off, 12 min used");
            add("  " + name + ": 12 min, security ok");
            n += events + 3;
        }
        out.resize(1000000 * 64);
        std::ofstream(Host("CALLERS"), std::ios::binary) << out;
    }
    std::string path_;
};

Board& TheBoard() {
    static Board board;
    return board;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The best of a few runs of a shell command. Its output goes to a file:
// GNU grep stops at the first match when it writes to /dev/null.
double Yardstick(const std::string& command, const std::string& output) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const int status = std::system((command + " >" + output).c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) // grep: 1 is no match
            std::fprintf(stderr, "failed: %s\n", command.c_str());
        best = std::min(best, Seconds(start));
    }
    return best;
}

// Runs `work` as the benchmark's iterations and sets the ratio to the
// yardstick.
template <class Work>
void Compare(benchmark::State& state, const std::string& yardstick, Work work) {
    TheBoard();
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        const double took = Seconds(start);
        state.SetIterationTime(took);
        best = std::min(best, took);
    }
    const bool counts = yardstick.rfind("grep", 0) == 0;
    const double other = Yardstick(yardstick, counts ? TheBoard().Host("COUNT.TXT") : "/dev/null");
    state.counters["yardstick_ms"] = other * 1000;
    state.counters["ratio"] = best / other;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// The message file opened, with its checkpoint read.
struct OpenMessages {
    OpenMessages() : handle(OpenFile("C:\\MSG.DAT")), file(handle) { file.Read(1, checkpoint); }
    ~OpenMessages() { CloseFile(handle); }
    int handle;
    MessageFileReader file;
    MessageRecord checkpoint;
};

// Loading: the checkpoint and every message with its text, header by header.
void BM_MessagesLoadVsCat(benchmark::State& state) {
    Compare(state, "cat " + Quoted(TheBoard().Host("MSG.DAT")), [] {
        OpenMessages m;
        long long lines = 0;
        MessageText text;
        MessageRecord r;
        for (long long at = CheckpointBounds(m.checkpoint).first; m.file.Read(at, r);) {
            const long long blocks = HeaderBlockCount(r);
            m.file.ReadText(at, blocks, text);
            lines += static_cast<long long>(text.LineCount());
            at += std::max(1LL, blocks);
        }
        benchmark::DoNotOptimize(lines);
    });
}
BENCHMARK(BM_MessagesLoadVsCat)->UseManualTime()->Unit(benchmark::kMillisecond);

// A search for a number that no message has: every record looked at.
void BM_MessagesSearchVsGrep(benchmark::State& state) {
    Compare(state, "grep -c '31000' " + Quoted(TheBoard().Host("MSG.DAT")), [] {
        OpenMessages m;
        MessageCursor cursor;
        cursor.bounds = CheckpointBounds(m.checkpoint);
        cursor.bounds.lastNumber = 0; // searched backward from A to F
        if (SearchTarget(cursor, m.file, 31000) != 0) std::abort();
    });
}
BENCHMARK(BM_MessagesSearchVsGrep)->UseManualTime()->Unit(benchmark::kMillisecond);

long long ViewLines(int view) {
    const int h = OpenFile("C:\\CALLERS");
    CallersLogReader log(h, CallerRecordCount(FileLength(h)));
    CallersLines lines(log, view);
    long long n = 0;
    for (std::string line; lines.Next(line);)
        ++n;
    CloseFile(h);
    return n;
}

// Loading the log: every record, newest first (view 1).
void BM_CallersLoadVsCat(benchmark::State& state) {
    Compare(state, "cat " + Quoted(TheBoard().Host("CALLERS")),
            [] { benchmark::DoNotOptimize(ViewLines(CallersImage)); });
}
BENCHMARK(BM_CallersLoadVsCat)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CallersViewVsGrep(benchmark::State& state) {
    const int view = static_cast<int>(state.range(0));
    const std::string text = view == CallersStatistics ? "on at" : ViewMarker(view);
    Compare(state, "grep -c '" + text + "' " + Quoted(TheBoard().Host("CALLERS")),
            [view] { benchmark::DoNotOptimize(ViewLines(view)); });
}
BENCHMARK(BM_CallersViewVsGrep)
    ->Arg(CallersUploads)
    ->Arg(CallersDownloads)
    ->Arg(CallersStatistics)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The calls of one caller with their downloads (views 4 and 5).
void BM_CallersGroupsVsGrep(benchmark::State& state) {
    const int view = static_cast<int>(state.range(0));
    const std::string name = "CALLER NUMBER 42";
    Compare(state, "grep -c '" + name + "' " + Quoted(TheBoard().Host("CALLERS")), [view, name] {
        const int h = OpenFile("C:\\CALLERS");
        CallersLogReader log(h, CallerRecordCount(FileLength(h)));
        CallerGroups groups(log, name, view);
        long long n = 0;
        for (CallerGroup g; groups.Next(g);)
            n += static_cast<long long>(g.marked.size());
        CloseFile(h);
        benchmark::DoNotOptimize(n);
    });
}
BENCHMARK(BM_CallersGroupsVsGrep)
    ->Arg(CallersUploadsByCaller)
    ->Arg(CallersDownloadsByCaller)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
