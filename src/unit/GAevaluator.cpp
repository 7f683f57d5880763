// Simulation of a build level by level.  Every simulation resumes from
// states a caller hands in (or from the start state) and writes its own
// states to rows the caller owns: the state after a level depends only on
// the genome up to that level, so a build that shares a genome prefix with
// a traced one resumes where they part.  The level loop keeps the state in
// registers and finds the raises of a level in closed form wherever it can.
#include "unit/GAevaluator.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "unit/GAevaluator_arith.h"
#include "unit/GAevaluator_cost.h"
#include "unit/GAevaluator_lanes.h"
#include "unit/GAevaluator_risk.h"

using varnel_unit::CAPPED_VALUE;
using varnel_unit::COST_RUN;
using varnel_unit::base_cost;
using varnel_unit::capped_value;
using varnel_unit::cost_offset;
using varnel_unit::wrap_add;
using varnel_unit::wrap_mul;

namespace varnel_unit {

// An element's slot in the tables of elements is its packed byte (stat *
// 32 + skill line), which the simulation reads level by level.
constexpr int ELEMENT_SLOTS = 1 << 8;
static_assert(XIEN_NUM <= 1 << PACKED_XIEN_BITS && STAT_NUM <= 1 << (8 - PACKED_XIEN_BITS),
              "an element's slot holds its line and its stat");

// What a level does, apart from the cost of its raises.  By element slot:
// the stat it raises, the two stats the skill line gains (a whole point and
// the random rate) and what of that the raised stat gains, the HP and MP
// the line adds and those each raise adds; by level: the points and the
// offset of the cost column (a load instead of a division).  One array per
// field, so that every field is one load indexed by the slot or the level.
struct SimulationTables {
    int stat[ELEMENT_SLOTS];
    int main[ELEMENT_SLOTS];
    int sub[ELEMENT_SLOTS];
    uint32_t gain[ELEMENT_SLOTS];
    int auto_hp[ELEMENT_SLOTS];
    int raise_hp[ELEMENT_SLOTS];
    int auto_mp[ELEMENT_SLOTS];
    int raise_mp[ELEMENT_SLOTS];
    int point[LEVEL_NUM];
    uint32_t offset[LEVEL_NUM];
    uint32_t rate;
};

} // namespace varnel_unit

using varnel_unit::SimulationTables;

namespace {

constexpr int STAT_CAP = 25500;
constexpr int ONE_POINT = 100;  // one whole stat point in hundredths
// Points and stat values below this keep count * cost and value + 100 *
// count far from overflow.
constexpr uint32_t FAST_LIMIT = 1u << 20;
constexpr int RECIPROCAL_COUNT = 64;
constexpr uint32_t RAISED_CAP = CAPPED_VALUE + ONE_POINT;
// Positions from the start of a run to 100 past its end.
constexpr uint32_t RAISED_RUN = COST_RUN + ONE_POINT;

// ceil(2^32 / d): for n < 2^20 and d < 64, (n * r) >> 32 is n / d exactly.
struct Reciprocals {
    uint64_t of[RECIPROCAL_COUNT];
    constexpr Reciprocals() : of{}
    {
        for (int d = 1; d < RECIPROCAL_COUNT; d++)
            of[d] = ((uint64_t(1) << 32) + uint64_t(d) - 1) / uint64_t(d);
    }
};
constexpr Reciprocals RECIPROCAL;

// Costs the divisions cannot take (beyond the reciprocals, and the next
// run's), and values from FAST_LIMIT on, leave the stat to the slow path:
// its run holds no position.
constexpr uint32_t NO_RUN = 1u << 31;

// The raises of one level and the points left after them.
struct Raises {
    int count;
    int point;
};

// Per stat, its cost run, kept from level to level with the cost and its
// reciprocal so that the raises of a level wait neither for the stat's
// value nor for a division but only for the points.  The base cost stays
// the same over runs of 2500 positions, a position being the capped stat
// value plus the level's offset.  A stat's run never starts after its
// position: positions only grow (values below FAST_LIMIT do not wrap), and
// a run is entered at a position of the stat.  One array per field, as
// with the tables.
struct StatSteps {
    uint64_t reciprocal[STAT_LANES];
    uint32_t low[STAT_LANES];  // first position of the run, or NO_RUN
    int cost[STAT_LANES];      // base cost of the run plus the extra cost
    int extra[STAT_LANES];

    // The runs at `level`; a walk that starts past level 255 takes no
    // level, and its runs are those of level 255.
    StatSteps(const ValidParam& p, const SimulationTables& tables, const uint32_t* stat, int level)
    {
        const uint32_t offset = tables.offset[std::min(level, LEVEL_NUM - 1)];
        for (int s = 0; s < STAT_NUM; s++) {
            extra[s] = p.m_stat_cost[s];
            enter_run(s, stat[s], offset);
        }
    }

    // The raises `point` points buy at the run's cost (point < FAST_LIMIT).
    int raises(int s, int point) const { return int((uint64_t(uint32_t(point)) * reciprocal[s]) >> 32); }

    // Whether `count` raises from `value` all start in the run: min(value
    // after them, 25600) plus the offset is below the run's end plus 100.
    bool within_run(int s, uint32_t value, int count, uint32_t offset) const
    {
        return std::min(value + ONE_POINT * uint32_t(count), RAISED_CAP) + offset - low[s] < RAISED_RUN;
    }

    // A stat below FAST_LIMIT whose position has moved on into the next
    // run enters it as enter_run does, from the run it was in; false, and
    // nothing changed, for any other position.
    bool enter_next_run(int s, uint32_t value, uint32_t offset)
    {
        if (capped_value(int(value)) + offset - low[s] - COST_RUN >= COST_RUN)
            return false;
        cost[s]++;
        const bool usable = uint32_t(cost[s] - 1) < uint32_t(RECIPROCAL_COUNT - 2);
        low[s] = usable ? low[s] + COST_RUN : NO_RUN;
        reciprocal[s] = usable ? RECIPROCAL.of[cost[s]] : 0;
        return true;
    }

    // The raises of a stat whose position is in its run, when they all
    // fall into it and the next one: the raises left in the run are bought
    // at its cost and the rest at the next run's, in two divisions, and the
    // next run is entered when they reach it.  False for points from
    // FAST_LIMIT on, a stat without a run and raises over more runs.
    bool raises_in_two_runs(int s, uint32_t value, int point, uint32_t offset, Raises& bought)
    {
        if (uint32_t(point) >= FAST_LIMIT || low[s] == NO_RUN)
            return false;
        const int count = raises(s, point);
        if (within_run(s, value, count, offset)) {
            bought = Raises{count, point - count * cost[s]};
            return true;
        }
        // The first `within` raises start inside the run; the one after
        // them starts in the next run (its value may be capped).
        const uint32_t end = low[s] + COST_RUN;
        const int within = int((end - (capped_value(int(value)) + offset) + ONE_POINT - 1) / ONE_POINT);
        const uint32_t next = value + ONE_POINT * uint32_t(within);
        const int rest = point - within * cost[s];
        const int more = int((uint64_t(uint32_t(rest)) * RECIPROCAL.of[cost[s] + 1]) >> 32);
        if (std::min(next + ONE_POINT * uint32_t(more), RAISED_CAP) + offset >= end + RAISED_RUN)
            return false;
        bought = Raises{within + more, rest - more * (cost[s] + 1)};
        enter_run(s, next, offset);
        return true;
    }

    void enter_run(int s, uint32_t value, uint32_t offset)
    {
        const uint32_t run = (capped_value(int(value)) + offset) / COST_RUN;
        cost[s] = int(run) + extra[s];
        const bool usable = uint32_t(cost[s] - 1) < uint32_t(RECIPROCAL_COUNT - 2) && value < FAST_LIMIT;
        low[s] = usable ? run * COST_RUN : NO_RUN;
        reciprocal[s] = usable ? RECIPROCAL.of[cost[s]] : 0;
    }
};

int raise_one_by_one(int level, int extra, int& value, int& point)
{
    int raises = 0;
    for (;;) {
        const int cost = base_cost(level, value) + extra;
        if (point < cost)
            return raises;
        point -= cost;
        value = wrap_add(value, ONE_POINT);
        raises++;
    }
}

// The raises the fast path of fast_levels leaves: those of a stat that has
// left its cost run (the run is entered anew), those that reach into the
// next run (see StatSteps::raises_in_two_runs), and, else or for states
// far from any real build (points or stats near the int limit), raises one
// by one, after which the run is entered at the stat's new value.
Raises raises_beyond_run(StatSteps& steps, int s, int level, uint32_t offset, uint32_t value, int point)
{
    const uint32_t position = capped_value(int(value)) + offset;
    if (position - steps.low[s] >= COST_RUN)
        steps.enter_run(s, value, offset);
    Raises raises;
    if (steps.raises_in_two_runs(s, value, point, offset, raises))
        return raises;
    int raised = int(value);
    const int count = raise_one_by_one(level, steps.extra[s], raised, point);
    steps.enter_run(s, uint32_t(raised), offset);
    return Raises{count, point};
}

void store_state(LevelState& row, const uint32_t* stat, int hp, int mp, int point)
{
    std::memcpy(row.stat, stat, sizeof row.stat);
    row.hp = hp;
    row.mp = mp;
    row.point = point;
}

// The state of a simulation between levels.  The stats are an array the
// level loop indexes by the element's stats; they are copied into a row
// only where a row is kept.
struct Running {
    alignas(16) uint32_t stat[STAT_LANES];
    int hp;
    int mp;
    int point;

    explicit Running(const LevelState& from) : hp(from.hp), mp(from.mp), point(from.point)
    {
        std::memcpy(stat, from.stat, sizeof stat);
    }

    void store(LevelState& row) const { store_state(row, stat, hp, mp, point); }
};

// What a simulation keeps of the levels it takes, and whether it may end
// early.  Each is called once per level with the level, the state after it
// (stats, HP, MP, points) and the raises bought; a non-null result ends the
// simulation with that state.
struct KeepNothing {
    const LevelState* operator()(int, const uint32_t*, int, int, int, int) const { return nullptr; }
};

// Every level's state into its row (a full trace), with the raises when
// a report will count them.
template <bool keep_raises>
struct KeepEveryLevel {
    LevelState* after;  // indexed by level

    const LevelState* operator()(int level, const uint32_t* stat, int hp, int mp, int point, int raises) const
    {
        store_state(after[level], stat, hp, mp, point);
        if (keep_raises)
            after[level].raises = raises;
        return nullptr;
    }
};

// The state after every CHECKPOINT_LEVELS-th planned level into the rows
// of a search trace.
struct KeepCheckpoints {
    LevelState* row;  // the row of the last checkpoint written
    int until;        // levels left before the next checkpoint

    const LevelState* operator()(int, const uint32_t* stat, int hp, int mp, int point, int)
    {
        if (--until == 0) {
            store_state(*++row, stat, hp, mp, point);
            until = CHECKPOINT_LEVELS;
        }
        return nullptr;
    }
};

// Nothing kept, and an end as soon as the state after a level from
// `differs_last` on equals the traced one (see eval_from).
struct MeetTrace {
    const EvalTrace* trace;
    int differs_last;
    int last;

    const LevelState* operator()(int level, const uint32_t* stat, int hp, int mp, int point, int) const
    {
        // The points, HP and MP first: a state that differs mostly differs
        // there, and the stats, stored one by one just before, are then not
        // read back.
        const LevelState& traced = trace->after[level];
        if (level < differs_last || point != traced.point || hp != traced.hp || mp != traced.mp ||
            !std::equal(stat, stat + STAT_NUM, traced.stat))
            return nullptr;
        return &trace->after[last];
    }
};

// Every level's state into the trace, from the first level where the
// genome differs from it, until past the last such level the state meets
// the traced one: the trace's rows from there on are that state's already
// (the raises of the level where it meets, which can differ, stored).
struct RetraceLevels {
    EvalTrace* trace;
    int differs_last;
    int last;

    const LevelState* operator()(int level, const uint32_t* stat, int hp, int mp, int point, int raises) const
    {
        LevelState& traced = trace->after[level];
        traced.raises = raises;
        if (level > differs_last && point == traced.point && hp == traced.hp && mp == traced.mp &&
            std::equal(stat, stat + STAT_NUM, traced.stat))
            return &trace->after[last];
        store_state(traced, stat, hp, mp, point);
        return nullptr;
    }
};

// The levels where a genome differs from a trace's: the first one (past
// the plan's last when none) and the last one (not before the first).
struct TraceDifference {
    int first;
    int last;
};

TraceDifference trace_difference(const ValidParam& p, const uint32_t* genom, const EvalTrace& trace)
{
    TraceDifference d{p.m_genom_first, p.m_genom_last};
    while (d.first <= p.m_genom_last && trace.genom[d.first] == genom[d.first])
        d.first++;
    while (d.last > d.first && trace.genom[d.last] == genom[d.last])
        d.last--;
    return d;
}

// A simulation under way: its state, its stats' cost runs and the next
// level to take.
struct Walk {
    Running state;
    StatSteps steps;
    int level;

    Walk(const ValidParam& p, const SimulationTables& tables, const LevelState& from, int level)
        : state(from), steps(p, tables, state.stat, level), level(level)
    {
    }
};

// Commits one level: the skill line's gains, and `count` raises of the
// level's stat whose value after the gains is `value`.
inline void commit_level(const SimulationTables& tables, int slot, uint32_t value, int count, uint32_t* stat,
                         int& hp, int& mp)
{
    stat[tables.main[slot]] += ONE_POINT;
    stat[tables.sub[slot]] += tables.rate;
    stat[tables.stat[slot]] = value + ONE_POINT * uint32_t(count);
    hp = wrap_add(hp, wrap_add(tables.auto_hp[slot], wrap_mul(count, tables.raise_hp[slot])));
    mp = wrap_add(mp, wrap_add(tables.auto_mp[slot], wrap_mul(count, tables.raise_mp[slot])));
}

// The levels from walk.level on that the fast path takes: while every
// raise bought starts in the stat's cost run, the raises are one division,
// and they stop where the one-by-one loop would: the points left buy
// neither another raise in the run nor the dearer first raise of the next
// one.  The raises stay in the run exactly when min(value after them,
// 25600) plus the offset is below the run's end plus 100: capped at 25500
// as the cost column is, the last raise starts below the end.  A stat
// whose position has passed its run's end without reaching 100 beyond it
// buys nothing at the run's cost, so nothing at the dearer one either.
// About one level in ten leaves that: a stat whose position has moved on
// into the next run enters it, and raises that reach into the next run are
// bought in two divisions, both without leaving the loop (leaving it and
// entering it again cost several times a level).  Stops before the first
// level the fast path cannot take, after the last level, or where `keep`
// ends the simulation (its state then).  A loop of its own that calls
// nothing, and whose state is local, so that it stays in registers.
template <class Keep>
__attribute__((noinline)) const LevelState* fast_levels(const SimulationTables& tables, const uint8_t* packed,
                                                        int first, int last, Walk& walk, Keep& kept)
{
    alignas(16) uint32_t stat[STAT_LANES];
    std::memcpy(stat, walk.state.stat, sizeof stat);
    int hp = walk.state.hp;
    int mp = walk.state.mp;
    int point = walk.state.point;
    Keep keep = kept;
    StatSteps& steps = walk.steps;
    int level = walk.level;
    const LevelState* end = nullptr;
    for (; level <= last && !end; level++) {
        const int slot = packed[level - first];
        const int s = tables.stat[slot];
        const uint32_t value = stat[s] + tables.gain[slot];
        const int gained = wrap_add(point, tables.point[level]);
        const uint32_t offset = tables.offset[level];
        int count = steps.raises(s, gained);
        const bool small = (uint32_t(gained) | value) < FAST_LIMIT;
        if (__builtin_expect(small && steps.within_run(s, value, count, offset), 1)) {
            point = gained - count * steps.cost[s];
        } else {
            const bool left_run = capped_value(int(value)) + offset - steps.low[s] >= COST_RUN;
            Raises bought;
            if (!small || (left_run && !steps.enter_next_run(s, value, offset)) ||
                !steps.raises_in_two_runs(s, value, gained, offset, bought))
                break;
            count = bought.count;
            point = bought.point;
        }
        commit_level(tables, slot, value, count, stat, hp, mp);
        end = keep(level, stat, hp, mp, point, count);
    }
    std::memcpy(walk.state.stat, stat, sizeof stat);
    walk.state.hp = hp;
    walk.state.mp = mp;
    walk.state.point = point;
    walk.level = level;
    kept = keep;
    return end;
}

// The level the fast path stopped before.
template <class Keep>
const LevelState* slow_level(const SimulationTables& tables, const uint8_t* packed, int first, Walk& walk,
                             Keep& keep)
{
    Running& state = walk.state;
    const int level = walk.level++;
    const int slot = packed[level - first];
    const int s = tables.stat[slot];
    const uint32_t value = state.stat[s] + tables.gain[slot];
    const int point = wrap_add(state.point, tables.point[level]);
    const Raises r = raises_beyond_run(walk.steps, s, level, tables.offset[level], value, point);
    state.point = r.point;
    commit_level(tables, slot, value, r.count, state.stat, state.hp, state.mp);
    return keep(level, state.stat, state.hp, state.mp, state.point, r.count);
}

// Levels walk.level..last of the genome `packed` (by planned level);
// walk.state ends as the state after the last level.  Each level-up adds
// the level's points and the skill line's automatic gains, then raises the
// chosen stat while the points last.
template <class Keep>
void simulate_levels(const ValidParam& p, const SimulationTables& tables, const uint8_t* packed, Walk& walk,
                     Keep& keep, int last)
{
    const int first = p.m_genom_first;
    const LevelState* end = fast_levels(tables, packed, first, last, walk, keep);
    while (!end && walk.level <= last) {
        end = slow_level(tables, packed, first, walk, keep);
        if (!end)
            end = fast_levels(tables, packed, first, last, walk, keep);
    }
    if (end)
        walk.state = Running(*end);
}

template <class Keep>
void simulate_levels(const ValidParam& p, const SimulationTables& tables, const uint8_t* packed, Walk& walk,
                     Keep& keep)
{
    simulate_levels(p, tables, packed, walk, keep, p.m_genom_last);
}

// A group's lanes walk together from the earliest checkpoint any of them
// resumes from; a plan that resumes well before the others would keep the
// whole vector busy for levels only it needs.  Such plans are taken to a
// later checkpoint by the scalar loop first, where that costs less: a
// level of the vector costs about as much as this many scalar levels
// (measured on every vector set alike: about 40 ns against 5).
constexpr int VECTOR_LEVEL_COST = 8;

// The checkpoint the group's vector starts from: the one that costs the
// least, scalar levels before it and vector levels from it on.
int group_start(const varnel_unit::LanePlan* plans, int count, int checkpoints)
{
    int best = checkpoints;
    long best_cost = -1;
    for (int i = 0; i < count; i++) {
        const int start = plans[i].checkpoint;
        long cost = long(VECTOR_LEVEL_COST) * (checkpoints - start);
        for (int j = 0; j < count; j++)
            cost += std::max(0, start - plans[j].checkpoint);
        if (best_cost < 0 || cost < best_cost || (cost == best_cost && start < best)) {
            best_cost = cost;
            best = start;
        }
    }
    return best;
}

void start_state(const ValidParam& p, LevelState& st)
{
    st = LevelState{};
    std::copy(std::begin(p.m_start_stat), std::end(p.m_start_stat), st.stat);
    st.point = p.m_start_point;
}

// The terms the settings ask for that look at the final stats as they
// were simulated, above the cap too.
__attribute__((noinline)) void add_risk_terms(const CGAevaluator& evaluator, CGAunit& unit, const uint8_t* packed,
                                              const Running& final_state)
{
    int stats[STAT_NUM];
    std::copy(final_state.stat, final_state.stat + STAT_NUM, stats);
    ScoreTerms terms{};
    unit.m_score = wrap_add(unit.m_score, evaluator.eval_score_risks(unit, packed, stats, terms));
}

// The final stats are reported capped at 25500; the trace keeps them as
// they were simulated.
void finish(const CGAevaluator& evaluator, CGAunit& unit, const uint8_t* packed, const Running& final_state)
{
    for (int s = 0; s < STAT_NUM; s++)
        unit.m_stat[s] = std::min(int(final_state.stat[s]), STAT_CAP);
    unit.m_hp = final_state.hp;
    unit.m_mp = final_state.mp;
    unit.m_point = final_state.point;
    unit.m_score = evaluator.eval_score(unit, packed);
    if (evaluator.has_risk_terms())
        add_risk_terms(evaluator, unit, packed, final_state);
    unit.m_evaluated = true;
}

// Simulates `unit` from level `level` on, from the traced state `after`
// of the level before it, with `keep` watching each level, and scores it.
template <class Keep>
int simulate_from_trace(const CGAevaluator& evaluator, const SimulationTables& tables, CGAunit& unit,
                        const LevelState* after, int level, Keep keep)
{
    const ValidParam& p = evaluator.param();
    uint8_t packed[LEVEL_NUM];
    pack_genome(unit.m_genom, p.m_genom_first, p.m_genom_last, packed);
    Walk walk(p, tables, after[level - 1], level);
    simulate_levels(p, tables, packed, walk, keep);
    finish(evaluator, unit, packed, walk.state);
    return unit.m_score;
}

SimulationTables* simulation_tables(const ValidParam& p)
{
    SimulationTables* t = new SimulationTables{};
    for (int x = 0; x < XIEN_NUM; x++) {
        for (int s = 0; s < STAT_NUM; s++) {
            const int slot = packed_element(make_element(x, s));
            t->stat[slot] = s;
            t->main[slot] = g_tw_lvup_auto[x].stat_main;
            t->sub[slot] = g_tw_lvup_auto[x].stat_sub;
            t->gain[slot] = (t->main[slot] == s ? ONE_POINT : 0) + (t->sub[slot] == s ? p.m_opt_random_rate : 0);
            t->auto_hp[slot] = p.m_lvup_auto_x2[0][x];
            t->raise_hp[slot] = p.m_lvup_manual_x2[0][s];
            t->auto_mp[slot] = p.m_lvup_auto_x2[1][x];
            t->raise_mp[slot] = p.m_lvup_manual_x2[1][s];
        }
    }
    for (int level = 0; level < LEVEL_NUM; level++) {
        t->point[level] = p.m_lvup_point[level];
        t->offset[level] = cost_offset(level);
    }
    t->rate = uint32_t(p.m_opt_random_rate);
    return t;
}

varnel_unit::LaneTables* lane_tables(const ValidParam& p)
{
    auto* t = new varnel_unit::LaneTables{};
    for (int x = 0; x < XIEN_NUM; x++) {
        t->main[x] = g_tw_lvup_auto[x].stat_main;
        t->sub[x] = g_tw_lvup_auto[x].stat_sub;
        t->auto_hp[x] = p.m_lvup_auto_x2[0][x];
        t->auto_mp[x] = p.m_lvup_auto_x2[1][x];
    }
    for (int s = 0; s < STAT_NUM; s++) {
        t->raise_hp[s] = p.m_lvup_manual_x2[0][s];
        t->raise_mp[s] = p.m_lvup_manual_x2[1][s];
        t->extra[s] = p.m_stat_cost[s];
    }
    std::copy(std::begin(p.m_lvup_point), std::end(p.m_lvup_point), t->point);
    t->rate = p.m_opt_random_rate;
    return t;
}

struct LaneLoopOf {
    varnel_unit::LaneLoop loop;
    int lanes;
};

// No lane loop for one plan at a time.
LaneLoopOf lane_loop(VectorSet vectors)
{
    switch (vectors) {
    case VectorSet::avx512:
        return {varnel_unit::simulate_lanes_avx512, varnel_unit::AVX512_LANES};
    case VectorSet::avx2:
        return {varnel_unit::simulate_lanes_avx2, varnel_unit::AVX2_LANES};
    case VectorSet::sse2:
        return {varnel_unit::simulate_lanes_sse2, varnel_unit::SSE2_LANES};
    case VectorSet::scalar:
        break;
    }
    return {nullptr, 1};
}

} // namespace

static_assert(varnel_unit::LANE_LEVELS == LEVEL_NUM && varnel_unit::LANE_XIENS >= XIEN_NUM &&
                  varnel_unit::LANE_STATS > STAT_NUM && CHECKPOINT_LEVELS == 4,
              "the lane loop's tables hold every level, line and stat");

CGAevaluator::CGAevaluator(const ValidParam& settings, VectorSet vectors)
    : m_param(settings), m_tables(simulation_tables(settings)), m_lane_tables(lane_tables(settings)),
      m_vectors(vector_set_runs(vectors) ? vectors : VectorSet::scalar), m_group_size(lane_loop(m_vectors).lanes),
      m_risks(varnel_unit::ScoreRisks::asked_for(settings) ? new varnel_unit::ScoreRisks(settings) : nullptr),
      m_weight_hp(settings.m_stat_wei_hp), m_weight_mp(settings.m_stat_wei_mp)
{
}

CGAevaluator::~CGAevaluator() = default;

int CGAevaluator::search_trace_rows() const
{
    const int levels = m_param.m_genom_last - m_param.m_genom_first + 1;
    return (levels + CHECKPOINT_LEVELS - 1) / CHECKPOINT_LEVELS + 1;
}

int CGAevaluator::eval(CGAunit& unit) const
{
    if (unit.m_evaluated)
        return unit.m_score;
    uint8_t packed[LEVEL_NUM];
    pack_genome(unit.m_genom, m_param.m_genom_first, m_param.m_genom_last, packed);
    LevelState start;
    start_state(m_param, start);
    Walk walk(m_param, *m_tables, start, m_param.m_genom_first);
    KeepNothing keep;
    simulate_levels(m_param, *m_tables, packed, walk, keep);
    finish(*this, unit, packed, walk.state);
    return unit.m_score;
}

int CGAevaluator::eval(CGAunit& unit, EvalTrace& trace) const
{
    const int first = m_param.m_genom_first;
    std::copy(unit.m_genom + first, unit.m_genom + m_param.m_genom_last + 1, trace.genom + first);
    uint8_t packed[LEVEL_NUM];
    pack_genome(unit.m_genom, first, m_param.m_genom_last, packed);
    start_state(m_param, trace.after[first - 1]);
    Walk walk(m_param, *m_tables, trace.after[first - 1], first);
    KeepEveryLevel<true> keep{trace.after};
    simulate_levels(m_param, *m_tables, packed, walk, keep);
    finish(*this, unit, packed, walk.state);
    return unit.m_score;
}

// Past the last level where the genome differs from the trace, the
// simulation follows the traced one as soon as its state meets the traced
// state: from then on both take the same steps from the same state, so the
// traced final state is the result.
int CGAevaluator::eval_from(CGAunit& unit, const EvalTrace& trace) const
{
    if (unit.m_evaluated)
        return unit.m_score;
    const TraceDifference d = trace_difference(m_param, unit.m_genom, trace);
    return simulate_from_trace(*this, *m_tables, unit, trace.after, d.first,
                               MeetTrace{&trace, d.last, m_param.m_genom_last});
}

int CGAevaluator::eval_retrace(CGAunit& unit, EvalTrace& trace) const
{
    const TraceDifference d = trace_difference(m_param, unit.m_genom, trace);
    std::copy(unit.m_genom + d.first, unit.m_genom + d.last + 1, trace.genom + d.first);
    return simulate_from_trace(*this, *m_tables, unit, trace.after, d.first,
                               RetraceLevels{&trace, d.last, m_param.m_genom_last});
}

// The rows before the checkpoint resumed from are the other simulation's;
// the last row is always the final state, so that a build equal to the
// other one up to its last level simulates nothing.
int CGAevaluator::eval_resume(CGAunit& unit, const LevelState* from, int restart, LevelState* into) const
{
    uint8_t packed[LEVEL_NUM];
    pack_genome(unit.m_genom, m_param.m_genom_first, m_param.m_genom_last, packed);
    return eval_resume(unit, packed, from, restart, into);
}

int CGAevaluator::eval_resume(CGAunit& unit, const uint8_t* packed, const LevelState* from, int restart,
                              LevelState* into) const
{
    const ValidParam& p = m_param;
    const int first = p.m_genom_first;
    const int rows = search_trace_rows();
    if (restart > p.m_genom_last) {
        if (into != from)
            std::copy(from, from + rows, into);
        finish(*this, unit, packed, Running(into[rows - 1]));
        return unit.m_score;
    }
    const int checkpoint = (restart - first) / CHECKPOINT_LEVELS;
    if (checkpoint == 0)
        start_state(p, into[0]);
    else if (into != from)
        std::copy(from, from + checkpoint + 1, into);
    Walk walk(p, *m_tables, into[checkpoint], first + checkpoint * CHECKPOINT_LEVELS);
    KeepCheckpoints keep{into + checkpoint, CHECKPOINT_LEVELS};
    simulate_levels(p, *m_tables, packed, walk, keep);
    walk.state.store(into[rows - 1]);
    finish(*this, unit, packed, walk.state);
    return unit.m_score;
}

// Builds resumed past their last level simulate nothing and are finished
// one by one, as every build is without a lane loop; the others are
// simulated a group at a time, in the order of the checkpoints they resume
// from, so that a group's lanes resume alike.
void CGAevaluator::eval_resume_group(const ResumeJob* jobs, int count) const
{
    if (m_vectors == VectorSet::scalar) {
        for (int j = 0; j < count; j++)
            eval_resume(*jobs[j].unit, jobs[j].packed, jobs[j].from, jobs[j].restart, jobs[j].into);
        return;
    }
    const ValidParam& p = m_param;
    const int first = p.m_genom_first;
    const int rows = search_trace_rows();
    std::vector<int> resuming(size_t(rows) + 1, 0);  // jobs by checkpoint, counted, then their first place
    for (int j = 0; j < count; j++) {
        const ResumeJob& job = jobs[j];
        if (job.restart > p.m_genom_last) {
            eval_resume(*job.unit, job.packed, job.from, job.restart, job.into);
            continue;
        }
        const int checkpoint = (job.restart - first) / CHECKPOINT_LEVELS;
        if (checkpoint == 0)
            start_state(p, job.into[0]);
        else if (job.into != job.from)
            std::copy(job.from, job.from + checkpoint + 1, job.into);
        resuming[size_t(checkpoint) + 1]++;
    }
    for (int k = 1; k <= rows; k++)
        resuming[size_t(k)] += resuming[size_t(k) - 1];
    std::vector<varnel_unit::LanePlan> plans(static_cast<size_t>(resuming[size_t(rows)]));
    std::vector<const ResumeJob*> simulated(plans.size());
    for (int j = 0; j < count; j++) {
        const ResumeJob& job = jobs[j];
        if (job.restart > p.m_genom_last)
            continue;
        const int checkpoint = (job.restart - first) / CHECKPOINT_LEVELS;
        const size_t at = size_t(resuming[size_t(checkpoint)]++);
        plans[at] = varnel_unit::LanePlan{job.packed, job.into, checkpoint};
        simulated[at] = &job;
    }
    const int lanes = lane_loop(m_vectors).lanes;
    for (size_t at = 0; at < plans.size(); at += size_t(lanes)) {
        const int group = int(std::min(plans.size() - at, size_t(lanes)));
        simulate_group(&plans[at], group);
        for (int k = 0; k < group; k++)
            finish(*this, *simulated[at + size_t(k)]->unit, simulated[at + size_t(k)]->packed,
                   Running(simulated[at + size_t(k)]->into[rows - 1]));
    }
}

// The plans whose checkpoint is before the group's start are taken there
// by the scalar loop, then the group walks on in the vector loop.
void CGAevaluator::simulate_group(varnel_unit::LanePlan* plans, int count) const
{
    const ValidParam& p = m_param;
    const int first = p.m_genom_first;
    const int rows = search_trace_rows();
    const int start = group_start(plans, count, rows - 1);
    for (int k = 0; k < count; k++) {
        if (plans[k].checkpoint >= start)
            continue;
        Walk walk(p, *m_tables, plans[k].rows[plans[k].checkpoint], first + plans[k].checkpoint * CHECKPOINT_LEVELS);
        KeepCheckpoints keep{plans[k].rows + plans[k].checkpoint, CHECKPOINT_LEVELS};
        simulate_levels(p, *m_tables, plans[k].packed, walk, keep, first + start * CHECKPOINT_LEVELS - 1);
        plans[k].checkpoint = start;
    }
    lane_loop(m_vectors).loop(*m_lane_tables, plans, count, first, p.m_genom_last, rows);
}

void CGAevaluator::evaluate_plan(const CGAunit& unit, EvaluatedPlan& plan) const
{
    plan.unit = unit;
    eval(plan.unit, plan.trace);
    calc_hmsw_distribution(plan.trace, plan.ranges);
}

