/*
 * Exercises the expanded-memory manager through its public calls: opening, page counts,
 * allocation, mapping and release. Each scenario starts with UseManager, because the manager's
 * state is shared by the whole process. A handle from EmsAllocatePages then goes to EmsMapPage,
 * and EmsPhysicalPage gives the address of the bytes mapped in a frame slot. The last test works
 * in a forked child, where it can lower the address-space limit without hurting the other tests.
 */
#include "platform/ems_manager.h"
#include "platform/fault_seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The variables change before the reset, so a manager starting afresh finds them in place. A null
// argument removes its variable and so brings back the default.
void UseManager(const char* pages, const char* version) {
    if (pages)
        setenv("TARN_EMS_PAGES", pages, 1);
    else
        unsetenv("TARN_EMS_PAGES");
    if (version)
        setenv("TARN_EMS_VERSION", version, 1);
    else
        unsetenv("TARN_EMS_VERSION");
    EmsResetManager();
}

TEST(EmsManager, DefaultsAndEnvironment) {
    UseManager(nullptr, nullptr);
    int32_t free = 0, total = 0;
    int major = 0, minor = 0;
    EXPECT_EQ(EmsOpenDevice(), 0);
    EXPECT_EQ(EmsGetPageCounts(free, total), EmsOk);
    EXPECT_EQ(total, 4096);
    EXPECT_EQ(free, 4096);
    EXPECT_EQ(EmsGetVersion(major, minor), EmsOk);
    EXPECT_EQ(major * 10 + minor, 40);

    UseManager("0", "3.2");
    EXPECT_EQ(EmsOpenDevice(), 53);
    UseManager("8", "3.0");
    EXPECT_EQ(EmsGetVersion(major, minor), EmsOk);
    EXPECT_EQ(major * 10 + minor, 30);
}

TEST(EmsManager, AllocateMapRelease) {
    UseManager("8", nullptr);
    int a = 0, b = 0;
    EXPECT_EQ(EmsAllocatePages(0, a), EmsZeroPages);
    // Nine pages exceed the whole pool of 8. The 4 asked for two lines down would fit the pool,
    // but not the 3 pages left once a holds 5, which is a different status.
    EXPECT_EQ(EmsAllocatePages(9, a), EmsInsufficientPages);
    ASSERT_EQ(EmsAllocatePages(5, a), EmsOk);
    EXPECT_EQ(EmsAllocatePages(4, b), EmsNotEnoughFreePages);
    ASSERT_EQ(EmsAllocatePages(3, b), EmsOk);
    EXPECT_NE(a, b);

    // Bytes written through the frame stay with the logical page.
    ASSERT_EQ(EmsMapPage(a, 4, 0), EmsOk);
    EmsPhysicalPage(0)[EmsPageBytes - 1] = 'x';
    ASSERT_EQ(EmsMapPage(a, 0, 0), EmsOk);
    EXPECT_EQ(EmsPhysicalPage(0)[EmsPageBytes - 1], 0);
    ASSERT_EQ(EmsMapPage(a, 4, 1), EmsOk);
    EXPECT_EQ(EmsPhysicalPage(1)[EmsPageBytes - 1], 'x');

    EXPECT_EQ(EmsMapPage(a, 5, 0), EmsLogicalPageRange);
    EXPECT_EQ(EmsMapPage(a, 0, 4), EmsPhysicalPageRange);

    // A region of pages for one transfer: the same bytes as through the
    // frame, and only pages the handle holds.
    uint8_t* region[5] = {};
    // Pages 3 and 4 land in region[0] and region[1], so region[1] is the page holding 'x', at the
    // address already mapped in slot 1.
    ASSERT_EQ(EmsPageRegion(a, 3, 2, region), EmsOk);
    EXPECT_EQ(region[1][EmsPageBytes - 1], 'x');
    EXPECT_EQ(region[1], EmsPhysicalPage(1));
    EXPECT_EQ(EmsPageRegion(a, 0, 5, region), EmsOk);
    // Pages 1 to 5 would be needed, but the handle's last page is 4.
    EXPECT_EQ(EmsPageRegion(a, 1, 5, region), EmsLogicalPageRange);
    EXPECT_EQ(EmsPageRegion(a, -1, 1, region), EmsLogicalPageRange);
    EXPECT_EQ(EmsPageRegion(99, 0, 1, region), EmsBadHandle);
    EXPECT_EQ(EmsReleasePages(a), EmsOk);
    EXPECT_EQ(EmsMapPage(a, 0, 0), EmsBadHandle);
    EXPECT_EQ(EmsReleasePages(a), EmsBadHandle);
    // Slot 1 still showed page 4 of a; releasing the handle empties it.
    EXPECT_EQ(EmsPhysicalPage(1), nullptr);
    int32_t free = 0, total = 0;
    EmsGetPageCounts(free, total);
    EXPECT_EQ(free, 5);

    // The injected status is spent on one call, so the same mapping works straight afterwards.
    FaultEmsStatus(0x44, EmsHardwareMalfunction);
    EXPECT_EQ(EmsMapPage(b, 0, 0), EmsHardwareMalfunction);
    EXPECT_EQ(EmsMapPage(b, 0, 0), EmsOk);

    // Pages handed out again after a release come back zero-filled.
    ASSERT_EQ(EmsMapPage(b, 2, 3), EmsOk);
    std::memset(EmsPhysicalPage(3), 'y', EmsPageBytes);
    ASSERT_EQ(EmsReleasePages(b), EmsOk);
    // Taking all 8 pages ensures that the one filled with 'y' is among them.
    ASSERT_EQ(EmsAllocatePages(8, a), EmsOk);
    for (int32_t page = 0; page < 8; ++page) {
        ASSERT_EQ(EmsMapPage(a, page, 3), EmsOk);
        const uint8_t* bytes = EmsPhysicalPage(3);
        EXPECT_TRUE(std::all_of(bytes, bytes + EmsPageBytes, [](uint8_t c) { return c == 0; })) << page;
    }
    UseManager(nullptr, nullptr);
}

// The process's mapped size in bytes, from /proc/self/status.
long long MappedBytes() {
    long long kib = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmSize: %lld kB", &kib) == 1) break;
        std::fclose(f);
    }
    return kib * 1024;
}

// Pages the host will not map are refused with a status, nothing taken.
TEST(EmsManager, PagesTheHostRefusesGiveAStatus) {
    pid_t pid = ::fork();
    if (pid == 0) {
        UseManager("1000000", nullptr); // about 16 GiB of pages
        rlimit limit{};
        // The room left is 256 MiB above what the child already maps, far below the pool's size.
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(MappedBytes() + (256LL << 20));
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(10);
        int handle = 0;
        if (EmsAllocatePages(1000000, handle) != EmsNotEnoughFreePages) ::_exit(11);
        int32_t free = 0, total = 0;
        if (EmsGetPageCounts(free, total) != EmsOk || free != 1000000) ::_exit(12);
        if (EmsAllocatePages(4, handle) != EmsOk || EmsMapPage(handle, 3, 0) != EmsOk) ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
