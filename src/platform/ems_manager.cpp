/*
 * Keeps the expanded-memory state in one process-wide object that every call reaches through
 * State(), which reads the environment on first use. Allocation gives a handle its own host
 * mapping, and mapping a page only stores a pointer into that mapping in a frame slot, so no bytes
 * are copied. Releasing a handle must therefore clear the frame slots that point into it as well
 * as unmap it. Functions that carry an EMS function number first ask the fault seam whether to
 * return an injected status.
 */
#include "platform/ems_manager.h"

#include "platform/fault_seam.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

constexpr int MaxHandles = 255;
constexpr int32_t DefaultPages = 4096;

// A handle's logical pages are one anonymous private mapping: the host
// hands each page over, zero-filled, when it is first touched, so pages a
// program allocates but never uses cost nothing.
struct Handle {
    bool open = false;
    uint8_t* base = nullptr;
    int32_t pages = 0;
};

// Does nothing for a slot without a mapping, so a reset can run it over the whole table. It leaves
// `open` and the manager's allocated count to the caller, and since it zeroes `pages`, the caller
// must take that number off the count first.
void Unmap(Handle& h) {
    if (h.base) ::munmap(h.base, static_cast<std::size_t>(h.pages) * EmsPageBytes);
    h.base = nullptr;
    h.pages = 0;
}

struct Manager {
    bool configured = false;
    int32_t totalPages = DefaultPages;
    int versionMajor = 4, versionMinor = 0;
    int32_t allocated = 0;
    // One slot more than MaxHandles, so that a handle number is its own index; slot 0 is never
    // handed out.
    std::vector<Handle> handles = std::vector<Handle>(MaxHandles + 1);
    uint8_t* frame[EmsPhysicalPages] = {};
};

Manager& State() {
    static Manager m;
    if (!m.configured) {
        m.configured = true;
        // An unset or empty variable keeps the default; a negative number is raised to 0, which
        // Present() reads as no driver.
        if (const char* pages = std::getenv("TARN_EMS_PAGES"); pages && *pages)
            m.totalPages = static_cast<int32_t>(std::strtol(pages, nullptr, 10));
        if (m.totalPages < 0) m.totalPages = 0;
        if (const char* v = std::getenv("TARN_EMS_VERSION"); v && *v) {
            char* end = nullptr;
            m.versionMajor = static_cast<int>(std::strtol(v, &end, 10));
            // strtol stops at the first character that is not a digit: "3.2" leaves `end` on the
            // point and gives 3 and 2, while "4" leaves it on the terminator and gives minor 0.
            m.versionMinor =
                (end && *end == '.') ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
        }
    }
    return m;
}

// The status the fault seam injects for this function, if any (taken once).
bool Injected(int function, int& status) { return FaultEmsStrikes(function, status); }

bool ValidHandle(int handle) {
    Manager& m = State();
    return handle >= 1 && handle <= MaxHandles && m.handles[handle].open;
}

bool Present() {
    return State().totalPages > 0;
}

} // namespace

int EmsOpenDevice() {
    return Present() ? 0 : 53;
}

int EmsDeviceInfo(bool& characterDevice) {
    characterDevice = Present();
    return Present() ? 0 : 6;
}

int EmsGetStatus() {
    int s;
    // An injected status wins over every other check and returns before any output is set, here
    // and in the functions below.
    if (Injected(0x40, s)) return s;
    return Present() ? EmsOk : EmsDriverMalfunction;
}

int EmsGetPageFrame(uint16_t& segment) {
    int s;
    if (Injected(0x41, s)) return s;
    segment = EmsFrameSegment;
    return EmsOk;
}

int EmsGetPageCounts(int32_t& unallocated, int32_t& total) {
    int s;
    if (Injected(0x42, s)) return s;
    Manager& m = State();
    total = m.totalPages;
    unallocated = m.totalPages - m.allocated;
    return EmsOk;
}

int EmsAllocatePages(int32_t pages, int& handle) {
    int s;
    if (Injected(0x43, s)) return s;
    Manager& m = State();
    if (pages <= 0) return EmsZeroPages;
    // The two refusals differ: with 4096 pages in total and 4000 allocated, asking for 5000 can
    // never succeed, asking for 200 could after a release, and asking for 96 succeeds now.
    if (pages > m.totalPages) return EmsInsufficientPages;
    if (pages > m.totalPages - m.allocated) return EmsNotEnoughFreePages;
    for (int h = 1; h <= MaxHandles; ++h) {
        if (m.handles[h].open) continue;
        Handle& slot = m.handles[h];
        // NORESERVE keeps the host from setting swap aside for the whole range up front. The slot
        // and the allocated count change only after the mapping succeeds, so a failure here leaves
        // nothing to undo.
        void* base = ::mmap(nullptr, static_cast<std::size_t>(pages) * EmsPageBytes,
                            PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return EmsNotEnoughFreePages; // the host has no room for them
        // Large pages where the host offers them: a store filling its pages
        // one after the other then meets a few hundred first touches, not
        // tens of thousands.
        ::madvise(base, static_cast<std::size_t>(pages) * EmsPageBytes, MADV_HUGEPAGE);
        slot.open = true;
        slot.base = static_cast<uint8_t*>(base);
        slot.pages = pages;
        m.allocated += pages;
        handle = h;
        return EmsOk;
    }
    return EmsNoFreeHandles;
}

int EmsMapPage(int handle, int32_t logicalPage, int physicalPage) {
    int s;
    if (Injected(0x44, s)) return s;
    Manager& m = State();
    if (!ValidHandle(handle)) return EmsBadHandle;
    if (physicalPage < 0 || physicalPage >= EmsPhysicalPages) return EmsPhysicalPageRange;
    Handle& h = m.handles[handle];
    if (logicalPage < 0 || logicalPage >= h.pages) return EmsLogicalPageRange;
    m.frame[physicalPage] = h.base + static_cast<std::size_t>(logicalPage) * EmsPageBytes;
    return EmsOk;
}

int EmsReleasePages(int handle) {
    int s;
    if (Injected(0x45, s)) return s;
    Manager& m = State();
    if (!ValidHandle(handle)) return EmsBadHandle;
    Handle& h = m.handles[handle];
    // Both ends of the range come from the handle's base and page count, so the frame must be
    // searched before Unmap clears them. A slot left pointing here would reach unmapped memory.
    const uint8_t* end = h.base + static_cast<std::size_t>(h.pages) * EmsPageBytes;
    for (auto& f : m.frame)
        if (f >= h.base && f < end) f = nullptr;
    m.allocated -= h.pages;
    Unmap(h);
    h.open = false;
    return EmsOk;
}

int EmsGetVersion(int& major, int& minor) {
    int s;
    if (Injected(0x46, s)) return s;
    major = State().versionMajor;
    minor = State().versionMinor;
    return EmsOk;
}

int EmsPageRegion(int handle, int32_t first, int32_t count, uint8_t** pages) {
    int s;
    if (Injected(0x57, s)) return s;
    Manager& m = State();
    if (!ValidHandle(handle)) return EmsBadHandle;
    Handle& h = m.handles[handle];
    // Subtracting instead of adding `first` and `count` keeps the test from overflowing. For a
    // handle of 10 pages and `first` 8, a count of 2 passes and 3 is refused.
    if (first < 0 || count < 0 || count > h.pages - first) return EmsLogicalPageRange;
    for (int32_t k = 0; k < count; ++k)
        pages[k] = h.base + static_cast<std::size_t>(first + k) * EmsPageBytes;
    return EmsOk;
}

uint8_t* EmsPhysicalPage(int physicalPage) {
    if (physicalPage < 0 || physicalPage >= EmsPhysicalPages) return nullptr;
    return State().frame[physicalPage];
}

void EmsResetManager() {
    Manager& m = State();
    // A Handle has no destructor, so its mapping must be given back before the table is
    // overwritten. The fresh Manager has `configured` false, which makes the next State() read the
    // environment again.
    for (Handle& h : m.handles) Unmap(h);
    m = Manager{};
}

