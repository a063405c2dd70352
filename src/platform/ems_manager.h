// The expanded-memory manager: the host's stand-in for a LIM EMS driver.
//
// It owns logical pages of 16 KiB handed out to handles, and a page frame
// of four physical pages; mapping a logical page to a physical page makes
// that page's bytes reachable through EmsPhysicalPage until another page
// is mapped there. Every call returns an EMS status (EmsOk or one of the
// codes below). Its presence, size and version come from the environment,
// read when the manager is first used:
//   TARN_EMS_PAGES    total logical pages (default 4096; 0 = no driver)
//   TARN_EMS_VERSION  the driver version "major.minor" (default 4.0)
#pragma once

#include <cstdint>

constexpr int EmsPageBytes = 16384;
constexpr int EmsPhysicalPages = 4;
constexpr uint16_t EmsFrameSegment = 0xD000;

enum EmsStatus : int {
    EmsOk = 0x00,
    EmsDriverMalfunction = 0x80,
    EmsHardwareMalfunction = 0x81,
    EmsBadHandle = 0x83,
    EmsUndefinedFunction = 0x84,
    EmsNoFreeHandles = 0x85,
    EmsPageMapContextError = 0x86,
    EmsInsufficientPages = 0x87,
    EmsNotEnoughFreePages = 0x88,
    EmsZeroPages = 0x89,
    EmsLogicalPageRange = 0x8A,
    EmsPhysicalPageRange = 0x8B,
};

// The device check: 0 when the driver's device "EMMXXXX0" can be opened,
// else the file-services error number (53 when no driver is installed).
int EmsOpenDevice();
// The device information of the open device: 0 on success (else an IOCtl
// error number); `characterDevice` tells whether it is a character device.
int EmsDeviceInfo(bool& characterDevice);

int EmsGetStatus();                                                // function 40h
int EmsGetPageFrame(uint16_t& segment);                            // function 41h
int EmsGetPageCounts(int32_t& unallocated, int32_t& total);        // function 42h
int EmsAllocatePages(int32_t pages, int& handle);                  // function 43h
int EmsMapPage(int handle, int32_t logicalPage, int physicalPage); // 44h
int EmsReleasePages(int handle);                                   // function 45h
int EmsGetVersion(int& major, int& minor);                         // function 46h

// The bytes of physical page 0 .. 3 (EmsPageBytes long); null while no
// logical page is mapped there. The host keeps each logical page at one
// address while its handle holds it: mapping another page to the frame
// moves nothing, so what was read through the frame stays where it was.
uint8_t* EmsPhysicalPage(int physicalPage);

// The host's form of moving a memory region (function 57h) between the
// pages and the disk: the bytes of `count` logical pages of the handle
// from `first`, each EmsPageBytes long, for one read or write that
// scatters or gathers them. Nothing is mapped or copied; the addresses
// hold until the handle's pages are released.
int EmsPageRegion(int handle, int32_t first, int32_t count, uint8_t** pages);

// Forgets every handle and reads the environment again.
void EmsResetManager();
