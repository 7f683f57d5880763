// The anneal's schedule: it cools from 300 points to 2 over its stages,
// and keeps a loss with the chance exp(-loss / temperature), never one of
// 16 temperatures or more.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Annealing.h"

TEST(Annealing, CoolsFromThreeHundredPointsToTwo)
{
    EXPECT_EQ(anneal_temperature(0), 300 * ANNEAL_UNIT);
    EXPECT_NEAR(double(anneal_temperature(ANNEAL_STAGES)) / ANNEAL_UNIT, 2.0, 0.02);
    for (int stage = 1; stage < ANNEAL_STAGES; stage++)
        EXPECT_LT(anneal_temperature(stage), anneal_temperature(stage - 1)) << stage;
}

TEST(Annealing, KeepsALossWithTheChanceOfItsExponential)
{
    const int64_t temperature = 64 * ANNEAL_UNIT;  // losses in 64ths of it are whole points
    for (int64_t loss : {1, 32, 64, 128, 320, 640, 1023}) {
        const double expected = std::exp(-double(loss) / 64) * 16777216.0;
        EXPECT_NEAR(double(anneal_keep_chance(loss, temperature)), expected, 1.0 + expected * 1e-9) << loss;
    }
    EXPECT_GT(anneal_keep_chance(1023, temperature), 0u);
    EXPECT_EQ(anneal_keep_chance(1025, temperature), 0u);
    EXPECT_EQ(anneal_keep_chance(5000, 2 * ANNEAL_UNIT), 0u);
    // A loss between two 64ths of the temperature is kept as the smaller
    // one: 2 points at 3 are 42.7 64ths.
    EXPECT_EQ(anneal_keep_chance(2, 3 * ANNEAL_UNIT), anneal_keep_chance(42, temperature));
}
