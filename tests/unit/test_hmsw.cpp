// Ranges of the final HP, MP, SP and Weight, from the levels of each skill
// line and the raises of each stat that a trace records.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "build_fixture.h"

namespace {

constexpr int HP = 0;
constexpr int MP = 1;

void expect_range(const HmswRange& got, const HmswRange& want, int quantity)
{
    EXPECT_EQ(got.min, want.min) << quantity;
    EXPECT_EQ(got.max, want.max) << quantity;
    EXPECT_EQ(got.prob_min, want.prob_min) << quantity;
    EXPECT_EQ(got.prob_max, want.prob_max) << quantity;
    EXPECT_EQ(got.mean, want.mean) << quantity;
}

} // namespace

class HmswTest : public BuildTest {
protected:
    std::unique_ptr<EvalTrace> trace = std::make_unique<EvalTrace>();
    HmswRange ranges[QUANTITY_NUM];

    // A plan of `levels` levels, from level 2 (the style's level-1 values
    // are added) or after an initial state at level 50 (they are not), and
    // a trace of it with every planned level in 無属性 (HP 3..8, MP 3..7)
    // and no raises.  The rows outside the plan hold levels and raises that
    // would show in the ranges if they were counted.
    void plan(int levels, bool initial_state)
    {
        if (initial_state) {
            param.m_init_use = true;
            param.m_init_level = 50;
        }
        param.m_level = (initial_state ? 50 : 1) + levels;
        if (levels < 3)
            param.m_ga_unit_twice = 0;
        if (levels < 2) {
            param.m_ga_unit_swap = 0;
            param.m_ga_unit_unif = 10;
        }
        validate();
        for (int level = 0; level < LEVEL_NUM; level++) {
            const bool planned = level >= param.m_genom_first && level <= param.m_genom_last;
            trace->genom[level] = planned ? make_element(0, 0) : make_element(9, 3);
            trace->after[level] = LevelState{};
            trace->after[level].raises = planned ? 0 : 1000;
        }
    }

    // The planned level `k` (0 for the first) with its stat and raises.
    void raise_at(int k, int stat, int raises)
    {
        const int level = param.m_genom_first + k;
        trace->genom[level] = make_element(element_xien_of(trace->genom[level]), stat);
        trace->after[level].raises = raises;
    }

    const HmswRange& distribution(int quantity)
    {
        const CGAevaluator evaluator(param);
        evaluator.calc_hmsw_distribution(*trace, ranges);
        return ranges[quantity];
    }
};

// Style 0 starts with HP 220, MP 50, SP 1000, Weight 1100; 無属性 adds
// 3..8, 3..7, 6..14 and 2..6.
TEST_F(HmswTest, OneLevelCoversTheWholeRangeAboveTheStyleValues)
{
    plan(1, false);
    const HmswRange want[QUANTITY_NUM] = {{223, 228, 223, 228, 225},
                                          {53, 57, 53, 57, 55},
                                          {1006, 1014, 1006, 1014, 1010},
                                          {1102, 1106, 1102, 1106, 1104}};
    for (int r = 0; r < QUANTITY_NUM; r++)
        expect_range(distribution(r), want[r], r);
}

TEST_F(HmswTest, TenLevelsGiveAnAsymmetricCentralRange)
{
    plan(10, true);
    expect_range(distribution(HP), {30, 80, 36, 73, 55}, HP);
}

// Two levels: HP 6..16, the central range the whole of it (one total in 36
// at each end is far above the tails cut off); 2 DEF raises add 60 HP each,
// 1 INT raise 1 HP.
TEST_F(HmswTest, RaisesAddTheirFixedGainsToEveryBound)
{
    plan(2, true);
    raise_at(0, 3, 2);
    raise_at(1, 2, 1);
    expect_range(distribution(HP), {127, 137, 127, 137, 132}, HP);
}

TEST_F(HmswTest, CoreCentralRanges)
{
    struct Row {
        std::vector<int> lo, hi, times;
        int out_lo, out_hi;
    };
    const std::vector<Row> rows = {
        {{0}, {1}, {1}, 0, 1},           // two values: the full range
        {{3}, {8}, {0}, 0, 0},           // nothing simulated: one total
        {{3}, {8}, {1}, 3, 8},
        {{3}, {8}, {10}, 36, 73},
        {{0, 3}, {1, 8}, {0, 10}, 36, 73},  // kinds that never occur change nothing
        {{2, 5}, {2, 5}, {3, 2}, 16, 16},   // fixed gains: one total
    };
    for (const Row& row : rows) {
        int out_lo = -1;
        int out_hi = -1;
        CGAevaluator::calc_hmsw_distribution_core(int(row.lo.size()), row.lo.data(), row.hi.data(),
                                                  row.times.data(), 99.99, out_lo, out_hi);
        EXPECT_EQ(out_lo, row.out_lo) << row.times[0];
        EXPECT_EQ(out_hi, row.out_hi) << row.times[0];
    }
}

TEST_F(HmswTest, TotalsAboveTheLimitAreCappedAfterTheMean)
{
    // MP: 30 levels of 3..7 give 90..210; 243 INT raises add 4860, so the
    // range 4950..5070 straddles the limit 5000 and the mean is 5010.
    plan(30, true);
    raise_at(7, 2, 243);
    const HmswRange& mp = distribution(MP);
    EXPECT_EQ(mp.min, 4950);
    EXPECT_EQ(mp.max, 5000);
    EXPECT_EQ(mp.mean, 5000);
    EXPECT_GT(mp.prob_min, 4950);
    EXPECT_LE(mp.prob_max, 5000);
}

// The evaluated plan's ranges count the levels and raises its simulation
// recorded: m_hp and m_mp are twice the expected gain, the midpoint of min
// and max above the style's values.
TEST_F(HmswTest, EvaluatedPlanCountsLevelsAndRaises)
{
    validate();
    const CGAevaluator evaluator(param);
    reseed(77);
    CGAunit unit;
    unit.genom_init(param);
    auto plan = std::make_unique<EvaluatedPlan>();
    evaluator.evaluate_plan(unit, *plan);
    const HmswRange& hp = plan->ranges[HP];
    const HmswRange& mp = plan->ranges[MP];
    EXPECT_EQ(hp.min + hp.max, plan->unit.m_hp + 2 * 220);
    EXPECT_EQ(mp.min + mp.max, plan->unit.m_mp + 2 * 50);
    EXPECT_LE(hp.min, hp.prob_min);
    EXPECT_LT(hp.prob_min, hp.prob_max);
    EXPECT_LE(hp.prob_max, hp.max);
    EXPECT_TRUE(plan->unit == unit);
    EXPECT_TRUE(plan->unit.m_evaluated);
    EXPECT_EQ(plan->unit.m_score, evaluator.eval(unit));
}

namespace {

// Every combination of the planned levels' gains, counted: the total of
// each, with its share of all combinations.
std::map<int64_t, double> enumerated_totals(const std::vector<std::pair<int, int>>& gains, int64_t fixed)
{
    std::map<int64_t, double> totals{{fixed, 1.0}};
    for (const auto& [low, high] : gains) {
        std::map<int64_t, double> next;
        for (const auto& [total, share] : totals)
            for (int g = low; g <= high; g++)
                next[total + g] += share / (high - low + 1);
        totals = next;
    }
    return totals;
}

std::pair<int, int> auto_gain(int xien, int quantity)
{
    const TWlvupAuto& a = g_tw_lvup_auto[xien];
    const std::pair<int, int> gains[QUANTITY_NUM] = {
        {a.hp_min, a.hp_max}, {a.mp_min, a.mp_max}, {a.sp_min, a.sp_max}, {a.weight_min, a.weight_max}};
    return gains[quantity];
}

int manual_gain(int stat, int quantity)
{
    const TWlvupManual& m = g_tw_lvup_manual[stat];
    const int gains[QUANTITY_NUM] = {m.hp, m.mp, m.sp, m.weight};
    return gains[quantity];
}

} // namespace

// The distribution is held to a count of every combination of gains, with
// the raises and (from level 1) the style's values as fixed amounts, and
// its lowest and highest totals are the report's range.
TEST_F(HmswTest, DistributionCountsEveryCombinationOfGains)
{
    const struct Case {
        bool initial_state;
        std::vector<int> xien;  // of each planned level
        int raised_stat, raises;  // bought at the second planned level
    } cases[] = {
        {false, {0, 1, 10}, 3, 2},
        {true, {9, 9, 4, 4, 15}, 2, 1},
        {true, {8}, 0, 0},
    };
    for (const Case& c : cases) {
        plan(int(c.xien.size()), c.initial_state);
        for (size_t k = 0; k < c.xien.size(); k++)
            trace->genom[param.m_genom_first + k] = make_element(c.xien[k], k == 1 ? c.raised_stat : 0);
        if (c.xien.size() > 1)
            raise_at(1, c.raised_stat, c.raises);
        const CGAevaluator evaluator(param);
        evaluator.calc_hmsw_distribution(*trace, ranges);
        for (int q = 0; q < QUANTITY_NUM; q++) {
            std::vector<std::pair<int, int>> gains;
            for (int x : c.xien)
                gains.push_back(auto_gain(x, q));
            const int style_value[QUANTITY_NUM] = {g_tw_style[0].hp, g_tw_style[0].mp, g_tw_style[0].sp,
                                                   g_tw_style[0].weight};
            const int64_t fixed =
                int64_t(manual_gain(c.raised_stat, q)) * c.raises + (c.initial_state ? 0 : style_value[q]);
            const std::map<int64_t, double> want = enumerated_totals(gains, fixed);
            const HmswDistribution got = evaluator.hmsw_distribution(*trace, q);
            ASSERT_EQ(got.probability.size(), want.size()) << q;
            EXPECT_EQ(got.first, want.begin()->first) << q;
            for (const auto& [total, share] : want)
                EXPECT_NEAR(got.probability[size_t(total - got.first)], share, 1e-12 * share) << q << " " << total;
            EXPECT_EQ(got.first, ranges[q].min) << q;
            EXPECT_EQ(got.first + int64_t(got.probability.size()) - 1, ranges[q].max) << q;
        }
    }
}
