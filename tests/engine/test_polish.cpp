// The polish tries its exchanges on the current build in place; it must end
// on the same build, with the same lines, as the climb over copies.
#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

namespace {

// The climb as written: every trial a fresh copy of the current build.
std::string polish_by_copies(const CGAunit& input, CGAunit& output, const CGAevaluator& evaluator)
{
    const ValidParam& p = evaluator.param();
    std::string lines;
    char line[96];
    CGAunit current = input;
    bool accepted = true;
    while (accepted) {
        accepted = false;
        for (bool again = true; again;) {
            again = false;
            for (int i = p.m_genom_first; i < p.m_genom_last && !again; i++) {
                for (int j = i + 1; j <= p.m_genom_last && !again; j++) {
                    CGAunit trial = current;
                    trial.genom_modify_swap_element(i, j);
                    const int s1 = evaluator.eval(current);
                    const int s2 = evaluator.eval(trial);
                    if (s1 < s2) {
                        current = trial;
                        std::snprintf(line, sizeof line, "[---] sort1 %3d-%3d     update score = %d\n", i, j, s2);
                        lines += line;
                        again = accepted = true;
                    }
                }
            }
        }
        for (bool again = true; again;) {
            again = false;
            int count = 0, first[BAND_MAX], last[BAND_MAX];
            uint32_t element[BAND_MAX];
            current.genomband_export(p, count, first, last, element);
            for (int a = 0; a < count - 1 && !again; a++) {
                for (int b = a + 1; b < count && !again; b++) {
                    CGAunit trial = current;
                    trial.genom_modify_swap_band(first[a], last[a], first[b], last[b]);
                    const int s1 = evaluator.eval(current);
                    const int s2 = evaluator.eval(trial);
                    if (s1 < s2) {
                        current = trial;
                        std::snprintf(line, sizeof line, "[---] sort2 %3d-%3d/%3d update score = %d\n", a, b, count,
                                      s2);
                        lines += line;
                        again = accepted = true;
                    }
                }
            }
        }
    }
    output = current;
    return lines;
}

} // namespace

TEST_F(EngineTest, InPlacePolishEqualsThePolishOverCopies)
{
    for (int level : {12, 45}) {
        param.initialize();
        small_search(level, 2);
        for (uint32_t seed : {1u, 2u, 3u}) {
            init_gen_rand(seed * 101 + uint32_t(level));
            CGAunit start;
            start.genom_init(param);
            for (int k = 0; k < 6; k++)
                start.genom_mutate(param);
            start.genom_swap(param, start);
            evaluator->eval(start);
            CGAunit expected;
            const std::string expected_lines = polish_by_copies(start, expected, *evaluator);
            CGAunit polished;
            monitor.lines.clear();
            core->genetic_sort(start, polished);
            EXPECT_EQ(monitor.lines, expected_lines) << level << "/" << seed;
            EXPECT_TRUE(polished == expected);
            EXPECT_EQ(polished.m_score, expected.m_score);
            EXPECT_EQ(polished.m_point, expected.m_point);
            EXPECT_FALSE(expected_lines.empty());
        }
    }
}

// The parallel polish takes, at every thread count, the exchange the climb
// on one thread takes: the first of its batch that raises the score, the
// exchanges tried after it on other threads notwithstanding.  A search of
// few generations leaves the polish a long climb, with batches that grow
// while nothing is found; once with a stop in the middle of the climb.
TEST_F(EngineTest, PolishTakesTheSameExchangesOnEveryThreadCount)
{
    for (const int stop_after_lines : {0, 12}) {
        std::string lines_of_one;
        std::vector<uint32_t> genome_of_one;
        int checks_of_one = 0;
        for (const int threads : {1, 2, 3, 5, 8, 16}) {
            param.initialize();
            param.m_ga_threads = threads;
            param.m_stat_min[0] = 90;
            param.m_stat_min[3] = 60;
            small_search(90, 3);
            monitor = RecordingMonitor();
            int sort_lines = 0;
            if (stop_after_lines > 0) {
                monitor.on_line = [&](const std::string& line) {
                    if (line.find("[---] sort") == 0 && ++sort_lines == stop_after_lines)
                        monitor.request = StopReason::interrupt;
                };
            }
            CGAunit input, result;
            core->genetic_entrypoint(input, result, false);
            const std::vector<uint32_t> genome(result.m_genom, result.m_genom + LEVEL_NUM);
            if (threads == 1) {
                lines_of_one = monitor.lines;
                genome_of_one = genome;
                checks_of_one = monitor.checks;
                ASSERT_GE(count_of(lines_of_one, "[---] sort"), stop_after_lines > 0 ? stop_after_lines : 20)
                    << "the polish climbed too little to show anything";
                continue;
            }
            EXPECT_EQ(monitor.lines, lines_of_one) << threads << " threads, stop after " << stop_after_lines;
            EXPECT_EQ(genome, genome_of_one) << threads << " threads";
            EXPECT_EQ(monitor.checks, checks_of_one) << threads << " threads";
        }
    }
}
