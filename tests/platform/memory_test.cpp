/*
 * Checks that FreeMemoryBytes reports the host's figure unless TARN_FREE_MEMORY holds a number,
 * which then replaces it.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(FreeMemory, HostFigureOrTheOverride) {
    ::unsetenv("TARN_FREE_MEMORY");
    const long long host = FreeMemoryBytes();
    EXPECT_GT(host, 1024LL * 1024) << "a running machine has more than a megabyte free";
    ::setenv("TARN_FREE_MEMORY", "12345", 1);
    EXPECT_EQ(FreeMemoryBytes(), 12345);
    ::setenv("TARN_FREE_MEMORY", "0", 1);
    // Zero is a real override, not a sign that the variable is unset.
    EXPECT_EQ(FreeMemoryBytes(), 0);
    ::setenv("TARN_FREE_MEMORY", "lots", 1); // not a number: the host's figure
    EXPECT_GT(FreeMemoryBytes(), 1024LL * 1024);
    ::unsetenv("TARN_FREE_MEMORY");
}

} // namespace
