// Simulation of a build level by level.  A full evaluation records the state
// after every level; an incremental one resumes from that record at the
// first level where the genome differs from the recorded one.  This loop is
// the innermost one of the search, so it runs on a local copy of the state
// and finds the raises of a level in closed form wherever it can.
#include "build/GAunit.h"

#include <algorithm>
#include <iterator>

#include "build/GAunit_arith.h"
#include "build/GAunit_cost.h"
#include "build/GAunit_walk.h"

using varnel_build::COST_RUN;
using varnel_build::SwitchWalk;
using varnel_build::base_cost;
using varnel_build::capped_value;
using varnel_build::cost_offset;
using varnel_build::subtract_early_entries;
using varnel_build::subtract_switch_penalties;
using varnel_build::wrap_add;
using varnel_build::wrap_mul;

namespace {

constexpr int STAT_CAP = 25500;
constexpr int ONE_POINT = 100;  // one whole stat point in hundredths
constexpr uint32_t FAST_POINT_LIMIT = 1u << 20;  // so that count * cost and
constexpr uint32_t FAST_VALUE_LIMIT = 1u << 30;  // value + 100 * count stay far from overflow
constexpr int RECIPROCAL_COUNT = 64;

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

// The base cost stays the same over runs of 25 whole points of the stat.
// Within a run the raises bought are one division, and they stop where the
// one-by-one loop would: the points left buy neither another raise in the
// run nor the dearer first raise of the next one.  False when the raises
// would reach into the next run, or for states far from any real build
// (points or stats near the int limit).
inline bool raise_within_cost_run(int level, int extra, int& value, int& point, int& raises)
{
    if (uint32_t(point) >= FAST_POINT_LIMIT || uint32_t(value) >= FAST_VALUE_LIMIT)
        return false;
    const uint32_t offset = cost_offset(level);
    const uint32_t position = capped_value(value) + offset;
    const uint32_t run = position / COST_RUN;
    const int cost = int(run) + extra;
    if (uint32_t(cost - 1) >= uint32_t(RECIPROCAL_COUNT - 1))
        return false;
    const int count = int((uint64_t(uint32_t(point)) * RECIPROCAL.of[cost]) >> 32);
    const bool last_run = run == (varnel_build::CAPPED_VALUE + offset) / COST_RUN;
    if (!last_run && position + uint32_t(count) * ONE_POINT >= (run + 1) * COST_RUN + ONE_POINT)
        return false;
    point -= count * cost;
    value += count * ONE_POINT;
    raises = count;
    return true;
}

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

// One level-up: the level's points, the skill line's automatic gains, then
// raises of the chosen stat while the points last.  HP and MP gain the same
// amount per raise, so they are added once for all raises.
template <bool Count>
inline void simulate_level(const CGAparam& p, int level, uint32_t element, LevelState& st, int* xien_count,
                           int* stat_count)
{
    const int xien = element_xien_of(element);
    const int stat = element_stat_of(element);
    st.point = wrap_add(st.point, p.m_lvup_point[level]);
    const TWlvupAuto& gain = g_tw_lvup_auto[xien];
    st.stat[gain.stat_main] = wrap_add(st.stat[gain.stat_main], ONE_POINT);
    st.stat[gain.stat_sub] = wrap_add(st.stat[gain.stat_sub], p.m_opt_random_rate);
    st.hp = wrap_add(st.hp, p.m_lvup_auto_x2[0][xien]);
    st.mp = wrap_add(st.mp, p.m_lvup_auto_x2[1][xien]);
    const int extra = p.m_stat_cost[stat];
    int value = st.stat[stat];
    int raises = 0;
    if (!raise_within_cost_run(level, extra, value, st.point, raises))
        raises = raise_one_by_one(level, extra, value, st.point);
    st.stat[stat] = value;
    st.hp = wrap_add(st.hp, wrap_mul(raises, p.m_lvup_manual_x2[0][stat]));
    st.mp = wrap_add(st.mp, wrap_mul(raises, p.m_lvup_manual_x2[1][stat]));
    if (Count) {
        xien_count[xien]++;
        stat_count[stat] += raises;
    }
}

// Where a simulation records the state after each level: nowhere, the
// evaluation backups, or a caller's trace.
struct NoRecord {
    void operator()(int, uint32_t, const LevelState&) {}
};

struct BackupRecord {
    void operator()(int level, uint32_t element, const LevelState& st)
    {
        CGAunit::m_backup_genom[level] = element;
        std::copy(std::begin(st.stat), std::end(st.stat), CGAunit::m_backup_stat[level]);
        CGAunit::m_backup_hpmp[level][0] = st.hp;
        CGAunit::m_backup_hpmp[level][1] = st.mp;
        CGAunit::m_backup_point[level] = st.point;
    }
};

struct TraceRecord {
    EvalTrace& trace;
    void operator()(int level, uint32_t element, const LevelState& st)
    {
        trace.genom[level] = element;
        trace.after[level] = st;
    }
};

// Levels `level`..last, with the switch walk taken alongside: it does not
// depend on the simulated state, so it fills the gaps of the simulation's
// chain of dependent steps.
template <bool Count, class Record>
void simulate_levels(const CGAparam& p, const uint32_t* genom, int level, LevelState& st, SwitchWalk& walk,
                     Record record, int* xien_count = nullptr, int* stat_count = nullptr)
{
    const int last = p.m_genom_last;
    uint32_t before = genom[level > p.m_genom_first ? level - 1 : level];
    for (; level <= last; level++) {
        const uint32_t element = genom[level];
        simulate_level<Count>(p, level, element, st, xien_count, stat_count);
        record(level, element, st);
        walk.step(p, level, element, before);
        before = element;
    }
}

bool same_state(const LevelState& a, const LevelState& b)
{
    return std::equal(std::begin(a.stat), std::end(a.stat), std::begin(b.stat)) && a.hp == b.hp && a.mp == b.mp &&
           a.point == b.point;
}

void start_state(const CGAparam& p, LevelState& st)
{
    std::copy(std::begin(p.m_start_stat), std::end(p.m_start_stat), st.stat);
    st.hp = 0;
    st.mp = 0;
    st.point = p.m_start_point;
}

} // namespace

int CGAunit::eval(bool full, int* hmsw)
{
    if (m_evaluated && !full)
        return m_score;
    const CGAparam& p = *m_param;
    LevelState st;
    SwitchWalk walk(p);
    const int level = eval_start(full, st, walk);
    int xien_count[XIEN_NUM] = {};
    int stat_count[STAT_NUM] = {};
    if (hmsw)
        simulate_levels<true>(p, m_genom, level, st, walk, BackupRecord{}, xien_count, stat_count);
    else if (full)
        simulate_levels<false>(p, m_genom, level, st, walk, BackupRecord{});
    else
        simulate_levels<false>(p, m_genom, level, st, walk, NoRecord{});
    eval_finish(st);
    if (hmsw)
        calc_hmsw_distribution(hmsw, xien_count, stat_count);
    eval_score(walk);
    return m_score;
}

void CGAunit::record_trace(EvalTrace& trace) const
{
    const CGAparam& p = *m_param;
    LevelState st;
    start_state(p, st);
    SwitchWalk walk(p);
    simulate_levels<false>(p, m_genom, p.m_genom_first, st, walk, TraceRecord{trace});
}

// Past the last level where the genome differs from the trace, the
// simulation follows the traced one as soon as its state meets the traced
// state: from then on both take the same steps from the same state, so the
// traced final state is the result and only the genome walk goes on.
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
    LevelState st;
    if (level == first)
        start_state(p, st);
    else
        st = trace.after[level - 1];
    SwitchWalk walk(p);
    walk.walk(p, m_genom, first, level - 1);
    uint32_t before = m_genom[level > first ? level - 1 : level];
    for (; level <= last; level++) {
        const uint32_t element = m_genom[level];
        simulate_level<false>(p, level, element, st, nullptr, nullptr);
        walk.step(p, level, element, before);
        before = element;
        if (level >= differs_last && same_state(st, trace.after[level])) {
            st = trace.after[last];
            walk.walk(p, m_genom, level + 1, last);
            break;
        }
    }
    eval_finish(st);
    eval_score(walk);
    return m_score;
}

// The start state of an evaluation and the walk of the levels before its
// restart; returns the first level to simulate.
int CGAunit::eval_start(bool full, LevelState& st, SwitchWalk& walk)
{
    const CGAparam& p = *m_param;
    int level = p.m_genom_first;
    eval_init();
    if (!full)
        eval_backup_load(level);
    walk.walk(p, m_genom, p.m_genom_first, level - 1);
    std::copy(std::begin(m_stat), std::end(m_stat), st.stat);
    st.hp = m_hp;
    st.mp = m_mp;
    st.point = m_point;
    return level;
}

void CGAunit::eval_finish(const LevelState& st)
{
    std::copy(std::begin(st.stat), std::end(st.stat), m_stat);
    m_hp = st.hp;
    m_mp = st.mp;
    m_point = st.point;
    eval_check_overflow();
}

void CGAunit::eval_score(const SwitchWalk& walk)
{
    m_score = 0;
    eval_score_point();
    eval_score_status();
    eval_score_hmsw();
    m_score = subtract_switch_penalties(m_score, walk, *m_param);
    m_score = subtract_early_entries(m_score, walk);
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
