// The processors of the affinity mask, counted: the test is run under a
// mask the runner sets (taskset) and names in VARNEL_EXPECTED_CPUS
// (tests/windows/run.sh does, for the Windows build under wine).
#include "platform/Cpus.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Cpus, CountsTheProcessorsOfTheAffinityMask)
{
    const char* expected = std::getenv("VARNEL_EXPECTED_CPUS");
    if (expected == nullptr)
        GTEST_SKIP() << "run under taskset with VARNEL_EXPECTED_CPUS naming the processors it leaves";
    EXPECT_EQ(available_cpus(), std::atoi(expected));
}
