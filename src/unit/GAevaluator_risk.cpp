// The score terms that look at the distributions of a plan's final state,
// and what a report tells of them: the chance of each target and the score
// points paid for HP and MP beyond the game's limits.
#include "unit/GAevaluator_risk.h"

#include <algorithm>

#include "settings/GAscore.h"
#include "unit/GAevaluator.h"
#include "unit/GAevaluator_arith.h"

using varnel_unit::LimitExcess;
using varnel_unit::LineCounts;
using varnel_unit::ScoreRisks;
using varnel_unit::SecondaryGains;
using varnel_unit::TargetMargins;
using varnel_unit::count_lines;
using varnel_unit::wrap_add;
using varnel_unit::wrap_sub;

namespace {

constexpr int STAT_CAP = 25500;
constexpr int ONE_POINT = 100;
constexpr int QUANTITY_HP = 0;
constexpr int QUANTITY_MP = 1;
// m_hp is twice the HP: one HP point is worth this many times its weight.
constexpr long double SCORE_PER_HPMP = 2 * HPMP_SCORE_SCALE;

} // namespace

namespace varnel_unit {

ScoreRisks::ScoreRisks(const ValidParam& param)
{
    if (param.m_opt_target_confidence != 0)
        margins.reset(new TargetMargins(param));
    if (param.m_opt_cap_hpmp) {
        limits[QUANTITY_HP].reset(new LimitExcess(param, QUANTITY_HP));
        limits[QUANTITY_MP].reset(new LimitExcess(param, QUANTITY_MP));
    }
}

bool ScoreRisks::asked_for(const ValidParam& param)
{
    return param.m_opt_target_confidence != 0 || param.m_opt_cap_hpmp;
}

} // namespace varnel_unit

// A target counts as met only when the stat reaches it with its secondary
// gains at the chance asked for; a stat that does not is priced as the
// status term prices a shortfall, at that value, instead of at its
// expected one.
int CGAevaluator::eval_score_risks(const CGAunit& unit, const uint8_t* packed, const int* final_stats,
                                   ScoreTerms& terms) const
{
    const LineCounts lines = count_lines(packed, m_param.m_genom_last - m_param.m_genom_first + 1);
    terms.target_margin = 0;
    terms.beyond_limit = 0;
    if (m_risks->margins) {
        int at[STAT_NUM];
        m_risks->margins->at_confidence(lines, final_stats, at);
        for (int s = 0; s < STAT_NUM; s++) {
            const int value = std::min(at[s], STAT_CAP);
            if (m_param.m_stat_wei[s] != 0 && value < m_param.m_stat_min_scaled[s])
                terms.target_margin =
                    wrap_add(terms.target_margin, wrap_sub(stat_term(s, value), stat_term(s, unit.m_stat[s])));
        }
    }
    const int doubled[2] = {unit.m_hp, unit.m_mp};
    for (int q = QUANTITY_HP; q <= QUANTITY_MP; q++) {
        if (m_risks->limits[q])
            terms.beyond_limit = wrap_sub(terms.beyond_limit,
                                          limit_excess_points(m_risks->limits[q]->excess(lines, doubled[q]), q));
    }
    return wrap_add(terms.target_margin, terms.beyond_limit);
}

ScoreTerms CGAevaluator::eval_score_terms(const CGAunit& unit, const EvalTrace& trace) const
{
    ScoreTerms terms = eval_score_terms(unit);
    if (m_risks) {
        uint8_t packed[LEVEL_NUM];
        pack_genome(unit.m_genom, m_param.m_genom_first, m_param.m_genom_last, packed);
        eval_score_risks(unit, packed, trace.after[m_param.m_genom_last].stat, terms);
    }
    return terms;
}

// A stat ends at its value with no secondary gain plus a whole point for
// every gain that comes; it reaches its target with the chance of enough
// gains (the cap at 255 points lies above every target).
void CGAevaluator::target_chances(const EvalTrace& trace, double* chance) const
{
    const int first = m_param.m_genom_first;
    const int last = m_param.m_genom_last;
    const int rate = m_param.m_opt_random_rate;
    const SecondaryGains gains(rate, last - first + 1);
    const LineCounts lines = count_lines(trace.genom, first, last);
    int secondary[STAT_NUM] = {};
    for (int x = 0; x < XIEN_NUM; x++)
        secondary[g_tw_lvup_auto[x].stat_sub] += lines.line[x];
    for (int s = 0; s < STAT_NUM; s++) {
        const int64_t without = int64_t(trace.after[last].stat[s]) - int64_t(rate) * secondary[s];
        const int64_t needed = int64_t(m_param.m_stat_min_scaled[s]) - without;
        const int64_t gains_needed = needed <= 0 ? 0 : (needed + ONE_POINT - 1) / ONE_POINT;
        chance[s] = gains.at_least(secondary[s], int(std::min<int64_t>(gains_needed, last - first + 2)));
    }
}

double CGAevaluator::limit_excess(const CGAunit& unit, const EvalTrace& trace, int quantity) const
{
    const LineCounts lines = count_lines(trace.genom, m_param.m_genom_first, m_param.m_genom_last);
    const int64_t doubled = quantity == QUANTITY_HP ? unit.m_hp : unit.m_mp;
    if (m_risks && m_risks->limits[quantity])
        return m_risks->limits[quantity]->excess(lines, doubled);
    return LimitExcess(m_param, quantity).excess(lines, doubled);
}

int CGAevaluator::limit_excess_points(double excess, int quantity) const
{
    const double weight = quantity == QUANTITY_HP ? m_param.m_stat_wei_hp : m_param.m_stat_wei_mp;
    return truncate_to_int((long double)excess * SCORE_PER_HPMP * weight);
}
