// Shared set-up of the unit tests: each test owns its settings record, reset
// to the defaults before the test; a test adjusts it, validates it and then
// builds the evaluators it needs from it (an evaluator reads the record, so
// it is built after the last change).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "random/SFMT.h"
#include "support/adjustable_record.h"
#include "unit/GAevaluator.h"

class BuildTest : public ::testing::Test {
protected:
    AdjustableRecord param;

    void SetUp() override { param.initialize(); }

    // Validates the adjusted settings; fails the test on a message.
    void validate();

    // A fresh random stream with an empty bit cache.
    static void reseed(uint32_t seed);

    // The planned levels filled with one element.
    void fill_range(CGAunit& unit, uint32_t element) const;
};
