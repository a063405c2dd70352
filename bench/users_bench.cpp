// The user editor on a users file of 100,000 records: loading every slot
// beside `cat USERS.DAT > /dev/null`, and a name search over all records
// (the caller sought is in the last record) beside `grep -c` of the same
// text in the same file, with the ratios.
//
// Run from a scratch directory on the disk (a 12.8 MB file is made there
// and removed). Each figure is the best of five runs with the file in the
// page cache.
#include "board/user_file.h"
#include "board/user_record.h"
#include "board/user_search.h"
#include "platform/terminal.h"

#include <benchmark/benchmark.h>

#include "bench_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int Records = 100000;
constexpr int Runs = 5;
const char* const Sought = "ZEBULON QUIXOTE";

double Seconds(const std::function<void()>& work) {
    return BestSeconds(work, Runs);
}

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

} // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    OpenConsole(ConsoleKind::Headless);
    const std::string name = "USERS.DAT";
    MakeUsers(name);
    Shell("cat " + name + " > /dev/null");

    const double cat = Seconds([&] { Shell("cat " + name + " > /dev/null"); });
    UserSlots slots;
    BoardFileReport report;
    const double load = Seconds([&] { LoadUsersFile(name, 1LL << 40, slots, report); });
    if (slots.Count() != Records + 1) {
        std::printf("load failed (%lld slots)\n", slots.Count());
        return 1;
    }
    const std::string grep = std::string("grep -c '") + Sought + "' " + name + " > /dev/null";
    const double grepTime = Seconds([&] { Shell(grep); });
    UserFind found;
    const double search =
        Seconds([&] { found = FindUser(slots, 1, UserSearchField::Name, Sought); });
    if (found.confirmed != Records) {
        std::printf("search failed (slot %lld)\n", found.confirmed);
        return 1;
    }
    std::printf("%d records, file %.1f MB\n", Records, Records * 128 / 1e6);
    std::printf("    load   %7.2f ms   cat     %7.2f ms   ratio %.2f (target 3)\n", load * 1e3,
                cat * 1e3, load / cat);
    std::printf("    search %7.2f ms   grep -c %7.2f ms   ratio %.2f (target 1)\n", search * 1e3,
                grepTime * 1e3, search / grepTime);
    std::filesystem::remove(name);
    return 0;
}
