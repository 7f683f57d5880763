// Stopping a search early: the stop request (Ctrl-C) and the time limit.
#include <chrono>
#include <string>

#include "engine_fixture.h"
#include "random/SFMT.h"

namespace {

double seconds_of(CGAcore& core, CGAunit& input, CGAunit& result, bool imported, std::string& out)
{
    const auto start = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStdout();
    core.genetic_entrypoint(input, result, imported);
    out = ::testing::internal::GetCapturedStdout();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST_F(EngineTest, StopBeforeTheRunKeepsTheBestStartingBuild)
{
    for (int trials : {1, 3}) {
        core.initialize(*param);
        param->m_ga_try_time = trials;
        small_search(40, 1000);
        init_gen_rand(21);
        CGAunit input;
        input.genom_init();
        core.m_stop_request = STOP_INTERRUPT;
        CGAunit result;
        std::string out;
        seconds_of(core, input, result, true, out);
        EXPECT_EQ(out, "") << trials;
        EXPECT_TRUE(result.m_evaluated);
        EXPECT_GE(result.m_score, input.m_score) << trials;
        EXPECT_EQ(core.m_stop_request, STOP_INTERRUPT);
    }
}

TEST_F(EngineTest, TimeLimitEndsALongRunEarly)
{
    param->m_ga_time_limit = 0.2;
    small_search(60, 100000000);
    CGAunit input, result;
    std::string out;
    EXPECT_LT(seconds_of(core, input, result, false, out), 20.0);
    EXPECT_EQ(core.m_stop_request, STOP_TIME_LIMIT);
    EXPECT_LT(core.m_generation, param->m_ga_generation);
    EXPECT_NE(out.find("loop =      0 update score"), std::string::npos);
    EXPECT_TRUE(result.m_evaluated);
    EXPECT_EQ(result.m_score, core.m_best_score);
}

// A long plan polished from a poor start: the limit runs out while polishing,
// and the result is the build the climb had reached.
TEST_F(EngineTest, TimeLimitDuringThePolishKeepsTheClimbSoFar)
{
    param->m_ga_time_limit = 0.3;
    param->m_level = 255;
    param->m_ga_generation = 2;
    param->m_ga_unit_twice = 2;
    param->m_ga_unit_unif = 2;
    param->m_ga_unit_swap = 2;
    param->m_stat_min[0] = 200;
    param->m_stat_min[5] = 150;
    validate();
    CGAunit input, result;
    std::string out;
    EXPECT_LT(seconds_of(core, input, result, false, out), 20.0);
    ASSERT_EQ(core.m_stop_request, STOP_TIME_LIMIT) << "the polish ended before the limit";
    const size_t last_line = out.rfind("[---] sort");
    ASSERT_NE(last_line, std::string::npos);
    const size_t score_at = out.find("update score = ", last_line) + 15;
    EXPECT_EQ(result.m_score, std::stoi(out.substr(score_at)));
    EXPECT_EQ(result.m_score, core.m_best_score);
}
