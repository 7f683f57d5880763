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

using varnel_unit::CAPPED_VALUE;
using varnel_unit::COST_RUN;
using varnel_unit::base_cost;
using varnel_unit::capped_value;
using varnel_unit::cost_offset;
using varnel_unit::wrap_add;
using varnel_unit::wrap_mul;

namespace {

constexpr int STAT_CAP = 25500;
constexpr int ONE_POINT = 100;  // one whole stat point in hundredths
// Points and stat values below this keep count * cost and value + 100 *
// count far from overflow.
constexpr uint32_t FAST_LIMIT = 1u << 20;
constexpr int RECIPROCAL_COUNT = 64;
constexpr uint32_t RAISED_CAP = CAPPED_VALUE + ONE_POINT;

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

// The cost offset of every level: a load instead of a division.
struct LevelOffsets {
    uint32_t of[LEVEL_NUM];
    constexpr LevelOffsets() : of{}
    {
        for (int level = 0; level < LEVEL_NUM; level++)
            of[level] = cost_offset(level);
    }
};
constexpr LevelOffsets OFFSET;

// Four stat lanes; the stats of a state are two of them.  The rows they are
// read from and written to are 16-byte aligned ints.
using Lanes = uint32_t __attribute__((vector_size(16), may_alias));

inline const Lanes* lanes_of(const void* row)
{
    return static_cast<const Lanes*>(row);
}

// All ones in the lane of each stat: the raises of a level go to one lane.
struct RaiseLanes {
    alignas(16) uint32_t of[STAT_NUM][STAT_LANES];
    constexpr RaiseLanes() : of{}
    {
        for (int s = 0; s < STAT_NUM; s++)
            of[s][s] = ~0u;
    }
};
constexpr RaiseLanes RAISE_LANE;

// Per stat, what its raises cost and gain: the lane of the stat's row its
// raises go to, the stat's cost run, kept from level to level with the
// cost and its reciprocal so that the raises of a level wait neither for
// the stat's value nor for a division but only for the points, the extra
// cost, and the HP and MP gained per raise.  The base cost stays the same
// over runs of 2500 positions, a position being the capped stat value plus
// the level's offset.
struct StatStep {
    alignas(16) uint32_t lane[STAT_LANES];  // all ones in the stat's own lane
    uint32_t low;   // first position of the run
    uint32_t high;  // the bound of the raised position (see simulate_levels)
    int cost;       // base cost of the run plus the extra cost
    int extra;
    uint64_t reciprocal;
    int raise_hp;
    int raise_mp;
};

// Costs the divisions cannot take (beyond the reciprocals, and the next
// run's) leave the stat to the one-by-one loop: its run holds no position.
constexpr uint32_t NO_RUN = 1u << 31;

inline void enter_run(StatStep& r, uint32_t position)
{
    const uint32_t run = position / COST_RUN;
    r.cost = int(run) + r.extra;
    const bool usable = uint32_t(r.cost - 1) < uint32_t(RECIPROCAL_COUNT - 2);
    r.low = usable ? run * COST_RUN : NO_RUN;
    r.high = usable ? r.low + COST_RUN + ONE_POINT : 0;
    r.reciprocal = usable ? RECIPROCAL.of[r.cost] : 0;
}

struct StatSteps {
    StatStep of[STAT_NUM];

    StatSteps(const CGAparam& p, const LevelState& start, int level)
    {
        for (int s = 0; s < STAT_NUM; s++) {
            std::copy(std::begin(RAISE_LANE.of[s]), std::end(RAISE_LANE.of[s]), of[s].lane);
            of[s].extra = p.m_stat_cost[s];
            of[s].raise_hp = p.m_lvup_manual_x2[0][s];
            of[s].raise_mp = p.m_lvup_manual_x2[1][s];
            enter_run(of[s], capped_value(start.stat[s]) + OFFSET.of[level]);
        }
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

// The raises of one level and the points left after them.
struct Raises {
    int count;
    int point;
};

// The raises the fast path of simulate_levels leaves: those of a stat that
// has left its cost run (the run is entered anew), those that reach into
// the next run (the raises left in the run are bought at its cost and the
// rest at the next run's, in two divisions, when they all fall into those
// two runs), and, else or for states far from any real build (points or
// stats near the int limit), raises one by one.
Raises raises_beyond_run(StatStep& r, int level, uint32_t value, int point)
{
    const uint32_t offset = OFFSET.of[level];
    const uint32_t position = capped_value(int(value)) + offset;
    if (position - r.low >= COST_RUN)
        enter_run(r, position);
    if ((uint32_t(point) | value) < FAST_LIMIT && r.low != NO_RUN) {
        const int count = int((uint64_t(uint32_t(point)) * r.reciprocal) >> 32);
        if (std::min(value + ONE_POINT * uint32_t(count), RAISED_CAP) + offset < r.high)
            return Raises{count, point - count * r.cost};
        // The first `within` raises start inside the run; the one after
        // them starts in the next run (its value may be capped).
        const uint32_t end = r.low + COST_RUN;
        const int within = int((end - position + ONE_POINT - 1) / ONE_POINT);
        const uint32_t next = value + ONE_POINT * uint32_t(within);
        const int rest = point - within * r.cost;
        const int more = int((uint64_t(uint32_t(rest)) * RECIPROCAL.of[r.cost + 1]) >> 32);
        if (std::min(next + ONE_POINT * uint32_t(more), RAISED_CAP) + offset < end + COST_RUN + ONE_POINT) {
            const int left = rest - more * (r.cost + 1);
            enter_run(r, capped_value(int(next)) + offset);
            return Raises{within + more, left};
        }
    }
    int raised = int(value);
    const int count = raise_one_by_one(level, r.extra, raised, point);
    return Raises{count, point};
}

// Whether a simulation may end early: never, or (see eval_from) with the
// final state of a trace it has met.
struct NoShortcut {
    const LevelState* operator()(int, const LevelState&) const { return nullptr; }
};

// Levels `level`..last into row[0], row[1], ..., from the state row[-1]
// (the state before `level`); returns the state after the last level (the
// state before `level` when `level` is past the last one: the tables of
// levels end at level 255).
// Each level-up adds the level's points and the skill line's automatic
// gains, then raises the chosen stat while the points last.  The stats are
// a row of lanes kept in registers from level to level and stored whole;
// the chosen stat's value is read back from the row stored last, which
// only the checks of the raises wait for.
//
// While the stat stays in its cost run and every raise bought starts in
// the run, the raises are one division, and they stop where the one-by-one
// loop would: the points left buy neither another raise in the run nor the
// dearer first raise of the next one.  The raises stay in the run exactly
// when min(value after them, 25600) plus the offset is below the run's end
// plus 100: capped at 25500 as the cost column is, the last raise starts
// below the end.
// keep_raises: whether the simulation records the raises of each level.
// Only the traces a report is made from need them, and the search's
// simulations are the innermost loop, where one more store per level costs
// a few per cent.
template <bool keep_raises = false, class Shortcut = NoShortcut>
const LevelState& simulate_levels(const CGAparam& p, const GainRows& gains, const uint32_t* genom, int level,
                                  LevelState* row, Shortcut shortcut = Shortcut{})
{
    if (level > p.m_genom_last)
        return row[-1];
    StatSteps steps(p, row[-1], level);
    Lanes low = lanes_of(row[-1].stat)[0];
    Lanes high = lanes_of(row[-1].stat)[1];
    int point = row[-1].point;
    int hp = row[-1].hp;
    int mp = row[-1].mp;
    const int last = p.m_genom_last;
    for (; level <= last; level++, row++) {
        const uint32_t element = genom[level];
        const int xien = element_xien_of(element);
        const int stat = element_stat_of(element);
        const uint32_t* gain = gains.of[xien];
        StatStep& step = steps.of[stat];
        const uint32_t value = uint32_t(row[-1].stat[stat]) + gain[stat];
        const uint32_t offset = OFFSET.of[level];
        point = wrap_add(point, p.m_lvup_point[level]);
        int count = int((uint64_t(uint32_t(point)) * step.reciprocal) >> 32);
        if (capped_value(int(value)) + offset - step.low < COST_RUN && (uint32_t(point) | value) < FAST_LIMIT &&
            std::min(value + ONE_POINT * uint32_t(count), RAISED_CAP) + offset < step.high) {
            point -= count * step.cost;
        } else {
            const Raises r = raises_beyond_run(step, level, value, point);
            count = r.count;
            point = r.point;
        }
        const uint32_t raised = uint32_t(count) * ONE_POINT;
        const Lanes raise = {raised, raised, raised, raised};
        low += lanes_of(gain)[0] + (lanes_of(step.lane)[0] & raise);
        high += lanes_of(gain)[1] + (lanes_of(step.lane)[1] & raise);
        Lanes* to = static_cast<Lanes*>(static_cast<void*>(row->stat));
        to[0] = low;
        to[1] = high;
        hp = wrap_add(hp, wrap_add(p.m_lvup_auto_x2[0][xien], wrap_mul(count, step.raise_hp)));
        mp = wrap_add(mp, wrap_add(p.m_lvup_auto_x2[1][xien], wrap_mul(count, step.raise_mp)));
        row->hp = hp;
        row->mp = mp;
        row->point = point;
        if (keep_raises)
            row->raises = count;
        if (const LevelState* end = shortcut(level, *row))
            return *end;
    }
    return row[-1];
}

bool same_state(const LevelState& a, const LevelState& b)
{
    return std::equal(a.stat, a.stat + STAT_NUM, b.stat) && a.hp == b.hp && a.mp == b.mp && a.point == b.point;
}

void start_state(const CGAparam& p, LevelState& st)
{
    st = LevelState{};
    std::copy(std::begin(p.m_start_stat), std::end(p.m_start_stat), st.stat);
    st.point = p.m_start_point;
}

// Rows for a simulation that keeps no trace: one per level, so that every
// level's row follows the one before it.
struct LocalRows {
    LevelState at[LEVEL_NUM];
};

GainRows gain_rows(int rate)
{
    GainRows rows = {};
    for (int x = 0; x < XIEN_NUM; x++) {
        rows.of[x][g_tw_lvup_auto[x].stat_main] += ONE_POINT;
        rows.of[x][g_tw_lvup_auto[x].stat_sub] += uint32_t(rate);
    }
    return rows;
}

} // namespace

CGAevaluator::CGAevaluator(const CGAparam& settings)
    : m_param(settings), m_gain(gain_rows(settings.m_opt_random_rate))
{
}

int CGAevaluator::eval(CGAunit& unit) const
{
    if (unit.m_evaluated)
        return unit.m_score;
    return eval_resume(unit, nullptr, m_param.m_genom_first, LocalRows().at);
}

int CGAevaluator::eval(CGAunit& unit, EvalTrace& trace) const
{
    const int first = m_param.m_genom_first;
    std::copy(unit.m_genom + first, unit.m_genom + m_param.m_genom_last + 1, trace.genom + first);
    return resume<true>(unit, nullptr, first, &trace.after[first - 1]);
}

// Past the last level where the genome differs from the trace, the
// simulation follows the traced one as soon as its state meets the traced
// state: from then on both take the same steps from the same state, so the
// traced final state is the result.
int CGAevaluator::eval_from(CGAunit& unit, const EvalTrace& trace) const
{
    if (unit.m_evaluated)
        return unit.m_score;
    const CGAparam& p = m_param;
    const int first = p.m_genom_first;
    const int last = p.m_genom_last;
    int level = first;
    while (level <= last && trace.genom[level] == unit.m_genom[level])
        level++;
    int differs_last = last;
    while (differs_last > level && trace.genom[differs_last] == unit.m_genom[differs_last])
        differs_last--;
    LocalRows local;
    local.at[level - 1] = trace.after[level - 1];
    auto meets_trace = [&](int at, const LevelState& after) {
        return at >= differs_last && same_state(after, trace.after[at]) ? &trace.after[last] : nullptr;
    };
    eval_finish(unit, simulate_levels<false>(p, m_gain, unit.m_genom, level, &local.at[level], meets_trace));
    return unit.m_score;
}

int CGAevaluator::eval_resume(CGAunit& unit, const LevelState* from, int restart, LevelState* into) const
{
    return resume<false>(unit, from, restart, into);
}

template <bool keep_raises>
int CGAevaluator::resume(CGAunit& unit, const LevelState* from, int restart, LevelState* into) const
{
    const CGAparam& p = m_param;
    const int first = p.m_genom_first;
    if (restart == first)
        start_state(p, into[0]);
    else if (into != from)
        std::copy(from, from + (restart - first + 1), into);
    eval_finish(unit, simulate_levels<keep_raises>(p, m_gain, unit.m_genom, restart, into + (restart - first + 1)));
    return unit.m_score;
}

void CGAevaluator::evaluate_plan(const CGAunit& unit, EvaluatedPlan& plan) const
{
    plan.unit = unit;
    eval(plan.unit, plan.trace);
    calc_hmsw_distribution(plan.trace, plan.ranges);
}

// The final stats are reported capped at 25500; the trace keeps them as
// they were simulated.
void CGAevaluator::eval_finish(CGAunit& unit, const LevelState& final_state) const
{
    for (int s = 0; s < STAT_NUM; s++)
        unit.m_stat[s] = std::min(final_state.stat[s], STAT_CAP);
    unit.m_hp = final_state.hp;
    unit.m_mp = final_state.mp;
    unit.m_point = final_state.point;
    unit.m_score = eval_score(unit);
    unit.m_evaluated = true;
}
