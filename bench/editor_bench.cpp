// The FMS editor on listings of the board's mix (bench_listing.h, 1.3 % of
// the entries tagged off-line), in ordinary and expanded memory:
//
//   editor_load_<mode> the menu's load of a listing of 10,000, 1,000,000 and
//                     5,000,000 lines to the editor's first screen, a fresh
//                     process (this program again, with --job): the load
//                     with its progress on the screen, the status line, the
//                     first screen of the editor drawn and presented;
//                     beside `cat LISTING > /dev/null` in the same run
//                     (goal 3x at 10,000 lines, 2x above)
//   key_<key>_<mode>  one key (Down, PgDn, End/Home, Ctrl-PgDn, a redraw
//                     alone) with the redraw of rows 2-24 that follows it,
//                     in a 1,000,000-line listing, beside the same key in a
//                     100-line listing: a key must cost the same whatever
//                     the size of the listing
//   insert_delete_<mode>  an entry with two extended lines inserted in the
//                     middle of the listing and deleted again, 1,000,000
//                     lines beside 100
//
// The loads are the medians of BENCH_RUNS fresh runs (5 unless set), each
// taken in turn with its yardstick; the keys are the best of five runs of
// 2,000 keys each, in this process. BENCH_SIZES (e.g. "10000,1000000")
// picks the listing sizes of the loads. Run from a scratch directory on the
// disk: listings of up to 410 MB are made there and removed.
#include "console/app_state.h"
#include "editor/fms_editor_move.h"
#include "editor/fms_editor_state.h"
#include "fms/ems_store.h"
#include "fms/listing_commands.h"
#include "fms/listing_store.h"
#include "platform/terminal.h"
#include "shell/menus.h"

#include "bench_listing.h"
#include "bench_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int D = 44;
const char* const Listing = "EDIT.FMS";

int Runs() {
    const char* text = std::getenv("BENCH_RUNS");
    return std::max(1, text ? std::atoi(text) : 5);
}

const char* ModeName(bool ems) {
    return ems ? "expanded" : "ordinary";
}

void MakeListing(const std::string& name, int64_t lines) {
    BenchListingMix mix;
    mix.taggedPermille = 13;
    MakeRealisticListing(name, lines, D, mix);
}

// The program's state for a listing in the given memory mode, as start-up
// leaves it.
void SetUp(bool ems, const std::string& listing) {
    ManagerConfig.DescLength = D;
    ManagerConfig.UseEms = ems;
    CurFile = listing;
    if (ems) SetUpExpandedMemory();
}

// ---- The job of one fresh process: the menu's load to the first screen ----

int MenuLoadJob(bool ems, const std::string& listing, int64_t lines) {
    OpenConsole(ConsoleKind::Headless);
    Attr = ColourAttributes;
    BuildMenus();
    SetUp(ems, listing);
    if (ems && !Flag(EmsStoreInUse)) return 4;
    if (!EnsureLoaded() || EditorLineCount() != lines) return 3;
    EditorState st;
    DrawEditorRows(st);
    ShowEditorLineNumber(CurrentLine(st.pos));
    PresentConsole();
    return 0;
}

std::vector<int64_t> LoadSizes() {
    std::vector<int64_t> sizes;
    const char* text = std::getenv("BENCH_SIZES");
    std::string list = text ? text : "10000,1000000,5000000";
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = list.find(',', at);
        const std::string one =
            list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!one.empty()) sizes.push_back(std::atoll(one.c_str()));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return sizes;
}

void MenuLoadRows() {
    for (int64_t lines : LoadSizes()) {
        MakeListing(Listing, lines);
        const std::string count = std::to_string(lines);
        for (bool ems : {false, true}) {
            auto job = [&] { return RunJob({SelfPath(), "--job", ModeName(ems), Listing, count}); };
            auto yard = [] { return RunShellJob(std::string("cat ") + Listing + " > /dev/null"); };
            job(); // the listing and this program in the page cache
            JobResult tool, y;
            MeasureMedians(job, yard, Runs(), tool, y);
            const std::string task = std::string("editor_load_") + ModeName(ems);
            PrintBenchGoal(task.c_str(), lines, tool, "cat", y, lines <= 10000 ? 3.0 : 2.0);
        }
        std::filesystem::remove(Listing);
    }
}

// ---- Keys, in this process ----

void LoadInProcess(int64_t lines, bool ems) {
    if (Flag(EmsStoreInUse)) {
        UnloadListing();
        EmsRelease();
        SetFlag(EmsStoreInUse, false);
    }
    UnloadListing();
    const std::string name = "KEYS" + std::to_string(lines) + ".FMS";
    MakeListing(name, lines);
    SetUp(ems, name);
    LoadListing();
    std::filesystem::remove(name);
}

using MoveFn = void (*)(EditorPos&, const EditorExtent&);

void EndAndHome(EditorPos& p, const EditorExtent& e) {
    if (p.top == 1)
        MoveEnd(p, e);
    else
        MoveHome(p, e);
}

volatile int32_t g_sink = 0;

// Milliseconds a key: the move, then the redraw of rows 2-24 and row 25.
double KeyMs(MoveFn move) {
    constexpr int Keys = 2000;
    double best = 1e18;
    for (int run = 0; run < 5; ++run) {
        EditorState st;
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < Keys; ++k) {
            if (move) move(st.pos, EditorGeometry());
            // Back to the top at the end, so that the move keeps doing work.
            if (CurrentLine(st.pos) >= EditorLineCount() - 1 ||
                st.pos.top >= EditorLineCount() - 23)
                st.pos = EditorPos{};
            DrawEditorRows(st);
            ShowEditorLineNumber(CurrentLine(st.pos));
            g_sink = st.pos.top;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        best = std::min(best, ms / Keys);
    }
    return best;
}

double InsertDeleteMs() {
    constexpr int Times = 200;
    const int32_t at = EditorLineCount() / 2;
    double best = 1e18;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < Times; ++k) {
            EntryBuffer.slot[0] = BuildEntryLine({"NEW.ZIP", "100", "01-02-91", "new", "C01"}, D);
            EntryBuffer.slot[1] = BuildExtendedLine("first", D);
            EntryBuffer.slot[2] = BuildExtendedLine("second", D);
            EntryBuffer.count = 2;
            SetFlag(ExtLinesPending, true);
            FmsStore.InsertEntry(at);
            FmsStore.DeleteLines(at, 2);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        best = std::min(best, ms / Times);
    }
    return best;
}

struct KeyCase {
    const char* name;
    MoveFn move;
};

const KeyCase Keys[] = {{"down", MoveDown},
                        {"pgdn", MovePgDn},
                        {"end_home", EndAndHome},
                        {"ctrl_pgdn", MoveJumpDown},
                        {"redraw", nullptr}};

void PrintKey(const std::string& task, double big, double small) {
    std::printf("BENCH task=%s size=1000000 tarn_ms=%.4f yard=same_at_100_lines yard_ms=%.4f "
                "ratio=%.2f peak_mib=0\n",
                task.c_str(), big, small, small > 0 ? big / small : 0.0);
}

void KeyRows() {
    OpenConsole(ConsoleKind::Headless);
    Attr = ColourAttributes;
    BuildMenus();
    for (bool ems : {false, true}) {
        double small[5], big[5];
        LoadInProcess(100, ems);
        for (int k = 0; k < 5; ++k)
            small[k] = KeyMs(Keys[k].move);
        const double smallInsert = InsertDeleteMs();
        LoadInProcess(1000000, ems);
        for (int k = 0; k < 5; ++k)
            big[k] = KeyMs(Keys[k].move);
        const double bigInsert = InsertDeleteMs();
        for (int k = 0; k < 5; ++k)
            PrintKey(std::string("key_") + Keys[k].name + "_" + ModeName(ems), big[k], small[k]);
        PrintKey(std::string("insert_delete_") + ModeName(ems), bigInsert, smallInsert);
    }
    if (Flag(EmsStoreInUse)) {
        UnloadListing();
        EmsRelease();
        SetFlag(EmsStoreInUse, false);
    }
    UnloadListing();
}

} // namespace

int main(int argc, char** argv) {
    setenv("TARN_EMS_PAGES", "65536", 1); // room for five million lines
    if (argc == 5 && std::strcmp(argv[1], "--job") == 0)
        return MenuLoadJob(std::strcmp(argv[2], "expanded") == 0, argv[3], std::atoll(argv[4]));
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const char* only = std::getenv("BENCH_ONLY");
    if (!only || std::strcmp(only, "menu_load") == 0) MenuLoadRows();
    if (!only || std::strcmp(only, "keys") == 0) KeyRows();
    return 0;
}
