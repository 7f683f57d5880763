// The generation loop, the polish and whole runs.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

TEST_F(EngineTest, ProgressLinesFollowTheWholePercentage)
{
    param.m_ga_unit_twice = 2;
    param.m_ga_unit_unif = 2;
    param.m_ga_unit_swap = 2;
    param.m_level = 8;
    param.m_ga_generation = 10000;
    validate();
    CGAunit input, result;
    core->genetic_entrypoint(input, result, false);
    const std::string& out = monitor.lines;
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
    core->genetic_entrypoint(input, result, false);
    const std::string& out = monitor.lines;
    for (const char* line : {"[ 0%]\r", "[25%]\r", "[50%]\r", "[75%]\r"})
        EXPECT_EQ(count_of(out, line), 1) << line;
}

TEST_F(EngineTest, SameSettingsSameOutputAndResult)
{
    small_search(30, 60);
    CGAunit input, first, second;
    core->genetic_entrypoint(input, first, false);
    const std::string a = monitor.lines;
    monitor.lines.clear();
    core->genetic_entrypoint(input, second, false);
    EXPECT_EQ(a, monitor.lines);
    EXPECT_NE(a.find("loop =      0 update score"), std::string::npos);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.m_score, second.m_score);
    EXPECT_EQ(core->generation(), param.m_ga_generation);
    EXPECT_EQ(core->summary().stop_reason, StopReason::none);
    EXPECT_EQ(core->best_score(), second.m_score);
}

TEST_F(EngineTest, ClockSeedStillCompletes)
{
    param.m_opt_output_fix = false;
    small_search(30, 20);
    CGAunit input, result;
    core->genetic_entrypoint(input, result, false);
    EXPECT_TRUE(result.m_evaluated);
    EXPECT_NE(monitor.lines.find("update score"), std::string::npos);
}

TEST_F(EngineTest, ImportedBuildIsNeverBeaten)
{
    small_search(40, 30);
    init_gen_rand(77);
    CGAunit input;
    input.genom_init(param);
    CGAunit result;
    core->genetic_entrypoint(input, result, true);
    EXPECT_GE(result.m_score, evaluator->eval(input));
}

TEST_F(EngineTest, PolishOfALocalOptimumPrintsNothing)
{
    small_search(25, 40);
    CGAunit input, result;
    core->genetic_entrypoint(input, result, false);
    CGAunit polished;
    monitor.lines.clear();
    core->genetic_sort(result, polished);
    EXPECT_EQ(monitor.lines, "");
    EXPECT_TRUE(polished == result);
    EXPECT_EQ(polished.m_score, result.m_score);
}

// Each line names a taken exchange of planned levels or of bands of the
// plan, with the score it rose to; the last one is the polished build's.
TEST_F(EngineTest, PolishLinesReportEachExchangeTaken)
{
    small_search(30, 2);
    init_gen_rand(5);
    CGAunit start;
    start.genom_init(param);
    evaluator->eval(start);
    CGAunit polished;
    core->genetic_sort(start, polished);
    const std::string& out = monitor.lines;
    const std::regex level_line("\\[---\\] sort1 ([ \\d]{3})-([ \\d]{3})     update score = (-?\\d+)\n");
    const std::regex band_line("\\[---\\] sort2 ([ \\d]{3})-([ \\d]{3})/([ \\d]{3}) update score = (-?\\d+)\n");
    ASSERT_FALSE(out.empty());
    int score = start.m_score;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at) + 1;
        const std::string line = out.substr(at, end - at);
        std::smatch m;
        int reported = 0;
        if (std::regex_match(line, m, level_line)) {
            EXPECT_LE(param.m_genom_first, std::stoi(m[1])) << line;
            EXPECT_LT(std::stoi(m[1]), std::stoi(m[2])) << line;
            EXPECT_LE(std::stoi(m[2]), param.m_genom_last) << line;
            reported = std::stoi(m[3]);
        } else if (std::regex_match(line, m, band_line)) {
            EXPECT_LE(0, std::stoi(m[1])) << line;
            EXPECT_LT(std::stoi(m[1]), std::stoi(m[2])) << line;
            EXPECT_LT(std::stoi(m[2]), std::stoi(m[3])) << line;
            reported = std::stoi(m[4]);
        } else {
            ADD_FAILURE() << line;
        }
        EXPECT_GT(reported, score) << line;
        score = reported;
        at = end;
    }
    EXPECT_EQ(polished.m_score, score);
    EXPECT_GT(polished.m_score, start.m_score);
    EXPECT_EQ(core->best_score(), polished.m_score);
}

TEST_F(EngineTest, StopRequestCopiesTheInput)
{
    small_search(30, 2);
    init_gen_rand(9);
    CGAunit start;
    start.genom_init(param);
    evaluator->eval(start);
    monitor.request = StopReason::interrupt;
    CGAunit out;
    core->genetic_sort(start, out);
    EXPECT_EQ(monitor.lines, "");
    EXPECT_TRUE(out == start);
    EXPECT_EQ(out.m_score, start.m_score);
    EXPECT_EQ(core->summary().stop_reason, StopReason::interrupt);
}

// In a genome space this small every trial ends on the same best plan: the
// last trial gets it once, and the run still finds the global optimum.
TEST_F(EngineTest, ThreeTrialsWithEqualResults)
{
    param.m_level = 4;
    param.m_ga_try_time = 3;
    param.m_ga_generation = 30;
    param.m_ga_unit_twice = 4;
    param.m_ga_unit_unif = 4;
    param.m_ga_unit_swap = 4;
    param.m_ignored_xien = ~((1u << 9) | (1u << 10));  // 剣系 and 刀系 only
    param.m_ignored_stat = ~((1u << 0) | (1u << 1));   // STAB and HACK only
    param.m_stat_min[1] = 10;
    validate();
    CGAunit input, result;
    core->genetic_entrypoint(input, result, false);
    EXPECT_EQ(count_of(monitor.lines, "loop =      0 update"), 3);
    EXPECT_EQ(core->trial(), 2);

    int best = INT_MIN;
    const uint32_t elements[] = {make_element(9, 0), make_element(9, 1), make_element(10, 0), make_element(10, 1)};
    for (uint32_t a : elements)
        for (uint32_t b : elements)
            for (uint32_t c : elements) {
                CGAunit u;
                u.m_genom[2] = a;
                u.m_genom[3] = b;
                u.m_genom[4] = c;
                best = std::max(best, evaluator->eval(u));
            }
    EXPECT_EQ(result.m_score, best);
}

namespace {

// What a search shows of itself: the lines, the result, where it ended and
// how often it looked for a stop.
struct SearchRecord {
    std::string lines;
    std::vector<uint32_t> genome;
    int score;
    int generation;
    int stop_generation;
    int checks;
};

} // namespace

// Threads change nothing: one, two, three and eight threads give the same
// lines, the same result and the same stops, for a search of two trials
// with a polish, and for a population of more than STOP_CHECK_INTERVAL
// builds stopped at a check taken while a generation's offspring are
// evaluated: the tenth, after one while the population is filled and one
// before the first generation, since each generation looks before it
// starts, once while its offspring are evaluated and once while the next
// are bred; so generation 2 is the one stopped.
TEST_F(EngineTest, EveryThreadCountGivesTheSameSearch)
{
    struct Case {
        int level, twice, unif, swap, trials, generations, stop_at;
    };
    for (const Case& c : {Case{70, 20, 20, 20, 2, 150, SAFETY_CHECKS}, Case{30, 400, 400, 300, 1, 6, 10}}) {
        std::vector<SearchRecord> records;
        for (int threads : {1, 2, 3, 8}) {
            param.initialize();
            param.m_level = c.level;
            param.m_ga_unit_twice = c.twice;
            param.m_ga_unit_unif = c.unif;
            param.m_ga_unit_swap = c.swap;
            param.m_ga_try_time = c.trials;
            param.m_ga_generation = c.generations;
            param.m_stat_min[0] = 120;
            param.m_stat_min[5] = 60;
            param.m_ga_threads = threads;
            validate();
            monitor = RecordingMonitor();
            monitor.stop_at_check = c.stop_at;
            CGAunit input, result;
            core->genetic_entrypoint(input, result, false);
            records.push_back(SearchRecord{monitor.lines,
                                           std::vector<uint32_t>(result.m_genom, result.m_genom + LEVEL_NUM),
                                           result.m_score, core->generation(), core->summary().stop_generation,
                                           monitor.checks});
        }
        ASSERT_GT(param.m_ga_unit_total, c.stop_at == SAFETY_CHECKS ? 0 : STOP_CHECK_INTERVAL);
        EXPECT_NE(records[0].lines.find("update score"), std::string::npos);
        if (c.stop_at == SAFETY_CHECKS) {
            EXPECT_NE(records[0].lines.find("[---] sort"), std::string::npos) << records[0].lines;
        } else {
            EXPECT_EQ(core->summary().stop_reason, StopReason::interrupt);
            EXPECT_EQ(records[0].checks, c.stop_at);
            EXPECT_EQ(records[0].generation, 2);
        }
        for (size_t k = 1; k < records.size(); k++) {
            EXPECT_EQ(records[k].lines, records[0].lines) << k;
            EXPECT_EQ(records[k].genome, records[0].genome) << k;
            EXPECT_EQ(records[k].score, records[0].score) << k;
            EXPECT_EQ(records[k].generation, records[0].generation) << k;
            EXPECT_EQ(records[k].stop_generation, records[0].stop_generation) << k;
            EXPECT_EQ(records[k].checks, records[0].checks) << k;
        }
    }
}

// Islands: the same search, monitor lines and plan whatever the threads
// (each island is a whole search on one thread, each with its own stream),
// a plan of their own, not the one search's, and a stop honoured while the
// islands run.
TEST_F(EngineTest, IslandsGiveTheSamePlanOnEveryThreadCount)
{
    std::vector<SearchRecord> records;
    for (int threads : {1, 2, 4, 8}) {
        param.initialize();
        param.m_ga_islands = 3;
        param.m_stat_min[0] = 40;
        param.m_ga_threads = threads;
        small_search(40, 60);
        monitor = RecordingMonitor();
        CGAunit input, result;
        const SearchSummary done = core->genetic_entrypoint(input, result, false);
        records.push_back(SearchRecord{monitor.lines, std::vector<uint32_t>(result.m_genom, result.m_genom + LEVEL_NUM),
                                       result.m_score, core->generation(), done.stop_generation, 0});
        EXPECT_EQ(done.trials_run, 4) << threads;
        EXPECT_EQ(done.generations_run, 4 * 60) << threads;
    }
    for (size_t k = 1; k < records.size(); k++) {
        EXPECT_EQ(records[k].lines, records[0].lines) << k;
        EXPECT_EQ(records[k].genome, records[0].genome) << k;
    }
    param.initialize();
    param.m_stat_min[0] = 40;
    small_search(40, 60);
    monitor = RecordingMonitor();
    CGAunit input, single;
    core->genetic_entrypoint(input, single, false);
    EXPECT_NE(std::vector<uint32_t>(single.m_genom, single.m_genom + LEVEL_NUM), records[0].genome);

    param.m_ga_islands = 4;
    param.m_ga_generation = 1000000;
    validate();
    monitor = RecordingMonitor();
    monitor.stop_at_check = 200;
    CGAunit stopped;
    EXPECT_EQ(core->genetic_entrypoint(input, stopped, false).stop_reason, StopReason::interrupt);
    CGAunit again = stopped;
    again.m_evaluated = false;
    EXPECT_EQ(evaluator->eval(again), stopped.m_score);
}
