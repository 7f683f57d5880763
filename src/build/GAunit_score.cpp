// The score of a simulated build: unspent points, stats against their
// targets, expected HP and MP, switches between consecutive levels and
// entries into skill lines earlier than the character's thresholds allow.
// Terms are added in 32-bit arithmetic that wraps rather than overflows.
#include "build/GAunit.h"

#include <cstdint>

#include "build/GAunit_arith.h"

using varnel_build::truncate_to_int;
using varnel_build::wrap_add;
using varnel_build::wrap_mul;
using varnel_build::wrap_sub;

namespace {

constexpr int POINT_SCORE = 10;        // per unspent point
constexpr int SHORTFALL_SCORE = 10;    // per hundredth below a target
constexpr int HPMP_SCALE = 50;         // m_hp is twice the HP: 100 per HP
constexpr int EARLY_ENTRY_PENALTY = 10000;
constexpr int MAX_RETURNS = SKILL_COLUMNS;

// Integer times a double weight, in extended precision, toward zero.
int weighted(int value, double weight)
{
    return truncate_to_int((long double)value * (long double)weight);
}

} // namespace

void CGAunit::eval_score_point()
{
    m_score = wrap_add(m_score, wrap_mul(POINT_SCORE, m_point));
}

void CGAunit::eval_score_status()
{
    for (int s = 0; s < STAT_NUM; s++) {
        const int weight = m_param->m_stat_wei[s];
        if (weight == 0)
            continue;
        const int value = m_stat[s];
        const int target = m_param->m_stat_min_scaled[s];
        const int maximum = m_param->m_stat_max_scaled[s];
        int term;
        if (value < target)
            term = wrap_mul(SHORTFALL_SCORE, wrap_sub(value, target));
        else if (value >= maximum)
            term = wrap_mul(weight, maximum - target);
        else
            term = wrap_mul(weight, value - target);
        m_score = wrap_add(m_score, term);
    }
}

void CGAunit::eval_score_hmsw()
{
    m_score = wrap_add(m_score, weighted(wrap_mul(m_hp, HPMP_SCALE), m_param->m_stat_wei_hp));
    m_score = wrap_add(m_score, weighted(wrap_mul(m_mp, HPMP_SCALE), m_param->m_stat_wei_mp));
}

// Subtracting the penalty once per counted change, in wrapping arithmetic.
void CGAunit::eval_score_penarty()
{
    const int first = m_param->m_genom_first;
    const int last = m_param->m_genom_last;
    int xien_changes = 0;
    int stat_changes = 0;
    for (int level = first + 1; level <= last; level++) {
        const uint32_t differ = m_genom[level] ^ m_genom[level - 1];
        xien_changes += (differ & ELEMENT_XIEN_MASK) != 0;
        stat_changes += (differ & ELEMENT_STAT_MASK) != 0;
    }
    m_score = wrap_sub(m_score, wrap_mul(xien_changes, m_param->m_penalty_xien));
    m_score = wrap_sub(m_score, wrap_mul(stat_changes, m_param->m_penalty_stat));
}

// Walks the switches of skill line in level order, counting the returns to
// a lower-numbered line; entering line x at level L as the switch that
// brings the count to j is early unless L is above threshold [x][j].
void CGAunit::eval_score_check_xien()
{
    const int first = m_param->m_genom_first;
    const int last = m_param->m_genom_last;
    const int (*threshold)[SKILL_COLUMNS] = m_param->m_skill_level;
    int previous = m_param->m_style_xien;
    int returns = 0;
    int early = 0;
    for (int level = first; level <= last; level++) {
        const int xien = element_xien_of(m_genom[level]);
        if (xien == previous)
            continue;
        if (xien < previous)
            returns++;
        if (returns == MAX_RETURNS)
            break;
        previous = xien;
        early += threshold[xien][returns] >= level;
    }
    m_score = wrap_sub(m_score, wrap_mul(early, EARLY_ENTRY_PENALTY));
}
