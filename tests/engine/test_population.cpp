#include <string>
#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

namespace {

CGAunit build_with(uint32_t word, int level)
{
    CGAunit u;
    u.m_genom[level] = word;
    return u;
}

} // namespace

// Every counter belongs to one search: after a search that was stopped,
// the same engine's next search reports what a fresh engine's does.
TEST_F(EngineTest, EachSearchStartsAfresh)
{
    param.m_ga_try_time = 2;
    small_search(30, 40);
    CGAunit input, stopped, again, fresh;
    monitor.stop_at_check = 5;
    const SearchSummary first = core->genetic_entrypoint(input, stopped, false);
    ASSERT_EQ(first.stop_reason, StopReason::interrupt);
    monitor = RecordingMonitor();
    const SearchSummary second = core->genetic_entrypoint(input, again, false);
    const std::string lines = monitor.lines;
    monitor = RecordingMonitor();
    CGAcore other(*evaluator, monitor);
    const SearchSummary expected = other.genetic_entrypoint(input, fresh, false);
    EXPECT_EQ(second.stop_reason, StopReason::none);
    EXPECT_EQ(second.generations_run, expected.generations_run);
    EXPECT_EQ(second.generations_run, 2 * param.m_ga_generation);
    EXPECT_EQ(second.trials_run, expected.trials_run);
    EXPECT_EQ(second.stop_trial, expected.stop_trial);
    EXPECT_EQ(second.stop_generation, expected.stop_generation);
    EXPECT_EQ(second.seed, expected.seed);
    EXPECT_EQ(core->trial(), other.trial());
    EXPECT_EQ(core->generation(), other.generation());
    EXPECT_EQ(core->best_score(), other.best_score());
    EXPECT_EQ(lines, monitor.lines);
    EXPECT_TRUE(again == fresh);
}

TEST_F(EngineTest, AddUniqueComparesGenomesOnly)
{
    std::vector<CGAunit> list(3);
    int count = 0;
    CGAunit a = build_with(5, 10);
    EXPECT_TRUE(core->genetic_add_unique(count, list.data(), a));
    CGAunit same = a;
    same.m_score = 99;
    same.m_evaluated = true;
    EXPECT_FALSE(core->genetic_add_unique(count, list.data(), same));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(core->genetic_add_unique(count, list.data(), build_with(5, 0)));  // outside any range still counts
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[1].m_genom[0], 5u);
}

TEST_F(EngineTest, InitListPutsTheGivenBuildFirstUnevaluated)
{
    small_search(20, 2);
    init_gen_rand(3);
    rand_bool(true);
    CGAunit given;
    given.genom_init(param);
    const int total = param.m_ga_unit_total;
    std::vector<CGAunit> list(total);
    int count = 0;
    core->genetic_init_list(count, list.data(), given, true);
    ASSERT_EQ(count, total);
    EXPECT_TRUE(list[0] == given);
    EXPECT_FALSE(list[0].m_evaluated);
    for (int i = 1; i < total; i++) {
        EXPECT_TRUE(list[i].m_evaluated);
        for (int j = 0; j < i; j++)
            EXPECT_FALSE(list[i] == list[j]);
    }
}

// A population of one relocation: its parent is drawn from a ranking table
// of one rank, and the draw still takes its number from the stream, so a
// generation takes the rank's draw and the relocation's.  (Without
// mutations the relocation has no rejection loop that could realign a
// stream a draw behind.)
TEST_F(EngineTest, RankTableOfOneStillConsumesADraw)
{
    param.m_level = 20;
    param.m_ga_generation = 3;
    param.m_ga_mutate_rate = 0;
    param.m_ga_unit_elite = 0;
    param.m_ga_unit_twice = 0;
    param.m_ga_unit_unif = 0;
    param.m_ga_unit_swap = 1;
    validate();
    ASSERT_EQ(param.m_ga_unit_total, 1);
    ASSERT_EQ(param.m_rank_size, 1);
    init_gen_rand(11);
    rand_bool(true);
    CGAunit population[1];
    population[0].genom_init(param);
    core->genetic_main(population);
    ASSERT_EQ(core->generation(), param.m_ga_generation);
    const uint32_t after_run = gen_rand32();

    init_gen_rand(11);
    rand_bool(true);
    CGAunit child;
    child.genom_init(param);
    for (int generation = 0; generation < param.m_ga_generation; generation++) {
        EXPECT_EQ(rand_index(param.m_rank_size), 0);
        const CGAunit parent = child;
        child.genom_swap(param, parent);
    }
    EXPECT_EQ(after_run, gen_rand32());
}

TEST(Ranking, DescendingAndEqualScoresKeepIndexOrder)
{
    int scores[] = {5, 9, 5, 9, 1, 9};
    int order[] = {0, 1, 2, 3, 4, 5};
    ScoreRanking().rank(scores, order, 6);
    const int expected_scores[] = {9, 9, 9, 5, 5, 1};
    const int expected_order[] = {1, 3, 5, 0, 2, 4};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(scores[i], expected_scores[i]);
        EXPECT_EQ(order[i], expected_order[i]);
    }
}
