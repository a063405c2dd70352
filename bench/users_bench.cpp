// The user editor on a users file of 100,000 records, each job beside a
// yardstick doing the same work in the same run:
//   users_load    Files > Users Edit on the headless   / cat of the file
//                 screen: the file loaded, the first
//                 record on the screen (written out),
//                 Esc to leave
//   users_search  the file loaded and a name searched   / grep -c of the name
//                 for (the caller sought is in the last   (byte-wise locale)
//                 record), the record found written out
//
// Each measurement is a whole job in a fresh process (this program run
// again with --job), reading the file from the page cache and writing its
// output to the disk, the median of five taken in turn with the
// yardstick (BENCH_RUNS sets another number); one line each:
//   BENCH task=<task> size=<records> tarn_ms=<x> yard=<name> yard_ms=<y>
//         ratio=<x/y> peak_mib=<the job's peak resident memory>
//
// Run from a scratch directory on the disk (a 12.8 MB file is made there
// and removed).
#include "board/user_file.h"
#include "board/user_record.h"
#include "board/user_search.h"
#include "bench_spawn.h"
#include "board/user_editor.h"
#include "console/app_state.h"
#include "platform/key_codes.h"
#include "platform/key_decoder.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int Records = 100000;
const char* const Sought = "ZEBULON QUIXOTE";
const char* const UsersName = "USERS.DAT";

// Callers with names, cities and passwords of ordinary letters; the one
// sought is the last.
void MakeUsers(const std::string& name) {
    static const char* const first[] = {"JOHN", "MARY", "ANNE", "PETER", "SUSAN", "DAVID", "LINDA"};
    static const char* const last[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "EVANS"};
    std::ofstream out(name, std::ios::binary);
    for (int k = 1; k <= Records; ++k) {
        UserRecord rec;
        std::string who =
            k == Records ? Sought
                         : std::string(first[k % 7]) + " " + last[k % 6] + " " + std::to_string(k);
        SetText(rec, UserField::Name, who);
        SetText(rec, UserField::Password, "PW" + std::to_string(k * 7919 % 100000));
        SetText(rec, UserField::CityState, k % 2 ? "SPRINGFIELD, IL" : "RIVERSIDE, CA");
        SetInt(rec, UserField::Security, 5 + k % 50);
        SetSingle(rec, UserField::BytesDownloadedTotal, float(k) * 1000.0f);
        SetPackedDate(rec, 1991, 1 + k % 12, 1 + k % 28);
        SetText(rec, UserField::DateLastOn, "03-21-93 10:02");
        out.write(reinterpret_cast<const char*>(rec.bytes.data()), UserRecordLength);
    }
}

// ---- The jobs, each in a fresh process ----

int WriteOut(const UserRecord& rec) {
    FILE* out = std::fopen("JOB.OUT", "wb");
    if (!out) return 1;
    std::fwrite(rec.bytes.data(), 1, UserRecordLength, out);
    return std::fclose(out) == 0 ? 0 : 1;
}

// The editor's first screen, written out once it waits for a key; Esc
// leaves (again at each wait, should a notice stand in the way).
int EditorToFirstScreen() {
    OpenConsole(ConsoleKind::Headless);
    ManagerConfig.UsersFile = UsersName;
    int waits = 0;
    bool firstShown = false;
    headless::SetHandOver([&] {
        if (++waits > 4) return; // the editor does not leave: the run fails
        if (waits == 1) {
            std::string text;
            const TermCell* grid = headless::PresentedGrid();
            for (int k = 0; k < headless::PresentedRows() * headless::PresentedCols(); ++k)
                text += static_cast<char>(grid[k].ch);
            firstShown = text.find("Rec #  1") != std::string::npos;
            if (FILE* out = std::fopen("JOB.OUT", "wb")) {
                std::fwrite(text.data(), 1, text.size(), out);
                std::fclose(out);
            }
        }
        headless::PushKey(KeyTextOf(Key::Esc));
    });
    RunUserEditor();
    return firstShown ? 0 : 1;
}

int RunJob(const std::string& task) {
    if (task == "users_load") return EditorToFirstScreen();
    UserSlots slots;
    BoardFileReport report;
    if (LoadUsersFile(UsersName, 1LL << 40, slots, report) != UserLoad::Loaded ||
        slots.Count() != Records + 1)
        return 1;
    if (task != "users_search") return 2;
    const UserFind found = FindUser(slots, 1, UserSearchField::Name, Sought);
    if (found.confirmed != Records) return 1;
    return WriteOut(slots.records[static_cast<std::size_t>(found.confirmed)]);
}

// ---- Measuring ----

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--job") == 0) return RunJob(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--make") == 0) {
        MakeUsers(UsersName);
        return 0;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Made by another process, so that no job counts this one's memory.
    if (!Spawn({self, "--make"}).ok) return 1;
    std::system("cat USERS.DAT > /dev/null");
    const struct {
        const char* task;
        const char* yard;
        std::string command;
    } tasks[] = {
        {"users_load", "cat", "cat USERS.DAT > /dev/null"},
        {"users_search", "grep_c", std::string("LC_ALL=C grep -c -aF '") + Sought +
                                       "' USERS.DAT > YARD.OUT"},
    };
    bool ok = true;
    for (const auto& t : tasks) {
        std::vector<Measure> tarnRuns, yardRuns;
        for (int i = 0; i < BenchRuns(); ++i) {
            tarnRuns.push_back(Spawn({self, "--job", t.task}));
            yardRuns.push_back(Spawn({"/bin/sh", "-c", t.command}));
        }
        const Measure tarn = MedianOf(tarnRuns), yard = MedianOf(yardRuns);
        ok = ok && tarn.ok && yard.ok;
        std::printf("BENCH task=%s size=%d tarn_ms=%.1f yard=%s yard_ms=%.1f ratio=%.2f "
                    "peak_mib=%.1f%s\n",
                    t.task, Records, tarn.ms, t.yard, yard.ms, yard.ms > 0 ? tarn.ms / yard.ms : 0.0,
                    tarn.peakMib, tarn.ok && yard.ok ? "" : " failed=1");
    }
    for (const char* f : {UsersName, "JOB.OUT", "YARD.OUT"})
        std::filesystem::remove(f);
    return ok ? 0 : 1;
}
