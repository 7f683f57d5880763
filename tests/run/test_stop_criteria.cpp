// The stop criteria a run adds to the front end's monitor: the time limit,
// asked before any other request, as a search sees them through the
// composition of StopCriteria.
#include <chrono>
#include <string>
#include <thread>

#include "engine/engine_fixture.h"
#include "run/StopCriteria.h"
#include "run/TimeLimit.h"

namespace {

// The score a fresh evaluation gives the build.
int fresh_score(const CGAevaluator& evaluator, const CGAunit& unit)
{
    CGAunit copy = unit;
    copy.m_evaluated = false;
    return evaluator.eval(copy);
}

// Answers every stop check as the test set it, and counts the checks.
struct Answering : SearchMonitor {
    StopReason answer = StopReason::none;
    int checks = 0;
    int started = 0;
    void search_started() override { started++; }
    void generation_ranked(const GenerationReport&) override {}
    void polished_levels(int, int, int) override {}
    void polished_bands(int, int, int, int) override {}
    StopReason stop_request() override
    {
        checks++;
        return answer;
    }
};

} // namespace

// The engine of the settings reports to the monitor inside the settings'
// stop criteria, as a run makes it.
class StopCriteriaTest : public EngineTest {
protected:
    std::optional<StopCriteria> criteria;

    void validate_with_criteria()
    {
        validate();
        core.reset();
        criteria.emplace(monitor, param);
        core.emplace(*evaluator, criteria->monitor());
    }
};

// No limit never stops; a limit passes every request on until it runs out,
// then asks for its stop before anything else is asked.
TEST(TimeLimit, StopsOnceItRunsOutAndAsksFirst)
{
    AdjustableRecord param;
    Answering next;
    TimeLimit none(next, param);
    none.search_started();
    EXPECT_EQ(next.started, 1);
    next.answer = StopReason::interrupt;
    EXPECT_EQ(none.stop_request(), StopReason::interrupt);

    param.m_ga_time_limit = 0.2;
    TimeLimit limit(next, param);
    next.answer = StopReason::none;
    limit.search_started();
    EXPECT_EQ(limit.stop_request(), StopReason::none);
    const int checks = next.checks;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    next.answer = StopReason::interrupt;
    EXPECT_EQ(limit.stop_request(), StopReason::time_limit);
    EXPECT_EQ(next.checks, checks) << "the time limit is asked first";
}

// Far more generations than the limit leaves time for: a search that
// ignored its stop would still end, only too late.
TEST_F(StopCriteriaTest, TimeLimitEndsALongRunEarly)
{
    param.m_ga_time_limit = 0.2;
    small_search(60, 2000000);
    validate_with_criteria();
    CGAunit input, result;
    core->genetic_entrypoint(input, result, false);
    EXPECT_EQ(core->summary().stop_reason, StopReason::time_limit);
    EXPECT_LT(core->generation(), param.m_ga_generation);
    EXPECT_EQ(core->summary().stop_generation, core->generation());
    EXPECT_GT(core->summary().elapsed_ms, 0);
    EXPECT_NE(monitor.lines.find("loop =      0 update score"), std::string::npos);
    EXPECT_TRUE(result.m_evaluated);
    EXPECT_EQ(result.m_score, core->best_score());
}

// A poor start the polish climbs from, stopped once it has taken its first
// exchange: by the monitor, or by a time limit that runs out while the
// monitor reports the exchange.  The climb ends at the build reached.
TEST_F(StopCriteriaTest, StopDuringThePolishKeepsTheClimbSoFar)
{
    const double limit = 0.3;
    for (StopReason reason : {StopReason::interrupt, StopReason::time_limit}) {
        param.initialize();
        param.m_ga_time_limit = reason == StopReason::time_limit ? limit : 0;
        param.m_level = 80;
        param.m_ga_generation = 2;
        param.m_ga_unit_twice = 2;
        param.m_ga_unit_unif = 2;
        param.m_ga_unit_swap = 2;
        param.m_stat_min[0] = 200;
        param.m_stat_min[5] = 150;
        validate_with_criteria();
        monitor = RecordingMonitor();
        monitor.on_line = [&](const std::string& line) {
            if (line.rfind("[---]", 0) != 0)
                return;
            if (reason == StopReason::interrupt)
                monitor.request = StopReason::interrupt;
            else
                std::this_thread::sleep_for(std::chrono::duration<double>(limit + 0.02));
        };
        CGAunit input, result;
        core->genetic_entrypoint(input, result, false);
        EXPECT_EQ(core->summary().stop_reason, reason);
        ASSERT_EQ(count_of(monitor.lines, "[---] sort"), 1) << stop_reason_name(reason) << "\n" << monitor.lines;
        EXPECT_EQ(core->generation(), param.m_ga_generation);
        EXPECT_EQ(core->summary().stop_generation, param.m_ga_generation);
        EXPECT_EQ(result.m_score, last_update_score(monitor.lines));
        EXPECT_EQ(result.m_score, core->best_score());
        EXPECT_EQ(result.m_score, fresh_score(*evaluator, result)) << stop_reason_name(reason);
    }
}
