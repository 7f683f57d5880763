// The evaluation's shortcuts give the results of the plain rules they stand
// for: the raise count in closed form against raises bought one at a time
// from the cost table, the cost arithmetic against the table itself, the HP
// and MP term in integers against extended precision, and a restart from a
// caller's trace against one from the evaluation backups.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "build/GAunit_cost.h"
#include "build_fixture.h"

namespace {

struct Final {
    int stat[STAT_NUM];
    int hp, mp, point;
};

// The simulation exactly as the rules read: every raise priced from the
// 64 MiB cost table, one raise at a time.
Final simulate_by_table(const CGAparam& p, const CGAunit& unit)
{
    Final f;
    std::memcpy(f.stat, p.m_start_stat, sizeof f.stat);
    f.hp = f.mp = 0;
    f.point = p.m_start_point;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
        const int xien = element_xien_of(unit.m_genom[level]);
        const int stat = element_stat_of(unit.m_genom[level]);
        f.point += p.m_lvup_point[level];
        f.stat[g_tw_lvup_auto[xien].stat_main] += 100;
        f.stat[g_tw_lvup_auto[xien].stat_sub] += p.m_opt_random_rate;
        f.hp += p.m_lvup_auto_x2[0][xien];
        f.mp += p.m_lvup_auto_x2[1][xien];
        for (;;) {
            const int v = f.stat[stat];
            const int base = v < NEED_POINT_COLUMNS ? p.m_need_point[level * NEED_POINT_COLUMNS + v]
                                                    : p.m_need_point_base[level][255];
            const int cost = base + p.m_stat_cost[stat];
            if (f.point < cost)
                break;
            f.point -= cost;
            f.stat[stat] += 100;
            f.hp += p.m_lvup_manual_x2[0][stat];
            f.mp += p.m_lvup_manual_x2[1][stat];
        }
    }
    return f;
}

} // namespace

TEST_F(BuildTest, CostArithmeticEqualsTheCostTable)
{
    int mismatches = 0;
    for (int level = 2; level < LEVEL_NUM; level++) {
        for (int v = 0; v < NEED_POINT_COLUMNS; v++)
            mismatches += varnel_build::base_cost(level, v) != param->m_need_point[level * NEED_POINT_COLUMNS + v];
        for (int v : {65536, 1 << 20, INT32_MAX, -1, INT32_MIN})
            mismatches += varnel_build::base_cost(level, v) != param->m_need_point_base[level][255];
    }
    EXPECT_EQ(mismatches, 0);
}

// Random builds under settings that reach every cost run, with large point
// carries (initial points) and secondary gains that leave hundredths.
TEST_F(BuildTest, ClosedFormRaisesEqualRaisesOneByOne)
{
    struct Case {
        int chara, style, level, init_level, init_point, rate;
    };
    const Case cases[] = {{0, 0, 100, 0, 0, 50},     {8, 24, 255, 0, 0, 100}, {3, 10, 200, 60, 37, 0},
                          {5, 17, 255, 1, 5000, 73}, {11, 34, 30, 10, 900, 50}};
    for (const Case& c : cases) {
        param->initialize();
        param->m_chara = c.chara;
        param->m_style = c.style;
        param->m_level = c.level;
        param->m_opt_random_rate = c.rate;
        if (c.init_level > 0) {
            param->m_init_use = true;
            param->m_init_level = c.init_level;
            param->m_init_point = c.init_point;
            for (int s = 0; s < STAT_NUM; s++)
                param->m_init_stat[s] = 20 * s + 3;
        }
        validate();
        reseed(uint32_t(c.level * 31 + c.init_point));
        for (int round = 0; round < 200; round++) {
            CGAunit unit;
            unit.genom_init();
            unit.eval(true, nullptr);
            const Final f = simulate_by_table(*param, unit);
            const std::string where = std::to_string(c.level) + "/" + std::to_string(round);
            for (int s = 0; s < STAT_NUM; s++)
                ASSERT_EQ(CGAunit::m_backup_stat[param->m_genom_last][s], f.stat[s]) << where << " stat " << s;
            ASSERT_EQ(unit.m_hp, f.hp) << where;
            ASSERT_EQ(unit.m_mp, f.mp) << where;
            ASSERT_EQ(unit.m_point, f.point) << where;
        }
    }
}

// Weights near the usual ones, random doubles of every magnitude, products
// that fall on and next to halfway points of the 64-bit rounding.
TEST_F(BuildTest, HpMpTermEqualsTheExtendedPrecisionProduct)
{
    std::mt19937_64 gen(17);
    std::vector<double> weights = {0.01, 0.05, 0.3, 1.7, -0.01, 0.0, -0.0, 1e12, -1e12, DBL_MIN, DBL_TRUE_MIN, 1e-300,
                                   0.1 + 1e-17, 1.0 / 3.0, 2.5, 4294967296.0, std::ldexp(1.0, -40)};
    for (int k = 0; k < 300; k++) {
        double w;
        const uint64_t bits = gen();
        std::memcpy(&w, &bits, sizeof w);
        if (std::isfinite(w))
            weights.push_back(w);
        weights.push_back(std::ldexp(double(gen() % 1000000) / 1000.0, int(gen() % 60) - 50));
    }
    std::vector<int> values = {0, 1, -1, 50, 117, 23400, INT32_MAX, INT32_MIN, INT32_MAX - 1, 1 << 30};
    for (int k = 0; k < 200; k++)
        values.push_back(int(uint32_t(gen())));
    int mismatches = 0;
    for (double w : weights) {
        param->m_stat_wei_hp = w;
        param->m_stat_wei_mp = 0.0;
        for (int v : values) {
            CGAunit unit;
            unit.m_hp = v;  // the term weighs 50 x m_hp
            unit.m_mp = 0;
            unit.m_score = 0;
            unit.eval_score_hmsw();
            const long double product = (long double)int(uint32_t(v) * 50u) * (long double)w;
            int expected;
            if (product >= 2147483648.0L)
                expected = INT32_MAX;
            else if (product <= -2147483649.0L)
                expected = INT32_MIN;
            else
                expected = int(product);
            if (unit.m_score != expected && mismatches++ < 5)
                ADD_FAILURE() << "weight " << w << " hp " << v << ": " << unit.m_score << " vs " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A trace-based restart gives the results of a full evaluation, whatever the
// evaluation backups hold, and neither recording nor restarting touches them.
TEST_F(BuildTest, RestartFromATraceEqualsAFullEvaluation)
{
    param->m_level = 120;
    validate();
    reseed(23);
    CGAunit recorded;
    recorded.genom_init();
    auto trace = std::make_unique<EvalTrace>();
    const CGAunit before = recorded;
    recorded.record_trace(*trace);
    EXPECT_EQ(std::memcmp(&before, &recorded, sizeof recorded), 0);
    CGAunit other;
    other.genom_init();
    other.eval(true, nullptr);  // the backups now hold another build
    uint32_t backup[LEVEL_NUM];
    std::memcpy(backup, CGAunit::m_backup_genom, sizeof backup);
    for (int round = 0; round < 300; round++) {
        CGAunit trial = recorded;
        const int i = param->m_genom_first + int(gen_rand32() % uint32_t(param->m_genom_last - param->m_genom_first));
        const int j = i + 1 + int(gen_rand32() % uint32_t(param->m_genom_last - i));
        if (round % 3 == 0)
            trial.genom_modify_swap_element(i, j);
        else if (round % 3 == 1)
            trial.m_genom[i] = trial.element_mutate(trial.m_genom[i]);
        trial.m_evaluated = false;
        CGAunit full = trial;
        const int score = trial.eval_from(*trace);
        EXPECT_EQ(score, full.eval(true, nullptr)) << round;
        EXPECT_EQ(std::memcmp(trial.m_stat, full.m_stat, sizeof trial.m_stat), 0) << round;
        EXPECT_EQ(trial.m_hp, full.m_hp);
        EXPECT_EQ(trial.m_mp, full.m_mp);
        EXPECT_EQ(trial.m_point, full.m_point);
        EXPECT_TRUE(trial.m_evaluated);
        other.eval(true, nullptr);
    }
    CGAunit unchanged = other;
    unchanged.m_evaluated = false;
    unchanged.eval_from(*trace);
    EXPECT_EQ(std::memcmp(backup, CGAunit::m_backup_genom, sizeof backup), 0);
}

namespace {

// The genome-only terms as the rules walk them, level by level.
struct WalkedTerms {
    int penalties;
    int early;
};

WalkedTerms walk_levels(const CGAparam& p, const uint32_t* genom)
{
    WalkedTerms t{0, 0};
    for (int level = p.m_genom_first + 1; level <= p.m_genom_last; level++) {
        if (element_xien_of(genom[level]) != element_xien_of(genom[level - 1]))
            t.penalties += p.m_penalty_xien;
        if (element_stat_of(genom[level]) != element_stat_of(genom[level - 1]))
            t.penalties += p.m_penalty_stat;
    }
    int previous = p.m_style_xien;
    int returns = 0;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
        const int xien = element_xien_of(genom[level]);
        if (xien == previous)
            continue;
        if (xien < previous)
            returns++;
        if (returns == SKILL_COLUMNS)
            break;
        previous = xien;
        if (p.m_skill_level[xien][returns] >= level)
            t.early++;
    }
    return t;
}

// A build of few distinct elements, so that its lines switch back and
// forth and the walk meets its tenth return on long plans.
void draw_switching_build(CGAunit& unit, int first, int last)
{
    const uint32_t elements[] = {make_element(1, 0), make_element(9, 2), make_element(5, 2), make_element(3, 6)};
    uint32_t element = elements[0];
    for (int level = first; level <= last; level++) {
        if (gen_rand32() % 3 == 0)
            element = elements[gen_rand32() % 4];
        unit.m_genom[level] = element;
    }
}

} // namespace

// The switch masks are built four levels at a time in 64-level words; plans
// of every length and start (initial states) meet every tail and every word
// boundary.
TEST_F(BuildTest, SwitchMasksGiveTheTermsOfTheLevelWalk)
{
    reseed(77);
    int mismatches = 0;
    for (int round = 0; round < 600; round++) {
        param->initialize();
        param->m_level = 4 + int(gen_rand32() % 252);
        if (round % 3 == 0) {
            param->m_init_use = true;
            param->m_init_level = 1 + int(gen_rand32() % uint32_t(param->m_level - 3));
        }
        param->m_opt_penalty_xien = 0.37;
        param->m_opt_penalty_stat = 0.11;
        validate();
        CGAunit unit;
        if (round % 2 == 0)
            unit.genom_init();
        else
            draw_switching_build(unit, param->m_genom_first, param->m_genom_last);
        unit.m_genom[param->m_genom_first - 1] = make_element(20, 4);  // never compared
        const WalkedTerms expected = walk_levels(*param, unit.m_genom);
        CGAunit penalties = unit;
        penalties.m_score = 0;
        penalties.eval_score_penarty();
        CGAunit early = unit;
        early.m_score = 0;
        early.eval_score_check_xien();
        CGAunit both = unit;
        both.m_score = 0;
        both.eval_score_switches();
        const bool same = penalties.m_score == -expected.penalties && early.m_score == -10000 * expected.early &&
                          both.m_score == penalties.m_score + early.m_score;
        if (!same && mismatches++ < 5)
            ADD_FAILURE() << "levels " << param->m_genom_first << ".." << param->m_genom_last;
    }
    EXPECT_EQ(mismatches, 0);
}

// A build resumed from the trace of another build that shares its genome
// up to the restart gets the results of a full evaluation and a trace equal
// to its own from the start; a resume at the end only scores the traced
// final state.
TEST_F(BuildTest, ResumeFromAnotherBuildsTraceEqualsAFullEvaluation)
{
    param->m_level = 150;
    validate();
    reseed(31);
    const int first = param->m_genom_first;
    const int last = param->m_genom_last;
    const size_t rows = size_t(last - first + 2);
    std::vector<LevelState> parent(rows), child(rows), alone(rows);
    for (int round = 0; round < 300; round++) {
        CGAunit source;
        source.genom_init();
        source.eval_resume(nullptr, first, parent.data());
        CGAunit unit = source;
        const int level = first + int(gen_rand32() % uint32_t(last - first + 1));
        unit.m_genom[level] = unit.element_mutate(unit.m_genom[level]);
        if (round % 2 == 1)
            unit.m_genom[last] = unit.element_mutate(unit.m_genom[last]);
        unit.m_evaluated = false;
        int restart = first;
        while (restart <= last && unit.m_genom[restart] == source.m_genom[restart])
            restart++;
        CGAunit full = unit;
        const int score = full.eval(true, nullptr);
        CGAunit fresh = unit;
        fresh.eval_resume(nullptr, first, alone.data());
        ASSERT_EQ(unit.eval_resume(parent.data(), restart, child.data()), score) << round;
        EXPECT_EQ(std::memcmp(unit.m_stat, full.m_stat, sizeof unit.m_stat), 0) << round;
        EXPECT_EQ(unit.m_hp, full.m_hp) << round;
        EXPECT_EQ(unit.m_mp, full.m_mp) << round;
        EXPECT_EQ(unit.m_point, full.m_point) << round;
        EXPECT_TRUE(unit.m_evaluated);
        for (size_t r = 0; r < rows; r++) {
            ASSERT_EQ(std::memcmp(child[r].stat, alone[r].stat, sizeof child[r].stat), 0) << round << " row " << r;
            ASSERT_EQ(child[r].hp, alone[r].hp) << round << " row " << r;
            ASSERT_EQ(child[r].mp, alone[r].mp) << round << " row " << r;
            ASSERT_EQ(child[r].point, alone[r].point) << round << " row " << r;
        }
        CGAunit again = unit;
        again.m_evaluated = false;
        EXPECT_EQ(again.eval_resume(child.data(), last + 1, child.data()), score) << round;
    }
}
