// The five score terms, each the signed amount it adds, on a build whose
// results are set by hand, and the score as their wrapping sum.
#include <climits>
#include <cstdint>
#include <vector>

#include "build_fixture.h"

class ScoreTest : public BuildTest {
protected:
    CGAunit unit;

    // The terms of the build's score under the settings as they are now.
    ScoreTerms terms() const
    {
        const CGAevaluator evaluator(param);
        return evaluator.eval_score_terms(unit);
    }

    // A genome range of `levels` planned levels from level 2.
    void plan_levels(int levels)
    {
        param.m_level = levels + 1;
        if (levels < 3)
            param.m_ga_unit_twice = 0;
        if (levels < 2) {
            param.m_ga_unit_swap = 0;
            param.m_ga_unit_unif = 10;
        }
        validate();
    }
};

TEST_F(ScoreTest, UnspentPointsAreWorthTenEach)
{
    validate();
    unit.m_point = 7;
    EXPECT_EQ(terms().point, 70);
}

TEST_F(ScoreTest, StatTermAgainstTargetAndMaximum)
{
    struct Row {
        int target, maximum, weight, value, term;
    };
    const std::vector<Row> rows = {
        {2, 4, 3, 150, -500}, {2, 4, 3, 200, 0},   {2, 4, 3, 325, 375}, {2, 4, 3, 400, 600},
        {2, 4, 3, 600, 600},  {50, 255, 0, 0, 0},  {4, 2, 3, 450, -600}, {4, 2, 3, 399, -10},
    };
    for (const Row& row : rows) {
        param.initialize();
        for (int s = 0; s < STAT_NUM; s++)
            param.m_stat_wei[s] = 0;
        param.m_stat_min[3] = row.target;
        param.m_stat_max[3] = row.maximum;
        param.m_stat_wei[3] = row.weight;
        validate();
        unit.m_stat[3] = row.value;
        EXPECT_EQ(terms().status, row.term) << row.target << " " << row.maximum << " " << row.weight << " "
                                            << row.value;
    }
}

TEST_F(ScoreTest, HpAndMpTermIsTruncatedInExtendedPrecision)
{
    struct Row {
        double wei_hp, wei_mp;
        int hp, mp, term;
    };
    const std::vector<Row> rows = {
        {0.01, 0.01, 234, 0, 117},  // 11700 x 0.01
        {0.3, 0.0, 2, 0, 29},       // 100 x 0.3 is just below 30
        {0.0, 0.3, 0, 2, 29},
        {0.01, 0.02, 234, 100, 217},
        {-0.01, 0.0, 3, 0, -1},     // toward zero
    };
    for (const Row& row : rows) {
        param.initialize();
        param.m_stat_wei_hp = row.wei_hp;
        param.m_stat_wei_mp = row.wei_mp;
        validate();
        unit.m_hp = row.hp;
        unit.m_mp = row.mp;
        EXPECT_EQ(terms().hmsw, row.term) << row.wei_hp << " " << row.hp;
    }
}

TEST_F(ScoreTest, HugeHpWeightSaturatesInsteadOfOverflowing)
{
    param.m_stat_wei_mp = 0.0;
    validate();
    // Validation refuses such a weight; set after it, it shows the term's own
    // guard.
    param.m_stat_wei_hp = 1e12;
    unit.m_hp = 1000;
    unit.m_mp = 0;
    EXPECT_EQ(terms().hmsw, INT_MAX);
}

TEST_F(ScoreTest, SwitchPenaltiesBetweenConsecutiveLevels)
{
    plan_levels(2);
    struct Row {
        uint32_t first, second;
        int term;
    };
    const std::vector<Row> rows = {
        {make_element(3, 0), make_element(5, 0), -50},
        {make_element(3, 0), make_element(3, 2), -10},
        {make_element(3, 0), make_element(5, 2), -60},
        {make_element(3, 0), make_element(3, 0) | 0x80000000u, 0},
    };
    for (const Row& row : rows) {
        unit.m_genom[1] = make_element(20, 6);  // before the range: never compared
        unit.m_genom[2] = row.first;
        unit.m_genom[3] = row.second;
        EXPECT_EQ(terms().penarty, row.term);
    }
}

TEST_F(ScoreTest, OneLevelRangeHasNoSwitchPenalty)
{
    plan_levels(1);
    unit.m_genom[1] = make_element(1, 1);
    unit.m_genom[2] = make_element(3, 0);
    unit.m_genom[3] = make_element(5, 2);
    EXPECT_EQ(terms().penarty, 0);
}

TEST_F(ScoreTest, EarlyEntryIntoAFireLineFromTheStyleLine)
{
    // ルシアン 物理複合 uses 刀系 (10); 火炎系 (1) has thresholds 1, 2, ...
    plan_levels(1);
    ASSERT_EQ(param.m_style_xien, 10);
    unit.m_genom[2] = make_element(1, 0);
    EXPECT_EQ(terms().check_xien, -10000);

    param.m_init_use = true;
    param.m_init_level = 2;
    param.m_level = 3;
    validate();
    unit.m_genom[3] = make_element(1, 0);
    EXPECT_EQ(terms().check_xien, 0);
}

TEST_F(ScoreTest, StyleLineAtTheFirstLevelIsNoSwitch)
{
    plan_levels(1);
    param.m_skill_level[10][0] = 999;
    unit.m_genom[2] = make_element(10, 0);
    EXPECT_EQ(terms().check_xien, 0);
}

// With thresholds of 999 everywhere every examined switch is penalised, so
// the term counts the switches the walk examined.
TEST_F(ScoreTest, WalkStopsAtTheTenthReturn)
{
    plan_levels(40);
    for (auto& row : param.m_skill_level)
        for (int& threshold : row)
            threshold = 999;
    param.m_style_xien = param.m_start_xien = 2;
    // Lines 2, 4, 2, 4, ...: every 2 after a 4 is a return; the tenth return
    // is at level 21 and is not examined, nor is anything after it.
    for (int level = 2; level <= 41; level++)
        unit.m_genom[level] = make_element(level % 2 == 0 ? 4 : 2, 0);
    EXPECT_EQ(terms().check_xien, -19 * 10000);
}

TEST_F(ScoreTest, RisingLinesAreJudgedByTheFirstColumnOnly)
{
    plan_levels(5);
    for (auto& row : param.m_skill_level) {
        row[0] = 1;
        for (int j = 1; j < SKILL_COLUMNS; j++)
            row[j] = 999;
    }
    param.m_style_xien = param.m_start_xien = 0;
    const int lines[] = {1, 3, 3, 8, 20};
    for (int i = 0; i < 5; i++)
        unit.m_genom[2 + i] = make_element(lines[i], 0);
    EXPECT_EQ(terms().check_xien, 0);
    unit.m_genom[6] = make_element(2, 0);  // one return at the last level
    EXPECT_EQ(terms().check_xien, -10000);
}

// The evaluation's score is the sum of the terms of its results; a sum
// beyond the int range wraps.
TEST_F(ScoreTest, ScoreIsTheWrappingSumOfTheTerms)
{
    validate();
    const CGAevaluator evaluator(param);
    reseed(31);
    unit.genom_init(param);
    const int score = evaluator.eval(unit);
    const ScoreTerms t = evaluator.eval_score_terms(unit);
    EXPECT_EQ(int64_t(t.point) + t.status + t.hmsw + t.penarty + t.check_xien, score);
    EXPECT_EQ(evaluator.eval_score(unit), score);
    EXPECT_TRUE(unit.m_evaluated);

    CGAunit far = unit;
    far.m_point = 214000000;  // 2.14e9
    far.m_hp = 40000000;      // 2e7 at the default weight 0.01
    far.m_mp = 0;
    const ScoreTerms f = evaluator.eval_score_terms(far);
    ASSERT_EQ(f.point, 2140000000);
    ASSERT_EQ(f.hmsw, 20000000);
    const int64_t sum = int64_t(f.point) + f.status + f.hmsw + f.penarty + f.check_xien;
    ASSERT_GT(sum, INT_MAX);
    EXPECT_EQ(evaluator.eval_score(far), int(uint32_t(uint64_t(sum))));
}
