#include "run/PlanAdvice.h"

#include <cmath>

#include "text/Formatted.h"

namespace {

constexpr int QUANTITY_HP = 0;
constexpr int QUANTITY_MP = 1;
const char* const QUANTITY_NAMES[] = {"HP", "MP"};

// A chance cut to a tenth of a per cent, so that one below 95 % never
// shows as 95.0 %.
double per_cent_cut(double chance)
{
    return std::floor(chance * 1000) / 10;
}

// The targets the score counts that the plan meets with its expected
// stats, yet a player following it may well miss; one the plan misses
// already shows so in the report.
void tell_target_chances(const CGAevaluator& evaluator, const LogSource& source, std::vector<std::string>& lines)
{
    const ValidParam& p = source.param;
    double chance[STAT_NUM];
    evaluator.target_chances(source.plan.trace, chance);
    bool told = false;
    for (int s = 0; s < STAT_NUM; s++) {
        const bool met = source.plan.unit.m_stat[s] >= p.m_stat_min_scaled[s];
        if (p.m_stat_min[s] <= 0 || p.m_stat_wei[s] == 0 || !met || chance[s] >= TARGET_CHANCE_TOLD)
            continue;
        lines.push_back(formatted("warning : %sが目標%d以上になる確率は%.1f%%です(ランダム上昇率%d%%の二次上昇しだい)\n",
                                  g_tw_lvup_manual[s].name, p.m_stat_min[s], per_cent_cut(chance[s]),
                                  p.m_opt_random_rate));
        told = true;
    }
    if (told && p.m_opt_target_confidence == 0)
        lines.push_back("info : opt_target_confidence 95 で、目標に95%の確率で届く育成計画を探します\n");
}

// Without opt_cap_hpmp the score counts expected HP and MP past the limits,
// where the game holds them.
void tell_beyond_limits(const CGAevaluator& evaluator, const LogSource& source, std::vector<std::string>& lines)
{
    const ValidParam& p = source.param;
    if (p.m_opt_cap_hpmp)
        return;
    for (int q = QUANTITY_HP; q <= QUANTITY_MP; q++) {
        const HmswDistribution d = evaluator.hmsw_distribution(source.plan.trace, q);
        double mean = 0;
        for (size_t i = 0; i < d.probability.size(); i++)
            mean += d.probability[i] * double(d.first + int64_t(i));
        if (mean <= d.limit)
            continue;
        const double excess = evaluator.limit_excess(source.plan.unit, source.plan.trace, q);
        lines.push_back(formatted("warning : 期待%s %.0f はゲームの上限 %d を超えています: 上限を超える分に"
                                  "スコア %d 点が数えられています(opt_cap_hpmp 1 で上限までを数えます)\n",
                                  QUANTITY_NAMES[q], mean, d.limit, evaluator.limit_excess_points(excess, q)));
    }
}

} // namespace

std::vector<std::string> plan_advice(const CGAevaluator& evaluator, const LogSource& source)
{
    std::vector<std::string> lines;
    tell_target_chances(evaluator, source, lines);
    tell_beyond_limits(evaluator, source, lines);
    return lines;
}
