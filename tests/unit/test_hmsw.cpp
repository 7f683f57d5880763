// Ranges of the final HP, MP, SP and Weight.
#include <vector>

#include "build_fixture.h"

namespace {

constexpr int HP = 0;
constexpr int MP = 1;

struct Range {
    int min, max, prob_min, prob_max, mean;
};

Range range_of(const int* hmsw, int quantity)
{
    const int* f = hmsw + 5 * quantity;
    return {f[0], f[1], f[2], f[3], f[4]};
}

void expect_range(const Range& got, const Range& want)
{
    EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(got.max, want.max);
    EXPECT_EQ(got.prob_min, want.prob_min);
    EXPECT_EQ(got.prob_max, want.prob_max);
    EXPECT_EQ(got.mean, want.mean);
}

} // namespace

class HmswTest : public BuildTest {
protected:
    int xien_count[XIEN_NUM] = {};
    int stat_count[STAT_NUM] = {};
    int hmsw[20];
    CGAunit unit;

    Range distribution(int quantity)
    {
        unit.calc_hmsw_distribution(hmsw, xien_count, stat_count);
        return range_of(hmsw, quantity);
    }

    void with_initial_state()
    {
        param->m_init_use = true;
        param->m_init_level = 50;
    }
};

TEST_F(HmswTest, OneLevelCoversTheWholeRangeAboveTheStyleValue)
{
    validate();  // style 0: HP 220 at level 1
    xien_count[0] = 1;  // 無属性: HP 3..8
    expect_range(distribution(HP), {223, 228, 223, 228, 225});
}

TEST_F(HmswTest, TenLevelsGiveAnAsymmetricCentralRange)
{
    with_initial_state();
    validate();
    xien_count[0] = 10;
    expect_range(distribution(HP), {30, 80, 36, 73, 55});
}

TEST_F(HmswTest, NoLevelsGiveTheFixedValuesOnly)
{
    validate();
    const int base[4] = {220, 50, 1000, 1100};
    unit.calc_hmsw_distribution(hmsw, xien_count, stat_count);
    for (int r = 0; r < 4; r++)
        expect_range(range_of(hmsw, r), {base[r], base[r], base[r], base[r], base[r]});
}

TEST_F(HmswTest, RaisesAddTheirFixedGainsToEveryBound)
{
    with_initial_state();
    validate();
    xien_count[0] = 1;
    stat_count[3] = 2;  // DEF: 60 HP each
    stat_count[2] = 1;  // INT: 1 HP
    expect_range(distribution(HP), {124, 129, 124, 129, 126});
}

TEST_F(HmswTest, CoreCentralRanges)
{
    validate();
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
        unit.calc_hmsw_distribution_core(int(row.lo.size()), row.lo.data(), row.hi.data(), row.times.data(), 99.99,
                                         out_lo, out_hi);
        EXPECT_EQ(out_lo, row.out_lo) << row.times[0];
        EXPECT_EQ(out_hi, row.out_hi) << row.times[0];
    }
}

TEST_F(HmswTest, TotalsAboveTheLimitAreCappedAfterTheMean)
{
    // MP: 30 levels of 3..7 give 90..210; 243 INT raises add 4860, so the
    // range 4950..5070 straddles the limit 5000 and the mean is 5010.
    with_initial_state();
    validate();
    xien_count[0] = 30;
    stat_count[2] = 243;
    const Range mp = distribution(MP);
    EXPECT_EQ(mp.min, 4950);
    EXPECT_EQ(mp.max, 5000);
    EXPECT_EQ(mp.mean, 5000);
    EXPECT_GT(mp.prob_min, 4950);
    EXPECT_LE(mp.prob_max, 5000);
}

TEST_F(HmswTest, FullEvaluationCountsLevelsAndRaises)
{
    validate();
    reseed(77);
    unit.genom_init();
    unit.eval(true, hmsw);
    // m_hp and m_mp are twice the expected gain, the midpoint of min and max.
    const Range hp = range_of(hmsw, HP);
    const Range mp = range_of(hmsw, MP);
    EXPECT_EQ(hp.min + hp.max, unit.m_hp + 2 * 220);
    EXPECT_EQ(mp.min + mp.max, unit.m_mp + 2 * 50);
    EXPECT_LE(hp.min, hp.prob_min);
    EXPECT_LT(hp.prob_min, hp.prob_max);
    EXPECT_LE(hp.prob_max, hp.max);
}
