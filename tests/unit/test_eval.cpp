// Simulation of a build: full and incremental evaluation, raise costs, the
// cap and the per-level record.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "build_fixture.h"

namespace {

struct Result {
    int stat[STAT_NUM];
    int hp;
    int mp;
    int point;
    int score;
};

Result result_of(const CGAunit& unit)
{
    Result r;
    for (int s = 0; s < STAT_NUM; s++)
        r.stat[s] = unit.m_stat[s];
    r.hp = unit.m_hp;
    r.mp = unit.m_mp;
    r.point = unit.m_point;
    r.score = unit.m_score;
    return r;
}

void expect_same(const Result& a, const Result& b, const std::string& where)
{
    for (int s = 0; s < STAT_NUM; s++)
        EXPECT_EQ(a.stat[s], b.stat[s]) << where << " stat " << s;
    EXPECT_EQ(a.hp, b.hp) << where;
    EXPECT_EQ(a.mp, b.mp) << where;
    EXPECT_EQ(a.point, b.point) << where;
    EXPECT_EQ(a.score, b.score) << where;
}

// Settings under which incremental evaluation is checked.
struct Scenario {
    std::string name;
    int chara;
    int style;
    int level;
    bool init_use;
    int init_level;
    int init_point;
    int random_rate;
};

} // namespace

class EvalTest : public BuildTest {
protected:
    // Starts from level `init_level` + 1 with the given points and stats.
    void start_from(int init_level, int init_point, const std::vector<int>& init_stat)
    {
        param->m_init_use = true;
        param->m_init_level = init_level;
        param->m_init_point = init_point;
        for (int s = 0; s < STAT_NUM; s++)
            param->m_init_stat[s] = init_stat[s];
    }

    // A population that a genome range of one level can hold.
    static void one_level_population()
    {
        param->m_ga_unit_twice = 0;
        param->m_ga_unit_swap = 0;
        param->m_ga_unit_unif = 10;
    }

    // An incremental evaluation of `other` after a full one of `recorded`,
    // against a full evaluation of `other`.
    void check_incremental(CGAunit recorded, CGAunit other, const std::string& where)
    {
        recorded.eval(true, nullptr);
        other.m_evaluated = false;
        CGAunit incremental = other;
        incremental.eval(false, nullptr);
        CGAunit full = other;
        full.eval(true, nullptr);
        expect_same(result_of(incremental), result_of(full), where);
        EXPECT_TRUE(incremental.m_evaluated);
    }
};

TEST_F(EvalTest, IncrementalEqualsFullAfterAnotherGenome)
{
    const std::vector<Scenario> scenarios = {
        {"defaults", 0, 0, 100, false, 0, 0, 50},
        {"level 255, rate 100", 8, 24, 255, false, 0, 0, 100},
        {"initial state", 3, 10, 150, true, 40, 37, 0},
        {"two levels", 11, 33, 3, false, 0, 0, 50},
    };
    for (const Scenario& sc : scenarios) {
        param->initialize();
        param->m_chara = sc.chara;
        param->m_style = sc.style;
        param->m_level = sc.level;
        param->m_opt_random_rate = sc.random_rate;
        param->m_ga_unit_twice = sc.level >= 4 ? 100 : 0;
        if (sc.init_use)
            start_from(sc.init_level, sc.init_point, {10, 20, 30, 40, 50, 60, 70});
        validate();
        reseed(1000 + sc.level);
        const int first = param->m_genom_first;
        const int last = param->m_genom_last;
        for (int round = 0; round < 60; round++) {
            CGAunit recorded;
            recorded.genom_init();
            CGAunit random;
            random.genom_init();
            check_incremental(recorded, random, sc.name + " random");
            for (int level : {first, (first + last) / 2, last}) {
                CGAunit changed = recorded;
                changed.m_genom[level] = changed.element_mutate(changed.m_genom[level]);
                check_incremental(recorded, changed, sc.name + " changed at " + std::to_string(level));
            }
            check_incremental(recorded, recorded, sc.name + " unchanged");
        }
    }
}

TEST_F(EvalTest, CachedScoreIsReturnedWithoutWork)
{
    validate();
    reseed(1);
    CGAunit unit;
    unit.genom_init();
    unit.m_evaluated = true;
    unit.m_score = 4321;
    unit.m_hp = -5;
    int hmsw[20];
    for (int& v : hmsw)
        v = -77;
    EXPECT_EQ(unit.eval(false, hmsw), 4321);
    EXPECT_EQ(unit.m_hp, -5);
    for (int v : hmsw)
        EXPECT_EQ(v, -77);
}

TEST_F(EvalTest, FullEvaluationRewritesTheRecordFromTheStartState)
{
    validate();
    reseed(2);
    CGAunit a;
    a.genom_init();
    CGAunit b;
    b.genom_init();
    const int score_a = a.eval(true, nullptr);
    b.eval(true, nullptr);
    for (int level = 2; level <= 100; level++)
        ASSERT_EQ(CGAunit::m_backup_genom[level], b.m_genom[level]);
    a.m_hp = 999999;
    EXPECT_EQ(a.eval(true, nullptr), score_a);
    for (int level = 2; level <= 100; level++)
        ASSERT_EQ(CGAunit::m_backup_genom[level], a.m_genom[level]);
    EXPECT_EQ(CGAunit::m_backup_point[100], a.m_point);
    EXPECT_EQ(CGAunit::m_backup_hpmp[100][0], a.m_hp);
}

TEST_F(EvalTest, FirstLevelDifferenceStartsFromTheStartState)
{
    start_from(9, 6, {1, 2, 3, 4, 5, 6, 7});
    param->m_level = 10;  // one planned level: 10
    one_level_population();
    param->m_opt_random_rate = 0;
    validate();
    CGAunit recorded;
    recorded.m_genom[10] = make_element(8, 6);   // 共通系, AGI
    recorded.eval(true, nullptr);
    CGAunit unit;
    unit.m_genom[10] = make_element(8, 0);       // 共通系, STAB
    unit.eval(false, nullptr);
    // 6 + 3 points; STAB (extra cost 1) at 1 to 9 points costs 1 a raise.
    EXPECT_EQ(unit.m_stat[0], 1000);
    EXPECT_EQ(unit.m_stat[5], 700);               // DEX, the main stat of 共通系
    EXPECT_EQ(unit.m_stat[6], 700);               // AGI, its secondary, at rate 0
    EXPECT_EQ(unit.m_point, 0);
    EXPECT_EQ(unit.m_hp, 30 + 9 * 14);
    EXPECT_EQ(unit.m_mp, 4 + 9 * 2);
}

TEST_F(EvalTest, RaisesAtLevelTwoStopWhenThePointsRunOut)
{
    // INT has extra cost 3 for style 0; 剣系 raises STAB and DEX only.
    start_from(1, 8, {1, 1, 24, 1, 1, 1, 1});
    param->m_level = 3;
    param->m_ga_unit_twice = 0;
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 2);
    unit.m_genom[3] = make_element(9, 2);
    unit.eval(true, nullptr);
    EXPECT_EQ(CGAunit::m_backup_stat[2][2], 2600);   // raises cost 3, then 4
    EXPECT_EQ(CGAunit::m_backup_point[2], 3);
    // Level 3: 3 carried + 2; INT at 26 costs (3 + 130) / 125 + 3 = 4.
    EXPECT_EQ(CGAunit::m_backup_stat[3][2], 2700);
    EXPECT_EQ(unit.m_point, 1);
}

TEST_F(EvalTest, FractionalStatKeepsItsHundredthsAndPaysForTheWholePart)
{
    // 無属性 raises MR and gives INT the random rate; INT at 10.50 costs
    // (2 + 50) / 125 + 3 = 3, exactly the 1 + 2 points available.
    start_from(1, 1, {1, 1, 10, 1, 1, 1, 1});
    param->m_level = 2;
    one_level_population();
    param->m_opt_random_rate = 50;
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(0, 2);
    unit.eval(true, nullptr);
    EXPECT_EQ(unit.m_stat[2], 1150);
    EXPECT_EQ(unit.m_stat[4], 200);
    EXPECT_EQ(unit.m_point, 0);
}

TEST_F(EvalTest, SecondaryStatFollowsTheRandomRate)
{
    for (int rate : {0, 100}) {
        param->initialize();
        param->m_opt_random_rate = rate;
        param->m_stat_wei[0] = 1;
        validate();
        CGAunit unit;
        fill_range(unit, make_element(9, 0));  // 剣系: STAB main, DEX sub
        unit.eval(true, nullptr);
        EXPECT_EQ(unit.m_stat[5], 200 + rate * 99) << rate;
    }
}

TEST_F(EvalTest, StatAboveTheCapIsReportedAtTheCapButRecordedInFull)
{
    start_from(1, 0, {255, 1, 1, 1, 1, 1, 1});
    param->m_level = 2;
    one_level_population();
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 3);  // 剣系 raises STAB to 256
    unit.eval(true, nullptr);
    EXPECT_EQ(unit.m_stat[0], 25500);
    EXPECT_EQ(CGAunit::m_backup_stat[2][0], 25600);
}

TEST_F(EvalTest, StatValuesBeyondTheCostTableCostLikeColumn255)
{
    // From 256 points up every STAB raise at level 2 costs (2 + 1275) / 125
    // + 1 = 11, also far beyond the 65535 hundredths that the table covers.
    start_from(1, 100000, {255, 1, 1, 1, 1, 1, 1});
    param->m_level = 2;
    one_level_population();
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 0);
    unit.eval(true, nullptr);
    const int raises = 100002 / 11;
    EXPECT_EQ(CGAunit::m_backup_stat[2][0], 25600 + 100 * raises);
    EXPECT_EQ(unit.m_point, 100002 - 11 * raises);
    EXPECT_EQ(unit.m_hp, 34 + 14 * raises);
    EXPECT_EQ(unit.m_stat[0], 25500);
}

TEST_F(EvalTest, HugeInitialPointsWrapInsteadOfOverflowing)
{
    start_from(1, 0, {255, 1, 1, 1, 1, 1, 1});
    param->m_level = 2;
    one_level_population();
    validate();
    // Validation refuses so many start points; set after it, they show the
    // evaluation's own wrapping.
    param->m_start_point = 300000000;
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 0);
    unit.eval(true, nullptr);
    const int64_t raises = 300000002 / 11;
    EXPECT_EQ(unit.m_point, 300000002 - 11 * raises);
    EXPECT_EQ(CGAunit::m_backup_stat[2][0], int(uint32_t(25600 + 100 * raises)));
    EXPECT_EQ(unit.m_hp, 34 + 14 * raises);
}
