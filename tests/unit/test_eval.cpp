// Simulation of a build: from the start state, resumed from another build's
// trace, the stored score, the trace of every level, and the worked numbers
// of the rules (raises at level 2, the hundredths of a stat, the secondary
// stat, the cap, values beyond the cost table, wrapping points), each also
// held level by level against the rules read plainly
// (support/reference_rules.h).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "build_fixture.h"
#include "support/reference_rules.h"

namespace ref = varnel_reference;

namespace {

bool same_state(const LevelState& st, const ref::Trace& t, int level)
{
    for (int s = 0; s < STAT_NUM; s++)
        if (st.stat[s] != t.stat[level][s])
            return false;
    return st.hp == t.hp[level] && st.mp == t.mp[level] && st.point == t.point[level] &&
           st.raises == t.raises[level];
}

void expect_results(const CGAunit& unit, const ref::Result& r, const std::string& where)
{
    for (int s = 0; s < STAT_NUM; s++)
        EXPECT_EQ(unit.m_stat[s], r.stat[s]) << where << " stat " << s;
    EXPECT_EQ(unit.m_hp, r.hp) << where;
    EXPECT_EQ(unit.m_mp, r.mp) << where;
    EXPECT_EQ(unit.m_point, r.point) << where;
    EXPECT_EQ(unit.m_score, r.score) << where;
    EXPECT_TRUE(unit.m_evaluated) << where;
}

// Settings under which resumed evaluation is checked.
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
    std::unique_ptr<EvalTrace> trace = std::make_unique<EvalTrace>();
    std::unique_ptr<ref::Trace> rules = std::make_unique<ref::Trace>();

    // Starts from level `init_level` + 1 with the given points and stats.
    void start_from(int init_level, int init_point, const std::vector<int>& init_stat)
    {
        param.m_init_use = true;
        param.m_init_level = init_level;
        param.m_init_point = init_point;
        for (int s = 0; s < STAT_NUM; s++)
            param.m_init_stat[s] = init_stat[s];
    }

    // A population that a genome range of one level can hold.
    void one_level_population()
    {
        param.m_ga_unit_twice = 0;
        param.m_ga_unit_swap = 0;
        param.m_ga_unit_unif = 10;
    }

    // Evaluates the build from the start into `trace` under the settings as
    // they are now, and holds its results and every traced level against
    // the rules.
    void evaluate(CGAunit& unit)
    {
        const CGAevaluator evaluator(param);
        const ref::Result expected = ref::evaluate(param, unit.m_genom, *rules);
        EXPECT_EQ(evaluator.eval(unit, *trace), expected.score);
        expect_results(unit, expected, "from the start");
        for (int level = param.m_genom_first - 1; level <= param.m_genom_last; level++)
            if (!same_state(trace->after[level], *rules, level)) {
                ADD_FAILURE() << "traced level " << level << " differs from the rules";
                return;
            }
    }
};

// eval_from resumes at the first level where the genome differs from the
// trace's, whatever that is: a wholly other genome, a change at the first,
// middle or last level, or no change at all; eval_retrace gives the same
// and leaves the trace of the other build.
TEST_F(EvalTest, ResumeFromAnotherBuildsTraceGivesTheRulesResults)
{
    const std::vector<Scenario> scenarios = {
        {"defaults", 0, 0, 100, false, 0, 0, 50},
        {"level 255, rate 100", 8, 24, 255, false, 0, 0, 100},
        {"initial state", 3, 10, 150, true, 40, 37, 0},
        {"two levels", 11, 33, 3, false, 0, 0, 50},
    };
    for (const Scenario& sc : scenarios) {
        param.initialize();
        param.m_chara = sc.chara;
        param.m_style = sc.style;
        param.m_level = sc.level;
        param.m_opt_random_rate = sc.random_rate;
        param.m_ga_unit_twice = sc.level >= 4 ? 100 : 0;
        if (sc.init_use)
            start_from(sc.init_level, sc.init_point, {10, 20, 30, 40, 50, 60, 70});
        validate();
        const CGAevaluator evaluator(param);
        reseed(1000 + sc.level);
        const int first = param.m_genom_first;
        const int last = param.m_genom_last;
        for (int round = 0; round < 60; round++) {
            CGAunit recorded;
            recorded.genom_init(param);
            evaluator.eval(recorded, *trace);
            std::vector<std::pair<std::string, CGAunit>> others;
            others.push_back({"random", CGAunit()});
            others.back().second.genom_init(param);
            for (int level : {first, (first + last) / 2, last}) {
                CGAunit changed = recorded;
                changed.m_genom[level] = CGAunit::element_mutate(param, changed.m_genom[level]);
                others.push_back({"changed at " + std::to_string(level), changed});
            }
            others.push_back({"unchanged", recorded});
            for (auto& [what, other] : others) {
                other.m_evaluated = false;
                CGAunit retraced = other;
                const ref::Result expected = ref::evaluate(param, other.m_genom, *rules);
                EXPECT_EQ(evaluator.eval_from(other, *trace), expected.score) << sc.name << " " << what;
                expect_results(other, expected, sc.name + " " + what);
                // Retraced, the trace is the other build's, level by level.
                auto copy = std::make_unique<EvalTrace>(*trace);
                EXPECT_EQ(evaluator.eval_retrace(retraced, *copy), expected.score) << sc.name << " " << what;
                expect_results(retraced, expected, sc.name + " retraced " + what);
                for (int level = first; level <= last; level++) {
                    EXPECT_EQ(copy->genom[level], other.m_genom[level]) << sc.name << " " << what << " " << level;
                    EXPECT_TRUE(same_state(copy->after[level], *rules, level))
                        << sc.name << " " << what << " retraced level " << level;
                }
            }
        }
    }
}

TEST_F(EvalTest, StoredScoreIsReturnedWithoutWork)
{
    validate();
    const CGAevaluator evaluator(param);
    reseed(1);
    CGAunit other;
    other.genom_init(param);
    evaluator.eval(other, *trace);
    CGAunit unit;
    unit.genom_init(param);
    unit.m_evaluated = true;
    unit.m_score = 4321;
    unit.m_hp = -5;
    unit.m_stat[2] = -6;
    EXPECT_EQ(evaluator.eval(unit), 4321);
    EXPECT_EQ(evaluator.eval_from(unit, *trace), 4321);
    EXPECT_EQ(unit.m_hp, -5);
    EXPECT_EQ(unit.m_stat[2], -6);
    EXPECT_EQ(unit.m_score, 4321);
}

// A traced evaluation always simulates from the start state, also a build
// marked evaluated, and rewrites every level of the trace, whatever build
// the trace held before.
TEST_F(EvalTest, TraceRecordsEveryLevelFromTheStartWhateverWasEvaluatedBefore)
{
    start_from(20, 300, {30, 5, 12, 8, 9, 40, 1});
    validate();
    const CGAevaluator evaluator(param);
    reseed(2);
    CGAunit a;
    a.genom_init(param);
    CGAunit b;
    b.genom_init(param);
    CGAunit plain = a;
    const int score_a = evaluator.eval(plain);
    evaluator.eval(b, *trace);
    for (int level = param.m_genom_first; level <= param.m_genom_last; level++)
        ASSERT_EQ(trace->genom[level], b.m_genom[level]) << level;
    a.m_evaluated = true;
    a.m_score = score_a + 1;
    a.m_hp = 999999;
    evaluate(a);
    EXPECT_EQ(a.m_score, score_a);
    EXPECT_EQ(a.m_hp, plain.m_hp);
    for (int level = param.m_genom_first; level <= param.m_genom_last; level++)
        ASSERT_EQ(trace->genom[level], a.m_genom[level]) << level;
    EXPECT_EQ(trace->after[param.m_genom_first - 1].point, 300);
    EXPECT_EQ(trace->after[param.m_genom_last].point, a.m_point);
    EXPECT_EQ(trace->after[param.m_genom_last].hp, a.m_hp);
}

TEST_F(EvalTest, FirstLevelDifferenceStartsFromTheStartState)
{
    start_from(9, 6, {1, 2, 3, 4, 5, 6, 7});
    param.m_level = 10;  // one planned level: 10
    one_level_population();
    param.m_opt_random_rate = 0;
    validate();
    const CGAevaluator evaluator(param);
    CGAunit recorded;
    recorded.m_genom[10] = make_element(8, 6);   // 共通系, AGI
    evaluator.eval(recorded, *trace);
    CGAunit unit;
    unit.m_genom[10] = make_element(8, 0);       // 共通系, STAB
    evaluator.eval_from(unit, *trace);
    // 6 + 3 points; STAB (extra cost 1) at 1 to 9 points costs 1 a raise.
    EXPECT_EQ(unit.m_stat[0], 1000);
    EXPECT_EQ(unit.m_stat[5], 700);               // DEX, the main stat of 共通系
    EXPECT_EQ(unit.m_stat[6], 700);               // AGI, its secondary, at rate 0
    EXPECT_EQ(unit.m_point, 0);
    EXPECT_EQ(unit.m_hp, 30 + 9 * 14);
    EXPECT_EQ(unit.m_mp, 4 + 9 * 2);
    CGAunit alone;
    alone.m_genom[10] = unit.m_genom[10];
    evaluate(alone);
    EXPECT_EQ(alone.m_score, unit.m_score);
}

TEST_F(EvalTest, RaisesAtLevelTwoStopWhenThePointsRunOut)
{
    // INT has extra cost 3 for style 0; 剣系 raises STAB and DEX only.
    start_from(1, 8, {1, 1, 24, 1, 1, 1, 1});
    param.m_level = 3;
    param.m_ga_unit_twice = 0;
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 2);
    unit.m_genom[3] = make_element(9, 2);
    evaluate(unit);
    EXPECT_EQ(trace->after[2].stat[2], 2600);  // raises cost 3, then 4
    EXPECT_EQ(trace->after[2].raises, 2);
    EXPECT_EQ(trace->after[2].point, 3);
    // Level 3: 3 carried + 2; INT at 26 costs (3 + 130) / 125 + 3 = 4.
    EXPECT_EQ(trace->after[3].stat[2], 2700);
    EXPECT_EQ(trace->after[3].raises, 1);
    EXPECT_EQ(unit.m_point, 1);
}

TEST_F(EvalTest, FractionalStatKeepsItsHundredthsAndPaysForTheWholePart)
{
    // 無属性 raises MR and gives INT the random rate; INT at 10.50 costs
    // (2 + 50) / 125 + 3 = 3, exactly the 1 + 2 points available.
    start_from(1, 1, {1, 1, 10, 1, 1, 1, 1});
    param.m_level = 2;
    one_level_population();
    param.m_opt_random_rate = 50;
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(0, 2);
    evaluate(unit);
    EXPECT_EQ(unit.m_stat[2], 1150);
    EXPECT_EQ(unit.m_stat[4], 200);
    EXPECT_EQ(unit.m_point, 0);
}

TEST_F(EvalTest, SecondaryStatFollowsTheRandomRate)
{
    for (int rate : {0, 100}) {
        param.initialize();
        param.m_opt_random_rate = rate;
        param.m_stat_wei[0] = 1;
        validate();
        CGAunit unit;
        fill_range(unit, make_element(9, 0));  // 剣系: STAB main, DEX sub
        evaluate(unit);
        EXPECT_EQ(unit.m_stat[5], 200 + rate * 99) << rate;
    }
}

TEST_F(EvalTest, StatAboveTheCapIsReportedAtTheCapButTracedInFull)
{
    start_from(1, 0, {255, 1, 1, 1, 1, 1, 1});
    param.m_level = 2;
    one_level_population();
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 3);  // 剣系 raises STAB to 256
    evaluate(unit);
    EXPECT_EQ(unit.m_stat[0], 25500);
    EXPECT_EQ(trace->after[2].stat[0], 25600);
}

TEST_F(EvalTest, StatValuesBeyondTheCostTableCostLikeColumn255)
{
    // From 256 points up every STAB raise at level 2 costs (2 + 1275) / 125
    // + 1 = 11, also far beyond the 65535 hundredths that the table covers.
    start_from(1, 100000, {255, 1, 1, 1, 1, 1, 1});
    param.m_level = 2;
    one_level_population();
    validate();
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 0);
    evaluate(unit);
    const int raises = 100002 / 11;
    EXPECT_EQ(trace->after[2].stat[0], 25600 + 100 * raises);
    EXPECT_EQ(trace->after[2].raises, raises);
    EXPECT_EQ(unit.m_point, 100002 - 11 * raises);
    EXPECT_EQ(unit.m_hp, 34 + 14 * raises);
    EXPECT_EQ(unit.m_stat[0], 25500);
}

TEST_F(EvalTest, HugeInitialPointsWrapInsteadOfOverflowing)
{
    start_from(1, 0, {255, 1, 1, 1, 1, 1, 1});
    param.m_level = 2;
    one_level_population();
    validate();
    // Validation refuses so many start points; set after it, they show the
    // evaluation's own wrapping.
    param.m_start_point = 300000000;
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 0);
    evaluate(unit);
    const int64_t raises = 300000002 / 11;
    EXPECT_EQ(unit.m_point, 300000002 - 11 * raises);
    EXPECT_EQ(trace->after[2].stat[0], int(uint32_t(25600 + 100 * raises)));
    EXPECT_EQ(unit.m_hp, 34 + 14 * raises);
}

// A stat raised past the top of the 32-bit range wraps to a small value
// and is priced from there: at level 2 STAB wraps and climbs back to 24804
// with 9 points left; at level 3 its gain takes it to 24904, still in the
// run of cost 10, and the 11 points buy one raise at that cost, not at the
// cost 11 of the run STAB was in before it wrapped.
TEST_F(EvalTest, StatThatWrapsIsPricedFromItsNewValue)
{
    start_from(1, 0, {255, 1, 1, 1, 1, 1, 1});
    param.m_level = 3;
    one_level_population();
    validate();
    param.m_start_point = 472444949;
    CGAunit unit;
    unit.m_genom[2] = make_element(9, 0);
    unit.m_genom[3] = make_element(9, 0);
    evaluate(unit);
    EXPECT_EQ(trace->after[2].stat[0], 24804);
    EXPECT_EQ(trace->after[2].point, 9);
    EXPECT_EQ(trace->after[3].raises, 1);
    EXPECT_EQ(unit.m_point, 1);
}
