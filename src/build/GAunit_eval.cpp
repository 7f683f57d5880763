// Simulation of a build level by level.  A full evaluation records the state
// after every level; an incremental one resumes from that record at the
// first level where the genome differs from the recorded one.  This loop is
// the innermost one of the search: integer table reads and additions only.
#include "build/GAunit.h"

#include "build/GAunit_arith.h"

using varnel_build::wrap_add;
using varnel_build::wrap_mul;

namespace {

constexpr int STAT_CAP = 25500;
constexpr int ONE_POINT = 100;  // one whole stat point in hundredths
constexpr int LAST_BASE_COLUMN = 255;

} // namespace

// Flattened so that the per-level steps are one loop body: the cost-table
// read of the next level can then start while the current level finishes.
__attribute__((flatten)) int CGAunit::eval(bool full, int* hmsw)
{
    if (m_evaluated && !full)
        return m_score;
    int level = m_param->m_genom_first;
    eval_init();
    if (!full)
        eval_backup_load(level);
    int xien_count[XIEN_NUM] = {};
    int stat_count[STAT_NUM] = {};
    int* xien_counter = hmsw ? xien_count : nullptr;
    int* stat_counter = hmsw ? stat_count : nullptr;
    const int last = m_param->m_genom_last;
    while (level <= last) {
        m_point = wrap_add(m_point, m_param->m_lvup_point[level]);
        eval_status_auto(level, xien_counter);
        eval_status_manual(level, stat_counter);
        if (full)
            eval_backup_save(level);
        level++;
    }
    eval_check_overflow();
    // After an incremental evaluation the counts cover only the levels
    // simulated here, so the distribution then describes those levels alone;
    // the report asks for it only after a full evaluation.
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

// Buys one-point raises of the level's stat while the points last.  The
// cost table covers stat values 0..65535 hundredths; any value beyond it
// costs like 255 whole points.  The raise loop works on locals so that its
// only memory reads are the cost table; HP and MP gain the same amount per
// raise, so they are added once for all raises.
void CGAunit::eval_status_manual(int& level, int* stat_count)
{
    const int stat = element_stat_of(m_genom[level]);
    const int* need_row = m_param->m_need_point + level * NEED_POINT_COLUMNS;
    const int extra = m_param->m_stat_cost[stat];
    const int beyond_table = m_param->m_need_point_base[level][LAST_BASE_COLUMN] + extra;
    int value = m_stat[stat];
    int point = m_point;
    int raises = 0;
    for (;;) {
        const int cost = uint32_t(value) < uint32_t(NEED_POINT_COLUMNS) ? need_row[value] + extra : beyond_table;
        if (point < cost)
            break;
        point -= cost;
        value = wrap_add(value, ONE_POINT);
        raises++;
    }
    m_stat[stat] = value;
    m_point = point;
    m_hp = wrap_add(m_hp, wrap_mul(raises, m_param->m_lvup_manual_x2[0][stat]));
    m_mp = wrap_add(m_mp, wrap_mul(raises, m_param->m_lvup_manual_x2[1][stat]));
    if (stat_count)
        stat_count[stat] += raises;
}

void CGAunit::eval_backup_save(int& level)
{
    m_backup_genom[level] = m_genom[level];
    for (int s = 0; s < STAT_NUM; s++)
        m_backup_stat[level][s] = m_stat[s];
    m_backup_hpmp[level][0] = m_hp;
    m_backup_hpmp[level][1] = m_mp;
    m_backup_point[level] = m_point;
}

void CGAunit::eval_check_overflow()
{
    for (int s = 0; s < STAT_NUM; s++) {
        if (m_stat[s] > STAT_CAP)
            m_stat[s] = STAT_CAP;
    }
}
