// A settings record shared by the engine tests (it carries a 64 MiB table),
// reset to the defaults before every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GAcore.h"

class EngineTest : public ::testing::Test {
protected:
    static std::unique_ptr<CGAparam> param;
    CGAcore core;

    static void SetUpTestSuite() { param = std::make_unique<CGAparam>(); }
    static void TearDownTestSuite() { param.reset(); }
    void SetUp() override { core.initialize(*param); }

    // A small, fast search: few planned levels, a small population.
    void small_search(int level, int generations)
    {
        param->m_level = level;
        param->m_ga_generation = generations;
        param->m_ga_unit_twice = 6;
        param->m_ga_unit_unif = 6;
        param->m_ga_unit_swap = 6;
        validate();
    }
    void validate()
    {
        char message[MESSAGE_SIZE] = "";
        ASSERT_TRUE(core.validate(message)) << message;
    }
};
