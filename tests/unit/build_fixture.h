// Shared set-up of the build tests: one settings record for the whole test
// program (its cost table is 64 MiB), reset to the defaults before each test
// and bound as the record in use once a test has adjusted and validated it.
#pragma once

#include <gtest/gtest.h>

#include "build/GAunit.h"
#include "random/SFMT.h"

class BuildTest : public ::testing::Test {
protected:
    static CGAparam* param;

    static void SetUpTestSuite()
    {
        if (!param)
            param = new CGAparam;
    }

    void SetUp() override
    {
        param->initialize();
        CGAunit::m_param = param;
    }

    // Validates the adjusted settings; fails the test on a message.
    void validate()
    {
        char message[MESSAGE_SIZE] = {};
        ASSERT_TRUE(param->validate(message)) << message;
    }

    static void reseed(uint32_t seed)
    {
        init_gen_rand(seed);
        rand_bool(true);
    }

    // A genome range filled with one element.
    static void fill_range(CGAunit& unit, uint32_t element)
    {
        for (int level = param->m_genom_first; level <= param->m_genom_last; level++)
            unit.m_genom[level] = element;
    }
};
