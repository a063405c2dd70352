// Speed of the file services and record utilities on large boards: reading
// a listing line by line, counting its lines, looking up many names in a
// large download directory whose host names differ in case, listing it, and
// sorting a million records in the shapes that make a naive quicksort slow.

#include "console/file_services.h"
#include "console/text_utils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A scratch drive C: holding a listing of n lines and a directory of n files.
class Board {
  public:
    explicit Board(int lines, int files) {
        char tmpl[] = "/tmp/tarn-bench-XXXXXX";
        path_ = ::mkdtemp(tmpl);
        ::setenv("TARN_DRIVE_C", path_.c_str(), 1);
        std::ofstream out(path_ + "/dir01.fms", std::ios::binary);
        const std::string line(80, 'x');
        for (int i = 0; i < lines; ++i) out << line << "\r\n";
        std::filesystem::create_directories(path_ + "/files");
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/files/f%06d.zip", i);
            std::ofstream(path_ + name) << "z";
        }
    }
    ~Board() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

  private:
    std::string path_;
};

void BM_ReadLineListing(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    Board board(lines, 0);
    for (auto _ : state) {
        int h = OpenFile("C:\\DIR01.FMS");
        int n = 0;
        while (true) {
            std::string s = ReadLine(h, 84);
            if (LastError() == 62) break;
            ++n;
        }
        CloseFile(h);
        if (n != lines) state.SkipWithError("wrong line count");
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_ReadLineListing)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CountLines(benchmark::State& state) {
    Board board(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) benchmark::DoNotOptimize(CountLines("C:\\DIR01.FMS", 4096));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 82);
}
BENCHMARK(BM_CountLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every file of the directory looked up by its upper-case DOS name while the
// host names are lower case: linear in the directory size, not quadratic.
void BM_LookupEveryFileWithoutRegardToCase(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    Board board(0, files);
    for (auto _ : state) {
        for (int i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "C:\\FILES\\F%06d.ZIP", i);
            benchmark::DoNotOptimize(FileSize(name));
        }
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_LookupEveryFileWithoutRegardToCase)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Names that are not there, looked up in a directory just filled: while its
// last change is recent a miss reads the directory again, so this shows
// how long "recent" lasts.
void BM_LookupMissingNamesInAFreshDirectory(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto board = std::make_unique<Board>(0, files);
        state.ResumeTiming();
        for (int i = 0; i < 2000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "C:\\FILES\\G%06d.ZIP", i);
            benchmark::DoNotOptimize(FileSize(name));
        }
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LookupMissingNamesInAFreshDirectory)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ReadDirectory(benchmark::State& state) {
    Board board(0, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        uint32_t total = 0;
        benchmark::DoNotOptimize(ReadDirectory("C:\\FILES\\*.*", total));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadDirectory)->Arg(20000)->Unit(benchmark::kMillisecond);

// 1,000,000 records of 84 bytes by a 12-byte text key: random, sorted,
// reversed and all equal (range 0-3).
void BM_SortRecords(benchmark::State& state) {
    const long long n = 1000000;
    const int size = 84;
    std::vector<char> records(static_cast<std::size_t>(n) * size);
    std::mt19937 rng(1);
    for (auto _ : state) {
        state.PauseTiming();
        for (long long i = 0; i < n; ++i) {
            long long v = state.range(0) == 0   ? rng()
                          : state.range(0) == 1 ? i
                          : state.range(0) == 2 ? n - i
                                                : 7;
            char key[16];
            std::snprintf(key, sizeof key, "%012lld", v);
            std::memcpy(&records[static_cast<std::size_t>(i) * size], key, 12);
        }
        state.ResumeTiming();
        SortRecords(records.data(), n, 0, size, 0, 12);
    }
}
BENCHMARK(BM_SortRecords)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
