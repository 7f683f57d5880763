// What chance does to a plan: the chance of each target under the random
// secondary gains, the targets at a chance in the score, and HP and MP
// beyond the game's limits.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "build_fixture.h"
#include "unit/GAevaluator_risk.h"

using varnel_unit::LimitExcess;
using varnel_unit::SecondaryGains;
using varnel_unit::count_lines;

namespace {

constexpr int HP = 0;
constexpr int MP = 1;

} // namespace

TEST(SecondaryGainsTest, ExactSmallCases)
{
    struct Row {
        int rate, n, k;
        double chance;
    };
    const Row rows[] = {
        {50, 3, 2, 0.5},   {50, 3, 3, 0.125}, {50, 3, 0, 1.0},   {50, 3, 4, 0.0},  {30, 2, 1, 0.51},
        {30, 2, 2, 0.09},  {0, 5, 1, 0.0},    {100, 5, 5, 1.0},  {50, 0, 0, 1.0},  {50, 0, 1, 0.0},
        {50, 10, 6, 386.0 / 1024}, {1, 254, 1, 1 - std::pow(0.99, 254)},
    };
    const SecondaryGains gains50(50, 10);
    for (const Row& row : rows) {
        const SecondaryGains gains(row.rate, 254);
        EXPECT_NEAR(gains.at_least(row.n, row.k), row.chance, 1e-15) << row.rate << " " << row.n << " " << row.k;
    }
    // At least one of three with 87.5 %, two with 50 %.
    EXPECT_EQ(gains50.reached_at(3, 87.5), 1);
    EXPECT_EQ(gains50.reached_at(3, 87.6), 0);
    EXPECT_EQ(gains50.reached_at(3, 50), 2);
    EXPECT_EQ(gains50.reached_at(3, 100), 0);
    EXPECT_EQ(SecondaryGains(100, 10).reached_at(7, 100), 7);
    EXPECT_EQ(SecondaryGains(0, 10).reached_at(7, 50), 0);
}

class RiskTest : public BuildTest {
protected:
    std::unique_ptr<EvalTrace> trace = std::make_unique<EvalTrace>();
    CGAunit unit;

    // A random plan to `level`, simulated into the trace.
    void random_plan(int level, uint32_t seed)
    {
        param.m_level = level;
        validate();
        reseed(seed);
        unit.genom_init(param);
        const CGAevaluator evaluator(param);
        evaluator.eval(unit, *trace);
    }

    const int* final_stats() const { return trace->after[param.m_genom_last].stat; }
};

// Each planned level is played as a player plays it: the line's main stat
// gains a point, its secondary stat a point with the random rate, and the
// raises the plan bought at that level are bought; the share of runs that
// end at or above each target is the chance told.
TEST_F(RiskTest, ChanceOfEachTargetMatchesSimulatedLevelUps)
{
    for (const int rate : {50, 23}) {
        param.m_opt_random_rate = rate;
        random_plan(70, 5 + rate);
        int targets[STAT_NUM];
        for (int s = 0; s < STAT_NUM; s++) {
            targets[s] = (final_stats()[s] + 50) / 100;
            param.m_stat_min[s] = targets[s];
        }
        validate();
        const CGAevaluator evaluator(param);
        double chance[STAT_NUM];
        evaluator.target_chances(*trace, chance);

        std::mt19937 random(1234);
        std::bernoulli_distribution secondary(rate / 100.0);
        constexpr int RUNS = 40000;
        int met[STAT_NUM] = {};
        for (int run = 0; run < RUNS; run++) {
            int stat[STAT_NUM];
            for (int s = 0; s < STAT_NUM; s++)
                stat[s] = param.m_start_stat[s];
            for (int level = param.m_genom_first; level <= param.m_genom_last; level++) {
                const int x = element_xien_of(unit.m_genom[level]);
                stat[g_tw_lvup_auto[x].stat_main] += 100;
                stat[g_tw_lvup_auto[x].stat_sub] += secondary(random) ? 100 : 0;
                stat[element_stat_of(unit.m_genom[level])] += 100 * trace->after[level].raises;
            }
            for (int s = 0; s < STAT_NUM; s++)
                met[s] += stat[s] >= 100 * targets[s];
        }
        for (int s = 0; s < STAT_NUM; s++) {
            const double share = double(met[s]) / RUNS;
            const double sigma = std::sqrt(std::max(chance[s] * (1 - chance[s]), 1e-6) / RUNS);
            EXPECT_NEAR(share, chance[s], 5 * sigma + 1e-9) << "rate " << rate << " stat " << s;
        }
    }
}

// Three levels of 火炎系 (secondary DEX) from level 1, nothing raised by
// hand but STAB: DEX ends at the style's value plus one point per gain.
TEST_F(RiskTest, ChanceCountsTheGainsStillNeeded)
{
    param.m_level = 4;
    param.m_ga_unit_twice = 0;
    validate();
    fill_range(unit, make_element(1, 0));
    const CGAevaluator plain(param);
    plain.eval(unit, *trace);
    const int dex = param.m_start_stat[5] / 100;
    const double want[] = {1.0, 1.0, 0.875, 0.5, 0.125, 0.0};
    for (int extra = 0; extra < 6; extra++) {
        param.m_stat_min[5] = dex + extra - 1;
        if (param.m_stat_min[5] < 0)
            continue;
        validate();
        const CGAevaluator evaluator(param);
        double chance[STAT_NUM];
        evaluator.target_chances(*trace, chance);
        EXPECT_DOUBLE_EQ(chance[5], want[extra]) << extra;
        EXPECT_DOUBLE_EQ(chance[6], 1.0);  // AGI: target 0
    }
}

// At a chance, a stat whose secondary gains at that chance fall short of
// its target is priced at that value; the terms add up to the score, and a
// resumed simulation scores as a full one.
TEST_F(RiskTest, TargetsAtAChancePriceTheShortfallAtTheQuantile)
{
    param.m_level = 120;
    validate();
    reseed(9);
    unit.genom_init(param);
    const CGAevaluator plain(param);
    plain.eval(unit, *trace);
    for (int s = 0; s < STAT_NUM; s++)
        param.m_stat_min[s] = std::min(255, final_stats()[s] / 100);
    param.m_opt_target_confidence = 95;
    validate();
    const CGAevaluator evaluator(param);
    ASSERT_TRUE(evaluator.has_risk_terms());
    CGAunit scored = unit;
    scored.m_evaluated = false;
    evaluator.eval(scored, *trace);
    const ScoreTerms t = evaluator.eval_score_terms(scored, *trace);
    EXPECT_LT(t.target_margin, 0);
    EXPECT_EQ(t.beyond_limit, 0);
    EXPECT_EQ(scored.m_score, t.point + t.status + t.hmsw + t.penarty + t.check_xien + t.target_margin);

    // By hand: n levels with a stat as their secondary stat; at 95 % at
    // least k of them bring their point.
    const auto lines = count_lines(unit.m_genom, param.m_genom_first, param.m_genom_last);
    const SecondaryGains gains(param.m_opt_random_rate, 254);
    int margin = 0;
    for (int s = 0; s < STAT_NUM; s++) {
        int n = 0;
        for (int x = 0; x < XIEN_NUM; x++)
            n += g_tw_lvup_auto[x].stat_sub == s ? lines.line[x] : 0;
        const int at = final_stats()[s] - param.m_opt_random_rate * n + 100 * gains.reached_at(n, 95);
        const int target = param.m_stat_min_scaled[s];
        if (at < target && param.m_stat_wei[s] != 0) {
            const int v = scored.m_stat[s];
            const int before = v < target ? 10 * (v - target) : param.m_stat_wei[s] * (std::min(v, param.m_stat_max_scaled[s]) - target);
            margin += 10 * (at - target) - before;
        }
    }
    EXPECT_EQ(t.target_margin, margin);

    CGAunit resumed = unit;
    resumed.m_evaluated = false;
    std::vector<LevelState> rows(size_t(evaluator.search_trace_rows()));
    evaluator.eval_resume(resumed, nullptr, param.m_genom_first, rows.data());
    EXPECT_EQ(resumed.m_score, scored.m_score);
}

// The tables of LimitExcess against the exact distribution the report
// draws, on plans whose HP or MP straddles the limit: the lines of three
// widths of HP gain and two of MP, and raises of DEF (60 HP) or INT and MR
// (20 MP), from a start state with points to spare.
TEST_F(RiskTest, LimitExcessMatchesTheExactDistribution)
{
    param.m_level = 255;
    param.m_init_use = true;
    param.m_init_level = 1;
    param.m_init_point = 1200;
    validate();
    const CGAevaluator evaluator(param);
    // HP: 刀系, 無属性 and 電撃系 (widths 10, 5, 6); MP: 無属性, 電撃系,
    // 剣系, 白魔法 (widths 4, 4, 2, 5).
    const int lines[2][5] = {{10, 10, 10, 0, 5}, {0, 5, 9, 6, 2}};
    int straddled[2] = {};
    for (int quantity : {HP, MP}) {
        const LimitExcess tables(param, quantity);
        for (int raised = 0; raised <= 254; raised += 9) {
            for (int level = param.m_genom_first; level <= param.m_genom_last; level++) {
                const int k = level - param.m_genom_first;
                const int stat = k < raised ? (quantity == HP ? 3 : 2) : (quantity == HP ? 3 : 4);
                unit.m_genom[level] = make_element(lines[quantity][(k / 7) % 5], k < raised ? stat : 0);
            }
            unit.m_evaluated = false;
            evaluator.eval(unit, *trace);
            const HmswDistribution d = evaluator.hmsw_distribution(*trace, quantity);
            long double want = 0;
            for (size_t i = 0; i < d.probability.size(); i++)
                want += d.probability[i] * std::max<long double>(0, d.first + int64_t(i) - d.limit);
            const int64_t highest = d.first + int64_t(d.probability.size()) - 1;
            straddled[quantity] += d.first < d.limit && highest > d.limit;
            const auto counts = count_lines(unit.m_genom, param.m_genom_first, param.m_genom_last);
            const double got = tables.excess(counts, quantity == HP ? unit.m_hp : unit.m_mp);
            EXPECT_NEAR(got, double(want), 1e-9 * (1 + double(want))) << quantity << " " << raised;
            EXPECT_DOUBLE_EQ(evaluator.limit_excess(unit, *trace, quantity), got);
        }
    }
    EXPECT_GT(straddled[HP], 3);
    EXPECT_GT(straddled[MP], 3);
}

// With opt_cap_hpmp the HP and MP term pays only for what the game keeps:
// the expected excess times 100 times the weight is taken off.
TEST_F(RiskTest, CappedHpAndMpTakeTheExcessOff)
{
    param.m_chara = 8;
    param.m_style = 24;
    param.m_level = 255;
    param.m_stat_wei_mp = 0.1;
    param.m_opt_cap_hpmp = true;
    validate();
    const CGAevaluator evaluator(param);
    for (int level = param.m_genom_first; level <= param.m_genom_last; level++)  // 氷結系, INT then MR
        unit.m_genom[level] = make_element(2, level < 130 ? 2 : 4);
    evaluator.eval(unit, *trace);
    const ScoreTerms t = evaluator.eval_score_terms(unit, *trace);
    const double excess = evaluator.limit_excess(unit, *trace, MP);
    ASSERT_GT(excess, 1000);
    EXPECT_EQ(t.beyond_limit, -evaluator.limit_excess_points(excess, MP));
    EXPECT_EQ(evaluator.limit_excess_points(excess, MP), int(excess * 100 * 0.1));
    EXPECT_EQ(unit.m_score, t.point + t.status + t.hmsw + t.penarty + t.check_xien + t.beyond_limit);
}
