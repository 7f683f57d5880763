// The evaluator against the rules read plainly (support/reference_rules.h)
// over random settings and random plans: characters, styles and levels,
// start states with few or very many points, random rates (often the
// round ones that land stats exactly on the boundaries of the cost runs),
// skill lines and stats left out, targets, weights and penalties; plans
// drawn level by level and plans of a few long bands, which carry a stat
// through many cost runs.  Each plan is evaluated from the start (every
// traced level and score term checked), resumed from another plan's
// checkpoints as the search resumes offspring, and resumed from its trace
// as the polish does; and the plans of each setting are evaluated together
// as the search evaluates a generation, each resumed from its own
// parent's checkpoints, on every vector instruction set the processor runs
// and one plan at a time.
//
// The seed is printed; VARNEL_DIFFERENTIAL_SEED repeats a run,
// VARNEL_DIFFERENTIAL_PLANS sets how many plans (each evaluated three
// ways) and VARNEL_DIFFERENTIAL_SECONDS lets a run go on for that long
// (make test-differential, which CI runs).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "random/SFMT.h"
#include "support/reference_rules.h"
#include "unit/GAevaluator.h"

namespace ref = varnel_reference;

namespace {

constexpr long DEFAULT_PLANS = 6000;
constexpr int PLANS_PER_SETTING = 10;

long environment_number(const char* name, long otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atol(value) : otherwise;
}

uint32_t run_seed()
{
    const char* given = std::getenv("VARNEL_DIFFERENTIAL_SEED");
    if (given && *given)
        return uint32_t(std::strtoul(given, nullptr, 10));
    return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint32_t(std::random_device()());
}

class Draw {
public:
    explicit Draw(uint32_t seed) : m_engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    double real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_engine); }
    bool chance(double p) { return real(0, 1) < p; }
    // Spread evenly over the magnitudes from `least` to `most`.
    int magnitude(int least, int most)
    {
        return int(std::exp(real(std::log(double(least) + 1), std::log(double(most) + 1))) - 1);
    }

private:
    std::mt19937 m_engine;
};

// Mostly the round rates a player sets, which keep the stats on whole
// multiples of the boundaries of the cost runs.
int random_rate(Draw& draw)
{
    static const int ROUND[] = {0, 25, 50, 75, 100};
    return draw.chance(0.6) ? ROUND[draw.between(0, 4)] : draw.between(0, 100);
}

// Start points: often the tens to hundreds that buy a few cost runs' worth
// of raises at the first level, where the runs' boundaries are crossed
// most; sometimes none, sometimes up to far beyond any real character.
int start_points(Draw& draw)
{
    const double kind = draw.real(0, 1);
    if (kind < 0.15)
        return 0;
    if (kind < 0.7)
        return draw.magnitude(30, 1000);
    return draw.magnitude(0, kind < 0.95 ? 30000 : 200000);
}

void draw_settings(CGAparam& p, Draw& draw)
{
    p.m_chara = draw.between(0, CHARA_NUM - 1);
    p.m_style = 3 * p.m_chara + draw.between(0, 2);
    p.m_level = draw.chance(0.25) ? draw.between(2, 24) : draw.between(2, 255);
    p.m_opt_random_rate = random_rate(draw);
    if (p.m_level > 2 && draw.chance(0.7)) {
        p.m_init_use = true;
        p.m_init_level = draw.between(1, p.m_level - 1);
        p.m_init_point = start_points(draw);
        for (int s = 0; s < STAT_NUM; s++)
            p.m_init_stat[s] = draw.chance(0.3) ? draw.between(0, 255) : draw.between(0, 60);
    }
    for (int x = 0; x < XIEN_NUM; x++) {
        if (draw.chance(0.1))
            p.m_ignored_xien |= 1u << x;
    }
    for (int s = 0; s < STAT_NUM; s++) {
        if (draw.chance(0.08))
            p.m_ignored_stat |= 1u << s;
        p.m_stat_min[s] = draw.chance(0.5) ? 0 : draw.between(0, 255);
        p.m_stat_max[s] = draw.between(p.m_stat_min[s], 255);
        p.m_stat_wei[s] = draw.between(0, 5);
    }
    p.m_stat_wei_hp = draw.real(-0.05, 0.3);
    p.m_stat_wei_mp = draw.real(-0.05, 0.3);
    p.m_opt_penalty_xien = draw.real(0, 3);
    p.m_opt_penalty_stat = draw.real(0, 3);
    // The smallest population the genome allows: validation asks for more
    // distinct plans than builds, and for levels enough for each operator.
    const int levels = p.m_level - (p.m_init_use ? p.m_init_level : 1);
    p.m_ga_unit_twice = levels >= 3 ? 1 : 0;
    p.m_ga_unit_swap = levels >= 2 ? 1 : 0;
    p.m_ga_unit_unif = 1;
}

// Settings that pass validation; drawn again while they do not (a skill
// line or stat left out that leaves nothing to choose, say).
std::unique_ptr<ValidParam> random_settings(Draw& draw, int& refused)
{
    for (;;) {
        CGAparam settings;
        draw_settings(settings, draw);
        const Validation<ValidParam> valid = validate_param(settings);
        if (valid)
            return std::make_unique<ValidParam>(*valid);
        refused++;
    }
}

// A plan drawn level by level, or one of a few long bands.
CGAunit random_plan(const ValidParam& p, Draw& draw)
{
    CGAunit unit;
    unit.genom_init(p);
    if (draw.chance(0.5)) {
        uint32_t element = CGAunit::element(p);
        const int bands = draw.between(1, 4);
        for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
            if (draw.between(0, p.m_genom_last - p.m_genom_first + 1) < bands)
                element = CGAunit::element(p);
            unit.m_genom[level] = element;
        }
    }
    unit.m_evaluated = false;
    return unit;
}

// The vector sets the processor runs, one plan at a time included.
int ways_run()
{
    int ways = 0;
    for (int v = 0; v < VECTOR_SET_COUNT; v++)
        ways += vector_set_runs(VectorSet(v));
    return ways;
}

std::string settings_text(const CGAparam& p)
{
    std::string text = "chara " + std::to_string(p.m_chara) + " style " + std::to_string(p.m_style) + " level " +
                       std::to_string(p.m_level) + " rate " + std::to_string(p.m_opt_random_rate);
    if (p.m_init_use)
        text += " init_level " + std::to_string(p.m_init_level) + " init_point " + std::to_string(p.m_init_point);
    return text;
}

// The first difference between the evaluator's build and the rules' result,
// "" when there is none.
std::string difference(const CGAunit& unit, const ref::Result& r)
{
    for (int s = 0; s < STAT_NUM; s++) {
        if (unit.m_stat[s] != r.stat[s])
            return "stat " + std::to_string(s) + ": " + std::to_string(unit.m_stat[s]) + " vs " + std::to_string(r.stat[s]);
    }
    const struct {
        const char* what;
        int got, expected;
    } fields[] = {{"hp", unit.m_hp, r.hp}, {"mp", unit.m_mp, r.mp}, {"point", unit.m_point, r.point},
                  {"score", unit.m_score, r.score}};
    for (const auto& f : fields) {
        if (f.got != f.expected)
            return std::string(f.what) + ": " + std::to_string(f.got) + " vs " + std::to_string(f.expected);
    }
    return "";
}

std::string trace_difference(const EvalTrace& trace, const ref::Trace& rules, int first, int last)
{
    for (int level = first - 1; level <= last; level++) {
        const LevelState& st = trace.after[level];
        bool same = st.hp == rules.hp[level] && st.mp == rules.mp[level] && st.point == rules.point[level] &&
                    st.raises == rules.raises[level];
        for (int s = 0; s < STAT_NUM; s++)
            same = same && st.stat[s] == rules.stat[level][s];
        if (!same)
            return "the state after level " + std::to_string(level);
    }
    return "";
}

// One plan evaluated the three ways; the first difference, or "".
std::string check_plan(const ValidParam& p, const CGAevaluator& evaluator, const CGAunit& plan, Draw& draw,
                       ref::Trace& rules, EvalTrace& trace, std::vector<LevelState>& checkpoints,
                       std::vector<LevelState>& resumed_rows)
{
    const ref::Result expected = ref::evaluate(p, plan.m_genom, rules);
    CGAunit traced = plan;
    evaluator.eval(traced, trace);
    std::string found = difference(traced, expected);
    if (found.empty())
        found = trace_difference(trace, rules, p.m_genom_first, p.m_genom_last);
    const ScoreTerms terms = evaluator.eval_score_terms(traced);
    const int got[5] = {terms.point, terms.status, terms.hmsw, terms.penarty, terms.check_xien};
    for (int k = 0; k < 5 && found.empty(); k++) {
        if (got[k] != expected.terms[k])
            found = "score term " + std::to_string(k);
    }
    if (!found.empty())
        return "from the start: " + found;

    // Resumed from the checkpoints of a plan it shares a prefix with.
    CGAunit parent = random_plan(p, draw);
    const int restart = p.m_genom_first + draw.between(0, p.m_genom_last - p.m_genom_first + 1);
    for (int level = p.m_genom_first; level < restart; level++)
        parent.m_genom[level] = plan.m_genom[level];
    evaluator.eval_resume(parent, nullptr, p.m_genom_first, checkpoints.data());
    CGAunit resumed = plan;
    evaluator.eval_resume(resumed, checkpoints.data(), restart, resumed_rows.data());
    found = difference(resumed, expected);
    if (!found.empty())
        return "resumed at level " + std::to_string(restart) + ": " + found;

    // Changed at one level and resumed from the trace, as the polish does.
    CGAunit changed = plan;
    const int at = p.m_genom_first + draw.between(0, p.m_genom_last - p.m_genom_first);
    changed.m_genom[at] = CGAunit::element(p);
    changed.m_evaluated = false;
    const ref::Result changed_expected = ref::evaluate(p, changed.m_genom, rules);
    evaluator.eval_from(changed, trace);
    found = difference(changed, changed_expected);
    return found.empty() ? "" : "polished at level " + std::to_string(at) + ": " + found;
}

// The plans evaluated as one group of offspring, each resumed from the
// checkpoints of a parent sharing its genome up to a drawn level (past the
// last level too), with every vector set the processor runs; the first
// difference, or "".
std::string check_groups(const ValidParam& p, const std::vector<CGAunit>& plans, Draw& draw, ref::Trace& rules)
{
    const CGAevaluator parents_evaluator(p);
    const size_t rows = size_t(parents_evaluator.search_trace_rows());
    const size_t count = plans.size();
    std::vector<ref::Result> expected(count);
    std::vector<int> restart(count);
    std::vector<LevelState> parent_rows(count * rows);
    std::vector<uint8_t> packed(count * size_t(LEVEL_NUM));
    for (size_t k = 0; k < count; k++) {
        expected[k] = ref::evaluate(p, plans[k].m_genom, rules);
        CGAunit parent = random_plan(p, draw);
        restart[k] = p.m_genom_first + draw.between(0, p.m_genom_last - p.m_genom_first + 1);
        for (int level = p.m_genom_first; level < restart[k]; level++)
            parent.m_genom[level] = plans[k].m_genom[level];
        parents_evaluator.eval_resume(parent, nullptr, p.m_genom_first, &parent_rows[k * rows]);
        pack_genome(plans[k].m_genom, p.m_genom_first, p.m_genom_last, &packed[k * size_t(LEVEL_NUM)]);
    }
    for (int v = 0; v < VECTOR_SET_COUNT; v++) {
        const VectorSet set = VectorSet(v);
        if (!vector_set_runs(set))
            continue;
        const CGAevaluator evaluator(p, set);
        std::vector<CGAunit> units = plans;
        std::vector<LevelState> into(count * rows);
        std::vector<ResumeJob> jobs;
        for (size_t k = 0; k < count; k++)
            jobs.push_back(ResumeJob{&units[k], &packed[k * size_t(LEVEL_NUM)], &parent_rows[k * rows], restart[k],
                                     &into[k * rows]});
        evaluator.eval_resume_group(jobs.data(), int(count));
        for (size_t k = 0; k < count; k++) {
            const std::string found = difference(units[k], expected[k]);
            if (!found.empty())
                return std::string(vector_set_name(set)) + ", plan " + std::to_string(k) +
                       " resumed in a group at level " + std::to_string(restart[k]) + ": " + found;
        }
    }
    return "";
}

} // namespace

TEST(Differential, EvaluatorFollowsThePlainRulesOverRandomSettingsAndPlans)
{
    const uint32_t seed = run_seed();
    const long plans = environment_number("VARNEL_DIFFERENTIAL_PLANS", DEFAULT_PLANS);
    const long seconds = environment_number("VARNEL_DIFFERENTIAL_SECONDS", 0);
    std::printf("Differential: seed %u (VARNEL_DIFFERENTIAL_SEED=%u repeats this run)\n", seed, seed);
    std::fflush(stdout);
    Draw draw(seed);
    init_gen_rand(seed);
    rand_bool(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto rules = std::make_unique<ref::Trace>();
    auto trace = std::make_unique<EvalTrace>();
    long checked = 0;
    int refused = 0;
    int settings = 0;
    while (checked < plans || std::chrono::steady_clock::now() < until) {
        const std::unique_ptr<ValidParam> p = random_settings(draw, refused);
        settings++;
        const CGAevaluator evaluator(*p);
        std::vector<LevelState> checkpoints(size_t(evaluator.search_trace_rows()));
        std::vector<LevelState> resumed_rows(checkpoints.size());
        std::vector<CGAunit> plans;
        for (int k = 0; k < PLANS_PER_SETTING; k++, checked++) {
            plans.push_back(random_plan(*p, draw));
            const std::string found =
                check_plan(*p, evaluator, plans.back(), draw, *rules, *trace, checkpoints, resumed_rows);
            ASSERT_EQ(found, "") << settings_text(*p) << ", plan " << k << " of these settings, seed " << seed;
        }
        ASSERT_EQ(check_groups(*p, plans, draw, *rules), "") << settings_text(*p) << ", seed " << seed;
    }
    std::printf("Differential: %ld plans (%ld evaluations, %ld more in groups) under %d settings, %d drawn settings "
                "refused\n",
                checked, 3 * checked, ways_run() * checked, settings, refused);
    EXPECT_LT(refused, settings) << "most drawn settings should be valid, or the draws test little";
}
