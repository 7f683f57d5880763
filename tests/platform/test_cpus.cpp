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

// Every processor runs SSE2; the set chosen runs, and without
// VARNEL_VECTOR it is the widest that runs, one plan at a time where that
// is SSE2.
TEST(Cpus, TheVectorSetChosenIsOneTheProcessorRuns)
{
    EXPECT_TRUE(vector_set_runs(VectorSet::scalar));
    EXPECT_TRUE(vector_set_runs(VectorSet::sse2));
    const VectorSet chosen = chosen_vector_set();
    EXPECT_TRUE(vector_set_runs(chosen)) << vector_set_name(chosen);
    if (std::getenv("VARNEL_VECTOR") == nullptr) {
        VectorSet widest = VectorSet::scalar;
        for (int k = 0; k < VECTOR_SET_COUNT; k++)
            widest = vector_set_runs(VectorSet(k)) ? VectorSet(k) : widest;
        EXPECT_EQ(chosen, widest == VectorSet::sse2 ? VectorSet::scalar : widest) << vector_set_name(chosen);
    }
}
