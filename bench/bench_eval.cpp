// Speed of build evaluation, the innermost loop of the search, per simulated
// level: a full evaluation, offspring resumed from their parents' traces as
// the search evaluates them, and evaluations resumed from a trace (as the
// polish does) that restart at the first, the middle and the last planned
// level of a level-100 build (default settings, character 0, style 0, a
// random genome from a fixed seed).
//
// The second group compares ways to find the cost of one raise on a
// population of different builds: a 64 MiB table of every level and stat
// value in hundredths, the 256 x 256 table of whole stat values, the
// arithmetic it encodes, and the one-division form of that arithmetic which
// the evaluator uses.  The simulations are one plain level loop with only
// the cost lookup swapped; their final states are checked against the
// evaluator's at start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "random/SFMT.h"
#include "unit/GAevaluator.h"
#include "unit/GAevaluator_cost.h"

namespace {

constexpr uint32_t GENOME_SEED = 20240601u;
constexpr int POPULATION = 301;

const ValidParam& settings()
{
    static const Validation<ValidParam> param = validate_param(CGAparam());
    if (!param) {
        std::fprintf(stderr, "settings refused: %s\n", param.refusal().message.c_str());
        std::exit(1);
    }
    return *param;
}

const CGAevaluator& evaluator()
{
    static const CGAevaluator ev(settings());
    return ev;
}

CGAunit random_build()
{
    CGAunit unit;
    unit.genom_init(settings());
    return unit;
}

const CGAunit& level100_build()
{
    static const CGAunit unit = [] {
        init_gen_rand(GENOME_SEED);
        rand_bool(true);
        return random_build();
    }();
    return unit;
}

int planned_levels()
{
    return settings().m_genom_last - settings().m_genom_first + 1;
}

void report_levels(benchmark::State& state, int levels_per_eval)
{
    state.counters["levels"] = levels_per_eval;
    state.counters["per_level"] = benchmark::Counter(double(levels_per_eval) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EvalFull(benchmark::State& state)
{
    const CGAevaluator& ev = evaluator();
    CGAunit unit = level100_build();
    for (auto _ : state) {
        unit.m_evaluated = false;
        benchmark::DoNotOptimize(ev.eval(unit));
    }
    report_levels(state, planned_levels());
}

// Restart position 0: first planned level, 1: middle, 2: last.
int restart_level(int position)
{
    const ValidParam& p = settings();
    const int levels[] = {p.m_genom_first, (p.m_genom_first + p.m_genom_last) / 2, p.m_genom_last};
    return levels[position];
}

// The same build with another stat at one level, so that an evaluation
// resumed from the build's trace restarts exactly there.
CGAunit changed_at(const CGAunit& unit, int level)
{
    CGAunit changed = unit;
    const uint32_t e = changed.m_genom[level];
    changed.m_genom[level] = make_element(element_xien_of(e), (element_stat_of(e) + 1) % STAT_NUM);
    return changed;
}

void BM_EvalFromTrace(benchmark::State& state)
{
    const CGAevaluator& ev = evaluator();
    CGAunit recorded = level100_build();
    auto trace = std::make_unique<EvalTrace>();
    ev.eval(recorded, *trace);
    const int level = restart_level(int(state.range(0)));
    CGAunit unit = changed_at(recorded, level);
    for (auto _ : state) {
        unit.m_evaluated = false;
        benchmark::DoNotOptimize(ev.eval_from(unit, *trace));
    }
    report_levels(state, settings().m_genom_last - level + 1);
}

// The final state of one simulation, enough to compare the cost variants.
struct SimState {
    int stat[STAT_NUM];
    int hp;
    int mp;
    int point;
};

constexpr int TABLE_COLUMNS = 65536;  // stat values in hundredths

int whole_column(int value)
{
    if (uint32_t(value) >= 25600u)
        return 255;
    return value / 100;
}

// The game's base cost of a raise at a level of a stat of whole points.
int whole_cost(int level, int points)
{
    return (level + 5 * points) / 125;
}

// Entry L x 256 + p: the base cost of a raise at level L of a stat of p
// whole points.
const std::vector<int>& whole_table()
{
    static const std::vector<int> table = [] {
        std::vector<int> t(size_t(LEVEL_NUM) * 256);
        for (int level = 0; level < LEVEL_NUM; level++)
            for (int points = 0; points < 256; points++)
                t[size_t(level) * 256 + size_t(points)] = whole_cost(level, points);
        return t;
    }();
    return table;
}

// Entry L x 65536 + v: the base cost of a raise at level L of a stat at v
// hundredths.
const std::vector<int>& full_table()
{
    static const std::vector<int> table = [] {
        std::vector<int> t(size_t(LEVEL_NUM) * TABLE_COLUMNS);
        for (int level = 0; level < LEVEL_NUM; level++)
            for (int v = 0; v < TABLE_COLUMNS; v++)
                t[size_t(level) * TABLE_COLUMNS + size_t(v)] = whole_cost(level, whole_column(v));
        return t;
    }();
    return table;
}

struct TableCost {
    static int base(const ValidParam&, int level, int value)
    {
        return uint32_t(value) < uint32_t(TABLE_COLUMNS) ? full_table()[size_t(level) * TABLE_COLUMNS + size_t(value)]
                                                         : whole_cost(level, 255);
    }
};

struct BaseTableCost {
    static int base(const ValidParam&, int level, int value)
    {
        return whole_table()[size_t(level) * 256 + size_t(whole_column(value))];
    }
};

struct ArithmeticCost {
    static int base(const ValidParam&, int level, int value) { return whole_cost(level, whole_column(value)); }
};

// The form the evaluator uses: one division, (min(v, 25500) + 100 (L / 5)) / 2500.
struct OneDivisionCost {
    static int base(const ValidParam&, int level, int value) { return varnel_unit::base_cost(level, value); }
};

template <class Cost>
SimState simulate(const ValidParam& p, const uint32_t* genom)
{
    SimState st;
    for (int s = 0; s < STAT_NUM; s++)
        st.stat[s] = p.m_start_stat[s];
    st.hp = 0;
    st.mp = 0;
    st.point = p.m_start_point;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
        st.point += p.m_lvup_point[level];
        const int xien = element_xien_of(genom[level]);
        st.stat[g_tw_lvup_auto[xien].stat_main] += 100;
        st.stat[g_tw_lvup_auto[xien].stat_sub] += p.m_opt_random_rate;
        st.hp += p.m_lvup_auto_x2[0][xien];
        st.mp += p.m_lvup_auto_x2[1][xien];
        const int stat = element_stat_of(genom[level]);
        for (;;) {
            const int cost = Cost::base(p, level, st.stat[stat]) + p.m_stat_cost[stat];
            if (st.point < cost)
                break;
            st.point -= cost;
            st.stat[stat] += 100;
            st.hp += p.m_lvup_manual_x2[0][stat];
            st.mp += p.m_lvup_manual_x2[1][stat];
        }
    }
    return st;
}

const std::vector<CGAunit>& population()
{
    static const std::vector<CGAunit> builds = [] {
        init_gen_rand(GENOME_SEED + 1);
        rand_bool(true);
        std::vector<CGAunit> list;
        for (int i = 0; i < POPULATION; i++)
            list.push_back(random_build());
        return list;
    }();
    return builds;
}

// Every variant must reproduce the evaluator's uncapped final state.
template <class Cost>
void check_against_eval(const char* name)
{
    const int last = settings().m_genom_last;
    auto trace = std::make_unique<EvalTrace>();
    for (CGAunit unit : population()) {
        evaluator().eval(unit, *trace);
        const SimState st = simulate<Cost>(settings(), unit.m_genom);
        const LevelState& final_state = trace->after[last];
        bool same = st.hp == final_state.hp && st.mp == final_state.mp && st.point == final_state.point;
        for (int s = 0; s < STAT_NUM; s++)
            same = same && st.stat[s] == final_state.stat[s];
        if (!same) {
            std::fprintf(stderr, "%s differs from the evaluator\n", name);
            std::exit(1);
        }
    }
}

template <class Cost>
void BM_CostLookup(benchmark::State& state)
{
    const std::vector<CGAunit>& builds = population();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(simulate<Cost>(settings(), builds[next].m_genom));
        next = next + 1 == builds.size() ? 0 : next + 1;
    }
    report_levels(state, planned_levels());
}

void BM_EvalFullPopulation(benchmark::State& state)
{
    const CGAevaluator& ev = evaluator();
    std::vector<CGAunit> builds = population();
    size_t next = 0;
    for (auto _ : state) {
        builds[next].m_evaluated = false;
        benchmark::DoNotOptimize(ev.eval(builds[next]));
        next = next + 1 == builds.size() ? 0 : next + 1;
    }
    report_levels(state, planned_levels());
}

// The search's own path: offspring of the builds above, one element changed
// at a random level, each resumed from its parent's states and writing its
// own, as the generation loop evaluates them.
void BM_ResumeFromParent(benchmark::State& state)
{
    const ValidParam& p = settings();
    const CGAevaluator& ev = evaluator();
    const std::vector<CGAunit>& parents = population();
    const size_t rows = size_t(ev.search_trace_rows());
    std::vector<LevelState> traces(rows * parents.size());
    std::vector<CGAunit> children;
    std::vector<int> restarts;
    init_gen_rand(GENOME_SEED + 2);
    rand_bool(true);
    for (size_t i = 0; i < parents.size(); i++) {
        CGAunit parent = parents[i];
        ev.eval_resume(parent, nullptr, p.m_genom_first, &traces[i * rows]);
        CGAunit child = parent;
        const int level = rand_between(p.m_genom_first, p.m_genom_last);
        child.m_genom[level] = CGAunit::element_mutate(p, child.m_genom[level]);
        children.push_back(child);
        restarts.push_back(level);
    }
    std::vector<LevelState> own(rows);
    size_t next = 0;
    long long levels = 0;
    for (auto _ : state) {
        CGAunit& child = children[next];
        child.m_evaluated = false;
        benchmark::DoNotOptimize(ev.eval_resume(child, &traces[next * rows], restarts[next], own.data()));
        const int checkpoint = (restarts[next] - p.m_genom_first) / CHECKPOINT_LEVELS;
        levels += p.m_genom_last - (p.m_genom_first + checkpoint * CHECKPOINT_LEVELS) + 1;
        next = next + 1 == children.size() ? 0 : next + 1;
    }
    report_levels(state, int(levels / std::max<long long>(1, state.iterations())));
}

} // namespace

BENCHMARK(BM_EvalFull);
BENCHMARK(BM_ResumeFromParent);
BENCHMARK(BM_EvalFromTrace)->Arg(0)->Arg(1)->Arg(2)->ArgName("restart_first_middle_last");
BENCHMARK(BM_EvalFullPopulation);
BENCHMARK_TEMPLATE(BM_CostLookup, TableCost);
BENCHMARK_TEMPLATE(BM_CostLookup, BaseTableCost);
BENCHMARK_TEMPLATE(BM_CostLookup, ArithmeticCost);
BENCHMARK_TEMPLATE(BM_CostLookup, OneDivisionCost);

int main(int argc, char** argv)
{
    check_against_eval<TableCost>("64 MiB table");
    check_against_eval<BaseTableCost>("256 x 256 table");
    check_against_eval<ArithmeticCost>("arithmetic");
    check_against_eval<OneDivisionCost>("one division");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
