#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

std::unique_ptr<CGAparam> EngineTest::param;

namespace {

CGAunit build_with(uint32_t word, int level)
{
    CGAunit u;
    u.m_genom[level] = word;
    return u;
}

} // namespace

TEST_F(EngineTest, InitializeResetsTheEngineAndBindsTheSettings)
{
    core.m_best_score = 5;
    core.m_stop_request = true;
    param->m_stat_min[2] = 40;
    core.initialize();
    EXPECT_EQ(core.m_best_score, 0);
    EXPECT_FALSE(core.m_stop_request);
    EXPECT_EQ(core.m_request_stat_min[2], 40);
    EXPECT_EQ(core.m_param, param.get());
    EXPECT_EQ(CGAunit::m_param, param.get());
    core.initialize(*param);
    EXPECT_EQ(param->m_stat_min[2], 0);
    EXPECT_EQ(core.m_request_stat_max[6], 255);
}

TEST_F(EngineTest, AddUniqueComparesGenomesOnly)
{
    std::vector<CGAunit> list(3);
    int count = 0;
    CGAunit a = build_with(5, 10);
    EXPECT_TRUE(core.genetic_add_unique(count, list.data(), a));
    CGAunit same = a;
    same.m_score = 99;
    same.m_evaluated = true;
    EXPECT_FALSE(core.genetic_add_unique(count, list.data(), same));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(core.genetic_add_unique(count, list.data(), build_with(5, 0)));  // outside any range still counts
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[1].m_genom[0], 5u);
}

TEST_F(EngineTest, InitListPutsTheGivenBuildFirstUnevaluated)
{
    small_search(20, 2);
    init_gen_rand(3);
    rand_bool(true);
    CGAunit given;
    given.genom_init();
    const int total = param->m_ga_unit_total;
    std::vector<CGAunit> list(total);
    int count = 0;
    core.genetic_init_list(count, list.data(), given, true);
    ASSERT_EQ(count, total);
    EXPECT_TRUE(list[0] == given);
    EXPECT_FALSE(list[0].m_evaluated);
    for (int i = 1; i < total; i++) {
        EXPECT_TRUE(list[i].m_evaluated);
        for (int j = 0; j < i; j++)
            EXPECT_FALSE(list[i] == list[j]);
    }
}

TEST_F(EngineTest, RankTableOfOneStillConsumesADraw)
{
    param->m_ga_unit_twice = 0;
    param->m_ga_unit_unif = 0;
    param->m_ga_unit_swap = 0;
    validate();
    ASSERT_EQ(param->m_ga_unit_total, 1);
    init_gen_rand(11);
    gen_rand32();
    const uint32_t second = gen_rand32();
    init_gen_rand(11);
    EXPECT_EQ(core.rand_rank(), 0);
    EXPECT_EQ(gen_rand32(), second);
}

TEST(Ranking, DescendingAndEqualScoresKeepIndexOrder)
{
    int scores[] = {5, 9, 5, 9, 1, 9};
    int order[] = {0, 1, 2, 3, 4, 5};
    rank_by_score(scores, order, 6);
    const int expected_scores[] = {9, 9, 9, 5, 5, 1};
    const int expected_order[] = {1, 3, 5, 0, 2, 4};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(scores[i], expected_scores[i]);
        EXPECT_EQ(order[i], expected_order[i]);
    }
}
