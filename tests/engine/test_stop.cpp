// Stopping a search early: a stop asked for through the monitor (Ctrl-C, a
// Stop button), before the run, in the generation loop and between trials.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

namespace {

// The score a fresh evaluation gives the build.
int fresh_score(const CGAevaluator& evaluator, const CGAunit& unit)
{
    CGAunit copy = unit;
    copy.m_evaluated = false;
    return evaluator.eval(copy);
}

} // namespace

class StopTest : public EngineTest {
protected:
    // The best score of the population a run with fixed output starts
    // from (seed 0), filled as the engine fills it: unique random builds,
    // evaluated.
    int best_of_first_population()
    {
        init_gen_rand(0);
        rand_bool(true);
        std::vector<CGAunit> list(param.m_ga_unit_total);
        int count = 0;
        while (count < param.m_ga_unit_total) {
            CGAunit unit;
            unit.genom_init(param);
            evaluator->eval(unit);
            core->genetic_add_unique(count, list.data(), unit);
        }
        int best = INT_MIN;
        for (const CGAunit& unit : list)
            best = std::max(best, unit.m_score);
        return best;
    }
};

// A stop asked for before the run: no generation runs, nothing is printed,
// and the result is the best build evaluated: the imported one or better,
// or, a population smaller than the stop interval being filled before its
// first check, the best build of the first population.
TEST_F(StopTest, StopBeforeTheRunKeepsTheBestStartingBuild)
{
    for (int trials : {1, 3}) {
        for (bool imported : {true, false}) {
            param.initialize();
            param.m_ga_try_time = trials;
            small_search(40, 1000);
            ASSERT_LT(param.m_ga_unit_total, STOP_CHECK_INTERVAL);
            init_gen_rand(21);
            CGAunit input;
            input.genom_init(param);
            monitor = RecordingMonitor();
            monitor.request = StopReason::interrupt;
            CGAunit result;
            core->genetic_entrypoint(input, result, imported);
            EXPECT_EQ(monitor.lines, "") << trials << imported;
            EXPECT_TRUE(result.m_evaluated);
            EXPECT_EQ(core->summary().stop_reason, StopReason::interrupt);
            EXPECT_EQ(core->generation(), 0);
            if (imported)
                EXPECT_GE(result.m_score, evaluator->eval(input)) << trials;
            else
                EXPECT_EQ(result.m_score, best_of_first_population()) << trials;
        }
    }
}

// A stop asked for ten checks after the first generation's report: the loop
// ends at that check, after ten more generations, the monitor is not asked
// again, the polish is skipped, and the result is the best build found.
TEST_F(StopTest, StopDuringTheLoopKeepsTheBestBuildSoFar)
{
    for (int trials : {1, 3}) {
        param.initialize();
        param.m_ga_try_time = trials;
        small_search(40, 1000);
        monitor = RecordingMonitor();
        monitor.on_line = [&](const std::string& line) {
            if (line.find("loop =      0 update") != std::string::npos)
                monitor.stop_at_check = monitor.checks + 10;
        };
        CGAunit input, result;
        core->genetic_entrypoint(input, result, false);
        EXPECT_EQ(core->summary().stop_reason, StopReason::interrupt);
        EXPECT_EQ(monitor.checks, monitor.stop_at_check) << trials;
        EXPECT_EQ(core->generation(), 10) << trials;
        EXPECT_EQ(core->summary().stop_generation, 10) << trials;
        EXPECT_EQ(core->summary().stop_trial, 0) << trials;
        EXPECT_EQ(count_of(monitor.lines, "loop =      0 update"), 1) << trials;
        EXPECT_EQ(monitor.lines.find("[---]"), std::string::npos) << trials;
        EXPECT_EQ(core->best_score(), last_update_score(monitor.lines));
        if (trials == 1)
            EXPECT_EQ(result.m_score, core->best_score());
        else
            EXPECT_GE(result.m_score, core->best_score());
        EXPECT_EQ(result.m_score, fresh_score(*evaluator, result)) << trials;
    }
}

// A stop in the first of several trials skips the others without filling
// their populations: the random stream ends where a run of two trials with
// the same stop leaves it, since no later trial drew a single plan.
TEST_F(StopTest, TrialsAfterAStopAreSkippedUnfilled)
{
    std::vector<uint32_t> next_draw;
    for (int trials : {2, 5}) {
        param.initialize();
        param.m_ga_try_time = trials;
        small_search(40, 1000);
        monitor = RecordingMonitor();
        monitor.on_line = [&](const std::string& line) {
            if (line.find("loop =      0 update") != std::string::npos)
                monitor.request = StopReason::interrupt;
        };
        CGAunit input, result;
        core->genetic_entrypoint(input, result, false);
        EXPECT_EQ(core->summary().stop_trial, 0) << trials;
        EXPECT_EQ(core->summary().trials_run, 1) << trials;
        EXPECT_EQ(count_of(monitor.lines, "loop =      0 update"), 1) << trials;
        next_draw.push_back(gen_rand32());
    }
    EXPECT_EQ(next_draw[0], next_draw[1]);
}
