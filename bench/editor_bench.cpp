// Editor keys (Down, PgDn, End, Ctrl-PgDn, a redraw) on listings of 100 and
// 1,000,000 lines in ordinary and expanded memory, and the insert and
// delete of an entry with two extended lines in a 1,000,000-line listing.
// A key must cost the same whatever the size of the listing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/app_state.h"
#include "editor/fms_editor_move.h"
#include "editor/fms_editor_state.h"
#include "fms/ems_store.h"
#include "fms/listing_store.h"
#include "shell/menus.h"

namespace {

constexpr int D = 44;

std::string Pad(std::string s, size_t w) {
    s.resize(w, ' ');
    return s;
}

// Writes a listing of `lines` entries (every sixth with two extended lines
// above it) and loads it into the store in the given memory mode.
void LoadListingOf(int32_t lines, bool ems) {
    static int32_t loadedLines = -1;
    static bool loadedEms = false;
    if (loadedLines == lines && loadedEms == ems) return;
    if (Flag(EmsStoreInUse)) {
        EmsRelease();
        SetFlag(EmsStoreInUse, false);
    }
    UnloadListing();
    Attr = ColourAttributes;
    ManagerConfig.DescLength = D;
    ManagerConfig.UseEms = ems;
    std::string path = (std::filesystem::temp_directory_path() / "editor_bench.fms").string();
    {
        std::ofstream out(path, std::ios::binary);
        char name[16];
        for (int32_t i = 1; i <= lines; ++i) {
            if (i % 6 == 0 || i % 6 == 5) {
                out << Pad("  extended text of line " + std::to_string(i), D + 33) << "  .\r\n";
                continue;
            }
            std::snprintf(name, sizeof name, "F%07d.ZIP", i);
            out << Pad(std::string(name), 13) << "   12345  01-02-91  "
                << Pad("description " + std::to_string(i), D) << "GA \r\n";
        }
    }
    CurFile = path;
    if (ems && EmsSetup() > 0) SetFlag(EmsStoreInUse, true);
    LoadListing();
    loadedLines = lines;
    loadedEms = ems;
}

using MoveFn = void (*)(EditorPos&, const EditorExtent&);

// One key: the move, then the redraw of rows 2-24 that follows every key.
void KeyBench(benchmark::State& state, MoveFn move) {
    const int32_t lines = static_cast<int32_t>(state.range(0));
    const bool ems = state.range(1) != 0;
    LoadListingOf(lines, ems);
    EditorState st;
    for (auto _ : state) {
        if (move) move(st.pos, EditorGeometry());
        // Wrap around so that the move keeps doing real work.
        if (CurrentLine(st.pos) >= EditorLineCount() - 1 || st.pos.top >= EditorLineCount() - 23)
            st.pos = EditorPos{};
        DrawEditorRows(st);
        ShowEditorLineNumber(CurrentLine(st.pos));
        benchmark::DoNotOptimize(st.pos.top);
    }
    state.counters["lines"] = static_cast<double>(EditorLineCount());
}

void EndAndHome(EditorPos& p, const EditorExtent& e) {
    if (p.top == 1)
        MoveEnd(p, e);
    else
        MoveHome(p, e);
}

void Down(benchmark::State& s) {
    KeyBench(s, MoveDown);
}
void PgDn(benchmark::State& s) {
    KeyBench(s, MovePgDn);
}
void End(benchmark::State& s) {
    KeyBench(s, EndAndHome);
}
void CtrlPgDn(benchmark::State& s) {
    KeyBench(s, MoveJumpDown);
}
void Redraw(benchmark::State& s) {
    KeyBench(s, nullptr);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int ems : {0, 1})
        for (int lines : {100, 1000000})
            b->Args({lines, ems});
    b->ArgNames({"lines", "ems"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Down)->Apply(Sizes);
BENCHMARK(PgDn)->Apply(Sizes);
BENCHMARK(End)->Apply(Sizes);
BENCHMARK(CtrlPgDn)->Apply(Sizes);
BENCHMARK(Redraw)->Apply(Sizes);

// Inserting an entry with two extended lines in the middle of the listing,
// then deleting the three lines again.
void InsertDelete(benchmark::State& state) {
    const bool ems = state.range(0) != 0;
    LoadListingOf(1000000, ems);
    const int32_t at = EditorLineCount() / 2;
    for (auto _ : state) {
        EntryBuffer.slot[0] =
            Pad("NEW.ZIP", 13) + "     100  01-02-91  " + Pad("new", D) + "GA \r\n";
        EntryBuffer.slot[1] = Pad("  first", D + 33) + "  .\r\n";
        EntryBuffer.slot[2] = Pad("  second", D + 33) + "  .\r\n";
        EntryBuffer.count = 2;
        SetFlag(ExtLinesPending, true);
        FmsStore.InsertEntry(at);
        FmsStore.DeleteLines(at, 2);
    }
    state.counters["lines"] = static_cast<double>(EditorLineCount());
}
BENCHMARK(InsertDelete)->Arg(0)->Arg(1)->ArgName("ems")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("TARN_EMS_PAGES", "16384", 1); // room for a million lines
    BuildMenus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove(std::filesystem::temp_directory_path() / "editor_bench.fms", ec);
    return 0;
}
