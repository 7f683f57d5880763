// Simulation of a build level by level.  eval is the simulation in its
// plain steps: a full evaluation records the state after every level in the
// evaluation backups, an incremental one resumes from that record at the
// first level where the genome differs from the recorded one.  The search's
// offspring and the polish go through the fast level loop below instead
// (eval_resume, eval_from, record_trace), which resumes from another
// build's traced states, keeps the state in registers and finds the raises
// of a level in closed form wherever it can; both give the same results.
#include "build/GAunit.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "build/GAunit_arith.h"
#include "build/GAunit_cost.h"

using varnel_build::CAPPED_VALUE;
using varnel_build::COST_RUN;
using varnel_build::base_cost;
using varnel_build::capped_value;
using varnel_build::cost_offset;
using varnel_build::wrap_add;
using varnel_build::wrap_mul;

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

// The automatic stat gains of each skill line as a row of stat lanes.  They
// depend only on the random rate, so the rows are rebuilt when it changes.
struct GainRows {
    int rate = 0;
    bool built = false;
    alignas(16) uint32_t of[XIEN_NUM][STAT_LANES] = {};
};

const GainRows& gain_rows(int rate)
{
    static GainRows rows;
    if (rows.built && rows.rate == rate)
        return rows;
    for (int x = 0; x < XIEN_NUM; x++) {
        std::fill(std::begin(rows.of[x]), std::end(rows.of[x]), 0u);
        rows.of[x][g_tw_lvup_auto[x].stat_main] += ONE_POINT;
        rows.of[x][g_tw_lvup_auto[x].stat_sub] += uint32_t(rate);
    }
    rows.rate = rate;
    rows.built = true;
    return rows;
}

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
template <class Shortcut = NoShortcut>
const LevelState& simulate_levels(const CGAparam& p, const uint32_t* genom, int level, LevelState* row,
                                  Shortcut shortcut = Shortcut{})
{
    if (level > p.m_genom_last)
        return row[-1];
    const GainRows& gains = gain_rows(p.m_opt_random_rate);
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

} // namespace

int CGAunit::eval(bool full, int* hmsw)
{
    if (m_evaluated && !full)
        return m_score;
    int level = m_param->m_genom_first;
    eval_init();
    if (!full)
        eval_backup_load(level);
    // The counts cover the levels simulated here; the report asks for the
    // distribution after a full evaluation, which simulates them all.
    int xien_count[XIEN_NUM] = {};
    int stat_count[STAT_NUM] = {};
    int* const xien_counter = hmsw ? xien_count : nullptr;
    int* const stat_counter = hmsw ? stat_count : nullptr;
    for (; level <= m_param->m_genom_last; level++) {
        m_point = wrap_add(m_point, m_param->m_lvup_point[level]);
        eval_status_auto(level, xien_counter);
        eval_status_manual(level, stat_counter);
        if (full)
            eval_backup_save(level);
    }
    eval_check_overflow();
    if (hmsw)
        calc_hmsw_distribution(hmsw, xien_count, stat_count);
    m_score = 0;
    eval_score_point();
    eval_score_status();
    eval_score_hmsw();
    eval_score_penarty();
    eval_score_check_xien();
    m_evaluated = true;
    return m_score;
}

void CGAunit::eval_status_auto(int& level, int* xien_count)
{
    const int xien = element_xien_of(m_genom[level]);
    const TWlvupAuto& gain = g_tw_lvup_auto[xien];
    m_stat[gain.stat_main] = wrap_add(m_stat[gain.stat_main], ONE_POINT);
    m_stat[gain.stat_sub] = wrap_add(m_stat[gain.stat_sub], m_param->m_opt_random_rate);
    m_hp = wrap_add(m_hp, m_param->m_lvup_auto_x2[0][xien]);
    m_mp = wrap_add(m_mp, m_param->m_lvup_auto_x2[1][xien]);
    if (xien_count)
        xien_count[xien]++;
}

// Raises of the level's stat, one point at a time, while the points buy
// them; a raise costs the cost table's entry for the stat's current value
// (column 255 for values beyond the table) plus the style's extra cost.
void CGAunit::eval_status_manual(int& level, int* stat_count)
{
    const int stat = element_stat_of(m_genom[level]);
    const int* costs = m_param->m_need_point + level * NEED_POINT_COLUMNS;
    const int beyond_table = m_param->m_need_point_base[level][255];
    for (;;) {
        const int value = m_stat[stat];
        const int base = uint32_t(value) < uint32_t(NEED_POINT_COLUMNS) ? costs[value] : beyond_table;
        const int cost = base + m_param->m_stat_cost[stat];
        if (m_point < cost)
            return;
        m_point -= cost;
        m_stat[stat] = wrap_add(value, ONE_POINT);
        m_hp = wrap_add(m_hp, m_param->m_lvup_manual_x2[0][stat]);
        m_mp = wrap_add(m_mp, m_param->m_lvup_manual_x2[1][stat]);
        if (stat_count)
            stat_count[stat]++;
    }
}

void CGAunit::eval_backup_save(int& level)
{
    m_backup_genom[level] = m_genom[level];
    std::copy(std::begin(m_stat), std::end(m_stat), m_backup_stat[level]);
    m_backup_hpmp[level][0] = m_hp;
    m_backup_hpmp[level][1] = m_mp;
    m_backup_point[level] = m_point;
}

void CGAunit::record_trace(EvalTrace& trace) const
{
    const CGAparam& p = *m_param;
    const int first = p.m_genom_first;
    start_state(p, trace.after[first - 1]);
    simulate_levels(p, m_genom, first, &trace.after[first]);
    std::copy(m_genom + first, m_genom + p.m_genom_last + 1, trace.genom + first);
}

// Past the last level where the genome differs from the trace, the
// simulation follows the traced one as soon as its state meets the traced
// state: from then on both take the same steps from the same state, so the
// traced final state is the result.
int CGAunit::eval_from(const EvalTrace& trace)
{
    if (m_evaluated)
        return m_score;
    const CGAparam& p = *m_param;
    const int first = p.m_genom_first;
    const int last = p.m_genom_last;
    int level = first;
    while (level <= last && trace.genom[level] == m_genom[level])
        level++;
    int differs_last = last;
    while (differs_last > level && trace.genom[differs_last] == m_genom[differs_last])
        differs_last--;
    LocalRows local;
    local.at[level - 1] = trace.after[level - 1];
    auto meets_trace = [&](int at, const LevelState& after) {
        return at >= differs_last && same_state(after, trace.after[at]) ? &trace.after[last] : nullptr;
    };
    eval_finish(simulate_levels(p, m_genom, level, &local.at[level], meets_trace));
    eval_score();
    return m_score;
}

int CGAunit::eval_resume(const LevelState* from, int restart, LevelState* into)
{
    const CGAparam& p = *m_param;
    const int first = p.m_genom_first;
    if (restart == first)
        start_state(p, into[0]);
    else if (into != from)
        std::copy(from, from + (restart - first + 1), into);
    eval_finish(simulate_levels(p, m_genom, restart, into + (restart - first + 1)));
    eval_score();
    return m_score;
}

void CGAunit::eval_finish(const LevelState& st)
{
    std::copy(st.stat, st.stat + STAT_NUM, m_stat);
    m_hp = st.hp;
    m_mp = st.mp;
    m_point = st.point;
    eval_check_overflow();
}

void CGAunit::eval_score()
{
    m_score = 0;
    eval_score_point();
    eval_score_status();
    eval_score_hmsw();
    eval_score_switches();
    m_evaluated = true;
}

void CGAunit::eval_init()
{
    for (int s = 0; s < STAT_NUM; s++)
        m_stat[s] = m_param->m_start_stat[s];
    m_hp = 0;
    m_mp = 0;
    m_point = m_param->m_start_point;
}

void CGAunit::eval_backup_load(int& level)
{
    const int first = m_param->m_genom_first;
    const int last = m_param->m_genom_last;
    int restart = first;
    while (restart <= last && m_backup_genom[restart] == m_genom[restart])
        restart++;
    level = restart;
    if (restart == first)
        return;
    const int before = restart - 1;
    for (int s = 0; s < STAT_NUM; s++)
        m_stat[s] = m_backup_stat[before][s];
    m_hp = m_backup_hpmp[before][0];
    m_mp = m_backup_hpmp[before][1];
    m_point = m_backup_point[before];
}

void CGAunit::eval_check_overflow()
{
    for (int s = 0; s < STAT_NUM; s++) {
        if (m_stat[s] > STAT_CAP)
            m_stat[s] = STAT_CAP;
    }
}
