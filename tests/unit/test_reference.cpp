// The evaluator against the rules read plainly (support/reference_rules.h):
// over random genomes under settings that reach every cost run, large point
// carries and secondary gains that leave hundredths, every result, every
// traced level and every score term must agree, for evaluations from the
// start, resumed from another plan's states at any level, and resumed from
// a trace as the polish does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "random/SFMT.h"
#include "support/adjustable_record.h"
#include "support/reference_rules.h"
#include "unit/GAevaluator.h"

namespace ref = varnel_reference;

namespace {

struct Settings {
    // An init_level of 0 means no initial build, and init_point is then not passed on to the
    // parameters, though it still enters the seed.
    int chara, style, level, init_level, init_point, rate;
    double wei_hp, penalty_xien;
};

const Settings CASES[] = {
    {0, 0, 100, 0, 0, 50, 0.01, 0.5},     {8, 24, 255, 0, 0, 100, 0.3, 0.5},   {3, 10, 200, 60, 37, 0, 0.01, 1.5},
    {5, 17, 255, 1, 5000, 73, 0.05, 0.0}, {11, 34, 30, 10, 900, 50, 2.0, 0.29}, {6, 19, 3, 0, 0, 50, 0.01, 0.5},
    {9, 28, 254, 200, 120000, 31, 0.01, 3.0},
};

std::unique_ptr<AdjustableRecord> validated(const Settings& c)
{
    auto p = std::make_unique<AdjustableRecord>();
    p->m_chara = c.chara;
    p->m_style = c.style;
    p->m_level = c.level;
    p->m_opt_random_rate = c.rate;
    p->m_stat_wei_hp = c.wei_hp;
    p->m_opt_penalty_xien = c.penalty_xien;
    p->m_stat_min[0] = 40;
    p->m_stat_min[5] = 90;
    p->m_stat_max[5] = 120;
    p->m_stat_wei[2] = 3;
    if (c.init_level > 0) {
        p->m_init_use = true;
        p->m_init_level = c.init_level;
        p->m_init_point = c.init_point;
        for (int s = 0; s < STAT_NUM; s++)
            p->m_init_stat[s] = 20 * s + 3;
        // The start state's own line (every character has 共通系) and the
        // returns made before it, from none to the tenth.
        p->m_init_xien = 8;
        p->m_init_returns = c.init_level % (SKILL_COLUMNS + 1);
    }
    if (c.level - (c.init_level > 0 ? c.init_level : 1) < 3)
        p->m_ga_unit_twice = 0;
    char message[MESSAGE_SIZE] = "";
    EXPECT_TRUE(p->validate(message)) << message;
    return p;
}

std::string where(const Settings& c, int round)
{
    return "level " + std::to_string(c.level) + " init " + std::to_string(c.init_level) + " round " +
           std::to_string(round);
}

void expect_results(const CGAunit& unit, const ref::Result& r, const std::string& at)
{
    // A failed ASSERT returns from this helper only, not from the test that called it, so the
    // calling test carries on. The text in `at` is what ties a failure to its round.
    for (int s = 0; s < STAT_NUM; s++)
        ASSERT_EQ(unit.m_stat[s], r.stat[s]) << at << " stat " << s;
    ASSERT_EQ(unit.m_hp, r.hp) << at;
    ASSERT_EQ(unit.m_mp, r.mp) << at;
    ASSERT_EQ(unit.m_point, r.point) << at;
    ASSERT_EQ(unit.m_score, r.score) << at;
    ASSERT_TRUE(unit.m_evaluated) << at;
}

// raises: whether the simulation traced the raises of each level (the
// search's resumes leave them out).
void expect_state(const LevelState& st, const ref::Trace& t, int level, const std::string& at, bool raises = true)
{
    for (int s = 0; s < STAT_NUM; s++)
        ASSERT_EQ(st.stat[s], t.stat[level][s]) << at << " level " << level << " stat " << s;
    ASSERT_EQ(st.hp, t.hp[level]) << at << " level " << level;
    ASSERT_EQ(st.mp, t.mp[level]) << at << " level " << level;
    ASSERT_EQ(st.point, t.point[level]) << at << " level " << level;
    if (raises) {
        ASSERT_EQ(st.raises, t.raises[level]) << at << " level " << level;
    }
}

// A copy of the build with `count` levels from `level` on redrawn.
CGAunit changed_from(const ValidParam& p, const CGAunit& unit, int level, int count)
{
    CGAunit other = unit;
    for (int k = 0; k < count && level + k <= p.m_genom_last; k++)
        other.m_genom[level + k] = CGAunit::element(p);
    other.m_evaluated = false;
    return other;
}

class AgainstTheRules : public ::testing::TestWithParam<Settings> {
protected:
    void SetUp() override
    {
        param = validated(GetParam());
        init_gen_rand(uint32_t(GetParam().level * 131 + GetParam().init_point));
        rand_bool(true);
    }
    std::unique_ptr<AdjustableRecord> param;
    std::unique_ptr<ref::Trace> rules = std::make_unique<ref::Trace>();
    std::unique_ptr<EvalTrace> trace = std::make_unique<EvalTrace>();
};

} // namespace

TEST_P(AgainstTheRules, EvaluationFromTheStartFollowsEveryLevel)
{
    const ValidParam& p = *param;
    const CGAevaluator evaluator(p);
    for (int round = 0; round < 120; round++) {
        CGAunit unit;
        unit.genom_init(p);
        const ref::Result expected = ref::evaluate(p, unit.m_genom, *rules);
        const std::string at = where(GetParam(), round);
        CGAunit traced = unit;
        EXPECT_EQ(evaluator.eval(traced, *trace), expected.score) << at;
        expect_results(traced, expected, at);
        for (int level = p.m_genom_first - 1; level <= p.m_genom_last; level++)
            expect_state(trace->after[level], *rules, level, at);
        CGAunit plain = unit;
        EXPECT_EQ(evaluator.eval(plain), expected.score) << at;
        const ScoreTerms terms = evaluator.eval_score_terms(traced);
        const int got[5] = {terms.point, terms.status, terms.hmsw, terms.penarty, terms.check_xien};
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(got[k], expected.terms[k]) << at << " term " << k;
    }
}

// Offspring resume from the checkpoints of a build sharing their genome up
// to the restart; every restart from the first level to past the last one.
// Each checkpoint row and the last row (the final state) hold the states
// the rules give.
TEST_P(AgainstTheRules, ResumeFromAnotherPlansCheckpointsAtAnyLevel)
{
    const ValidParam& p = *param;
    const CGAevaluator evaluator(p);
    const int first = p.m_genom_first;
    const int last = p.m_genom_last;
    const int rows = evaluator.search_trace_rows();
    std::vector<LevelState> source(static_cast<size_t>(rows));
    std::vector<LevelState> into(source.size());
    for (int round = 0; round < 120; round++) {
        CGAunit parent;
        parent.genom_init(p);
        evaluator.eval_resume(parent, nullptr, first, source.data());
        const int restart = first + int(gen_rand32() % uint32_t(last - first + 2));
        const CGAunit child = changed_from(p, parent, restart, 1 + int(gen_rand32() % 4));
        const ref::Result expected = ref::evaluate(p, child.m_genom, *rules);
        const std::string at = where(GetParam(), round) + " restart " + std::to_string(restart);
        CGAunit resumed = child;
        EXPECT_EQ(evaluator.eval_resume(resumed, source.data(), restart, into.data()), expected.score) << at;
        expect_results(resumed, expected, at);
        for (int k = 0; k < rows - 1; k++)
            expect_state(into[size_t(k)], *rules, first - 1 + k * CHECKPOINT_LEVELS, at, false);
        expect_state(into[size_t(rows - 1)], *rules, last, at, false);
        CGAunit in_place = child;
        evaluator.eval_resume(in_place, into.data(), last + 1, into.data());
        expect_results(in_place, expected, at + " past the last level");
    }
}

// The polish resumes a changed copy of its build from the build's trace,
// and may end early where the states meet again.
TEST_P(AgainstTheRules, ResumeFromATraceAsThePolishDoes)
{
    const ValidParam& p = *param;
    const CGAevaluator evaluator(p);
    const int first = p.m_genom_first;
    const int span = p.m_genom_last - first + 1;
    for (int round = 0; round < 120; round++) {
        CGAunit current;
        current.genom_init(p);
        evaluator.eval(current, *trace);
        CGAunit trial = current;
        const int i = first + int(gen_rand32() % uint32_t(span));
        const int j = first + int(gen_rand32() % uint32_t(span));
        if (round % 2 == 0)
            trial.genom_modify_swap_element(i, j);
        else
            trial = changed_from(p, current, i, 1);
        trial.m_evaluated = false;
        const ref::Result expected = ref::evaluate(p, trial.m_genom, *rules);
        const std::string at = where(GetParam(), round);
        EXPECT_EQ(evaluator.eval_from(trial, *trace), expected.score) << at;
        expect_results(trial, expected, at);
    }
}

// GoogleTest needs unique test names made of letters, digits and underscores. The first row
// becomes chara0_level100_init0; a new row that repeats character, level and initial level would
// clash.
INSTANTIATE_TEST_SUITE_P(Settings, AgainstTheRules, ::testing::ValuesIn(CASES), [](const auto& info) {
    const Settings& c = info.param;
    return "chara" + std::to_string(c.chara) + "_level" + std::to_string(c.level) + "_init" +
           std::to_string(c.init_level);
});
