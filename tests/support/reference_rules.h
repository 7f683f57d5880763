// The rules of a plan's simulation and score read as plainly as they are
// stated, for the tests to hold the evaluator against: level by level from
// the start state, every raise priced one at a time from the 64 MiB cost
// table (entry L x 65536 + v is the base cost of a raise at level L of a
// stat at v hundredths, the game's charge for the stat's whole points),
// the switch terms by a walk over the levels, and the HP/MP term in
// extended precision.  Nothing here is fast; all of it is the rules.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "settings/ValidParam.h"
#include "settings/GAscore.h"
#include "unit/GAunit.h"

namespace varnel_reference {

constexpr int COST_COLUMNS = 65536;  // stat values in hundredths
constexpr int FIRST_PLANNED_LEVEL = 2;

// The game's base cost of raising a stat of `points` whole points (0..255)
// at a level: one more for every 125 of the level plus five times the
// points; nothing before the first planned level.
inline int need_point_base(int level, int points)
{
    return level < FIRST_PLANNED_LEVEL ? 0 : (level + 5 * points) / 125;
}

// The cost table of all levels, built once per test program.
inline const std::vector<int>& cost_table()
{
    static std::unique_ptr<std::vector<int>> table;
    if (!table) {
        table = std::make_unique<std::vector<int>>(size_t(LEVEL_NUM) * COST_COLUMNS, 0);
        for (int level = FIRST_PLANNED_LEVEL; level < LEVEL_NUM; level++)
            for (int v = 0; v < COST_COLUMNS; v++)
                (*table)[size_t(level) * COST_COLUMNS + v] = need_point_base(level, v / 100 < 255 ? v / 100 : 255);
    }
    return *table;
}

// The state after each level: [L] after level L, [first - 1] the start.
struct Trace {
    int stat[LEVEL_NUM][STAT_NUM];
    int hp[LEVEL_NUM];
    int mp[LEVEL_NUM];
    int point[LEVEL_NUM];
    int raises[LEVEL_NUM];
};

struct Result {
    int stat[STAT_NUM];  // capped at 25500
    int hp;
    int mp;
    int point;
    int score;
    int terms[5];  // unspent points, stats, HP/MP, switches, early entries
};

inline int wrap(int64_t value)
{
    return int(uint32_t(uint64_t(value)));
}

// Levels from..last, from the state after level from - 1 in the trace.
inline void simulate_from(const ValidParam& p, const uint32_t* genom, int from, Trace& t)
{
    const std::vector<int>& costs = cost_table();
    for (int level = from; level <= p.m_genom_last; level++) {
        int stat[STAT_NUM];
        for (int s = 0; s < STAT_NUM; s++)
            stat[s] = t.stat[level - 1][s];
        int hp = t.hp[level - 1];
        int mp = t.mp[level - 1];
        int point = wrap(int64_t(t.point[level - 1]) + p.m_lvup_point[level]);
        const int xien = element_xien_of(genom[level]);
        const int chosen = element_stat_of(genom[level]);
        stat[g_tw_lvup_auto[xien].stat_main] = wrap(int64_t(stat[g_tw_lvup_auto[xien].stat_main]) + 100);
        stat[g_tw_lvup_auto[xien].stat_sub] = wrap(int64_t(stat[g_tw_lvup_auto[xien].stat_sub]) + p.m_opt_random_rate);
        hp = wrap(int64_t(hp) + p.m_lvup_auto_x2[0][xien]);
        mp = wrap(int64_t(mp) + p.m_lvup_auto_x2[1][xien]);
        int raises = 0;
        for (;;) {
            const int v = stat[chosen];
            const int base = v >= 0 && v < COST_COLUMNS ? costs[size_t(level) * COST_COLUMNS + size_t(v)]
                                                        : need_point_base(level, 255);
            const int cost = base + p.m_stat_cost[chosen];
            if (point < cost)
                break;
            point -= cost;
            stat[chosen] = wrap(int64_t(v) + 100);
            hp = wrap(int64_t(hp) + p.m_lvup_manual_x2[0][chosen]);
            mp = wrap(int64_t(mp) + p.m_lvup_manual_x2[1][chosen]);
            raises++;
        }
        for (int s = 0; s < STAT_NUM; s++)
            t.stat[level][s] = stat[s];
        t.hp[level] = hp;
        t.mp[level] = mp;
        t.point[level] = point;
        t.raises[level] = raises;
    }
}

inline void start_state(const ValidParam& p, Trace& t)
{
    const int before = p.m_genom_first - 1;
    for (int s = 0; s < STAT_NUM; s++)
        t.stat[before][s] = p.m_start_stat[s];
    t.hp[before] = 0;
    t.mp[before] = 0;
    t.point[before] = p.m_start_point;
    t.raises[before] = 0;
}

inline int hmsw_term(int x2, double weight)
{
    const long double product = (long double)wrap(int64_t(x2) * HPMP_SCORE_SCALE) * (long double)weight;
    return truncate_to_int(product);
}

// The score of the final state after the last level of the trace.
inline Result score_of(const ValidParam& p, const uint32_t* genom, const Trace& t)
{
    Result r{};
    const int last = p.m_genom_last;
    for (int s = 0; s < STAT_NUM; s++)
        r.stat[s] = t.stat[last][s] > 25500 ? 25500 : t.stat[last][s];
    r.hp = t.hp[last];
    r.mp = t.mp[last];
    r.point = t.point[last];
    r.terms[0] = wrap(int64_t(SCORE_PER_POINT) * r.point);
    for (int s = 0; s < STAT_NUM; s++) {
        const int64_t w = p.m_stat_wei[s];
        const int64_t lo = p.m_stat_min_scaled[s];
        const int64_t hi = p.m_stat_max_scaled[s];
        if (w == 0)
            continue;
        const int64_t v = r.stat[s];
        const int64_t term = v < lo ? SCORE_PER_SHORTFALL * (v - lo) : (v >= hi ? w * (hi - lo) : w * (v - lo));
        r.terms[1] = wrap(int64_t(r.terms[1]) + term);
    }
    r.terms[2] = wrap(int64_t(hmsw_term(r.hp, p.m_stat_wei_hp)) + hmsw_term(r.mp, p.m_stat_wei_mp));
    if (p.m_first_switch_counts && element_xien_of(genom[p.m_genom_first]) != p.m_start_xien)
        r.terms[3] = wrap(int64_t(r.terms[3]) - p.m_penalty_xien);
    for (int level = p.m_genom_first + 1; level <= last; level++) {
        if (element_xien_of(genom[level]) != element_xien_of(genom[level - 1]))
            r.terms[3] = wrap(int64_t(r.terms[3]) - p.m_penalty_xien);
        if (element_stat_of(genom[level]) != element_stat_of(genom[level - 1]))
            r.terms[3] = wrap(int64_t(r.terms[3]) - p.m_penalty_stat);
    }
    int previous = p.m_start_xien;
    int returns = p.m_start_returns;
    for (int level = p.m_genom_first; returns < SKILL_COLUMNS && level <= last; level++) {
        const int xien = element_xien_of(genom[level]);
        if (xien == previous)
            continue;
        if (xien < previous)
            returns++;
        if (returns == SKILL_COLUMNS)
            break;
        previous = xien;
        if (p.m_skill_level[xien][returns] >= level)
            r.terms[4] -= EARLY_ENTRY_PENALTY;
    }
    int64_t sum = 0;
    for (int term : r.terms)
        sum += term;
    r.score = wrap(sum);
    return r;
}

// The whole plan from the start state.
inline Result evaluate(const ValidParam& p, const uint32_t* genom, Trace& t)
{
    start_state(p, t);
    simulate_from(p, genom, p.m_genom_first, t);
    return score_of(p, genom, t);
}

} // namespace varnel_reference
