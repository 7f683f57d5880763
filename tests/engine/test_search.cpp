// The generation loop, the polish and whole runs.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

namespace {

std::string capture_run(CGAcore& core, CGAunit& input, CGAunit& result, bool imported)
{
    ::testing::internal::CaptureStdout();
    core.genetic_entrypoint(input, result, imported);
    return ::testing::internal::GetCapturedStdout();
}

int count_of(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        n++;
    return n;
}

} // namespace

TEST_F(EngineTest, ProgressLinesFollowTheWholePercentage)
{
    param->m_ga_unit_twice = 2;
    param->m_ga_unit_unif = 2;
    param->m_ga_unit_swap = 2;
    param->m_level = 8;
    param->m_ga_generation = 10000;
    validate();
    CGAunit input, result;
    const std::string out = capture_run(core, input, result, false);
    EXPECT_EQ(count_of(out, "[ 0%]\r"), 0);
    for (int pct = 1; pct < 100; pct++) {
        char line[16];
        std::snprintf(line, sizeof line, "[%2d%%]\r", pct);
        EXPECT_EQ(count_of(out, line), 1) << line;
    }
    EXPECT_EQ(out.rfind("[ 0%] loop =      0 update score = ", 0), 0u) << out.substr(0, 60);
}

TEST_F(EngineTest, FewGenerationsPrintProgressFromGenerationZero)
{
    small_search(12, 4);
    CGAunit input, result;
    const std::string out = capture_run(core, input, result, false);
    for (const char* line : {"[ 0%]\r", "[25%]\r", "[50%]\r", "[75%]\r"})
        EXPECT_EQ(count_of(out, line), 1) << line;
}

TEST_F(EngineTest, SameSettingsSameOutputAndResult)
{
    small_search(30, 60);
    CGAunit input, first, second;
    const std::string a = capture_run(core, input, first, false);
    core.initialize();
    const std::string b = capture_run(core, input, second, false);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.m_score, second.m_score);
    EXPECT_TRUE(core.m_finished);
}

TEST_F(EngineTest, ClockSeedStillCompletes)
{
    param->m_opt_output_fix = false;
    small_search(30, 20);
    CGAunit input, result;
    const std::string out = capture_run(core, input, result, false);
    EXPECT_TRUE(result.m_evaluated);
    EXPECT_NE(out.find("update score"), std::string::npos);
}

TEST_F(EngineTest, ImportedBuildIsNeverBeaten)
{
    small_search(40, 30);
    init_gen_rand(77);
    CGAunit input;
    input.genom_init();
    CGAunit result;
    capture_run(core, input, result, true);
    EXPECT_TRUE(input.m_evaluated);
    EXPECT_GE(result.m_score, input.m_score);
    EXPECT_EQ(param->m_elapsed_ms, core.m_elapsed_ms);
}

TEST_F(EngineTest, PolishOfALocalOptimumPrintsNothing)
{
    small_search(25, 40);
    CGAunit input, result;
    capture_run(core, input, result, false);
    CGAunit polished;
    ::testing::internal::CaptureStdout();
    core.genetic_sort(result, polished);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(polished == result);
    EXPECT_EQ(polished.m_score, result.m_score);
}

TEST_F(EngineTest, PolishLinesHaveTheirFormats)
{
    small_search(30, 2);
    init_gen_rand(5);
    CGAunit start;
    start.genom_init();
    start.eval(true, nullptr);
    CGAunit polished;
    ::testing::internal::CaptureStdout();
    core.genetic_sort(start, polished);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::regex line("\\[---\\] (sort1 [ \\d]{3}-[ \\d]{3}     |sort2 [ \\d]{3}-[ \\d]{3}/[ \\d]{3} )"
                          "update score = -?\\d+\\n");
    ASSERT_FALSE(out.empty());
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at) + 1;
        EXPECT_TRUE(std::regex_match(out.substr(at, end - at), line)) << out.substr(at, end - at);
        at = end;
    }
    EXPECT_GT(polished.m_score, start.m_score);
    EXPECT_EQ(core.m_best_score, polished.m_score);
}

TEST_F(EngineTest, StopRequestCopiesTheInput)
{
    small_search(30, 2);
    init_gen_rand(9);
    CGAunit start;
    start.genom_init();
    start.eval(true, nullptr);
    core.m_stop_request = true;
    CGAunit out;
    ::testing::internal::CaptureStdout();
    core.genetic_sort(start, out);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(out == start);
    EXPECT_EQ(out.m_score, start.m_score);
}

// In a genome space this small every trial ends on the same best plan: the
// last trial gets it once, and the run still finds the global optimum.
TEST_F(EngineTest, ThreeTrialsWithEqualResults)
{
    param->m_level = 4;
    param->m_ga_try_time = 3;
    param->m_ga_generation = 30;
    param->m_ga_unit_twice = 4;
    param->m_ga_unit_unif = 4;
    param->m_ga_unit_swap = 4;
    param->m_ignored_xien = ~((1u << 9) | (1u << 10));  // 剣系 and 刀系 only
    param->m_ignored_stat = ~((1u << 0) | (1u << 1));   // STAB and HACK only
    param->m_stat_min[1] = 10;
    validate();
    CGAunit input, result;
    const std::string out = capture_run(core, input, result, false);
    EXPECT_EQ(count_of(out, "loop =      0 update"), 3);
    EXPECT_EQ(core.m_try_index, 2);

    int best = INT_MIN;
    const uint32_t elements[] = {make_element(9, 0), make_element(9, 1), make_element(10, 0), make_element(10, 1)};
    for (uint32_t a : elements)
        for (uint32_t b : elements)
            for (uint32_t c : elements) {
                CGAunit u;
                u.m_genom[2] = a;
                u.m_genom[3] = b;
                u.m_genom[4] = c;
                best = std::max(best, u.eval(true, nullptr));
            }
    EXPECT_EQ(result.m_score, best);
}
