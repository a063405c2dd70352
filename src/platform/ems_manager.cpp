#include "platform/ems_manager.h"

#include "platform/fault_seam.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int MaxHandles = 255;
constexpr int32_t DefaultPages = 4096;

struct Handle {
    bool open = false;
    std::vector<std::unique_ptr<uint8_t[]>> pages;
};

struct Manager {
    bool configured = false;
    int32_t totalPages = DefaultPages;
    int versionMajor = 4, versionMinor = 0;
    int32_t allocated = 0;
    std::vector<Handle> handles = std::vector<Handle>(MaxHandles + 1);
    uint8_t* frame[EmsPhysicalPages] = {};
};

Manager& State() {
    static Manager m;
    if (!m.configured) {
        m.configured = true;
        if (const char* pages = std::getenv("TARN_EMS_PAGES"); pages && *pages)
            m.totalPages = static_cast<int32_t>(std::strtol(pages, nullptr, 10));
        if (m.totalPages < 0) m.totalPages = 0;
        if (const char* v = std::getenv("TARN_EMS_VERSION"); v && *v) {
            char* end = nullptr;
            m.versionMajor = static_cast<int>(std::strtol(v, &end, 10));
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
    if (pages > m.totalPages) return EmsInsufficientPages;
    if (pages > m.totalPages - m.allocated) return EmsNotEnoughFreePages;
    for (int h = 1; h <= MaxHandles; ++h) {
        if (m.handles[h].open) continue;
        Handle& slot = m.handles[h];
        slot.open = true;
        slot.pages.clear();
        slot.pages.reserve(pages);
        for (int32_t i = 0; i < pages; ++i)
            slot.pages.emplace_back(new uint8_t[EmsPageBytes]());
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
    if (logicalPage < 0 || logicalPage >= static_cast<int32_t>(h.pages.size()))
        return EmsLogicalPageRange;
    m.frame[physicalPage] = h.pages[logicalPage].get();
    return EmsOk;
}

int EmsReleasePages(int handle) {
    int s;
    if (Injected(0x45, s)) return s;
    Manager& m = State();
    if (!ValidHandle(handle)) return EmsBadHandle;
    Handle& h = m.handles[handle];
    for (auto& page : h.pages)
        for (auto& f : m.frame)
            if (f == page.get()) f = nullptr;
    m.allocated -= static_cast<int32_t>(h.pages.size());
    h.pages.clear();
    h.pages.shrink_to_fit();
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

uint8_t* EmsPhysicalPage(int physicalPage) {
    if (physicalPage < 0 || physicalPage >= EmsPhysicalPages) return nullptr;
    return State().frame[physicalPage];
}

void EmsResetManager() {
    Manager& m = State();
    m = Manager{};
}

