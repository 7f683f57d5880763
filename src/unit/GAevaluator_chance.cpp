// The secondary gains of a plan: at every level-up the skill line's
// secondary stat gains a whole point with the random rate, independently
// of every other level, so the number of gains a stat receives over the n
// level-ups in lines that have it as their secondary stat is binomial.
// The simulation credits their expectation (the rate in hundredths per
// level); a player's stat ends higher or lower by whole points.
#include "unit/GAevaluator_risk.h"

#include <algorithm>

#include "unit/GAunit.h"

namespace varnel_unit {

namespace {

constexpr int ONE_POINT = 100;  // one whole stat point in hundredths
constexpr long double PER_CENT = 100.0L;

// The chances of exactly k of n gains at chance p, k = 0..n: each from
// the one before, in extended precision, whose range holds p^254 for any
// rate of 1 per cent or more.
std::vector<long double> binomial(int n, long double p)
{
    std::vector<long double> chance(size_t(n) + 1, 0.0L);
    if (p <= 0.0L || p >= 1.0L) {
        chance[p <= 0.0L ? 0 : size_t(n)] = 1.0L;
        return chance;
    }
    long double first = 1.0L;
    for (int j = 0; j < n; j++)
        first *= 1.0L - p;
    chance[0] = first;
    for (int k = 0; k < n; k++)
        chance[size_t(k) + 1] = chance[size_t(k)] * (n - k) / (k + 1) * p / (1.0L - p);
    return chance;
}

} // namespace

LineCounts count_lines(const uint8_t* packed, int levels)
{
    int slots[1 << 8] = {};
    for (int k = 0; k < levels; k++)
        slots[packed[k]]++;
    LineCounts counts;
    for (int x = 0; x < XIEN_NUM; x++)
        for (int s = 0; s < STAT_NUM; s++)
            counts.line[x] += slots[packed_element(make_element(x, s))];
    return counts;
}

LineCounts count_lines(const uint32_t* genom, int first, int last)
{
    uint8_t packed[LEVEL_NUM];
    pack_genome(genom, first, last, packed);
    return count_lines(packed, last - first + 1);
}

// Row n holds, for k = 0..n + 1, the chance of at least k gains, summed
// from the rarest end, and the chance of fewer than k, summed from the
// other, so that both tails keep their precision.
SecondaryGains::SecondaryGains(int rate, int levels)
    : m_levels(levels), m_tail(size_t(levels + 1) * size_t(levels + 2), 0.0L),
      m_below(size_t(levels + 1) * size_t(levels + 2), 0.0L)
{
    const long double p = rate / PER_CENT;
    for (int n = 0; n <= levels; n++) {
        const std::vector<long double> chance = binomial(n, p);
        const size_t row = size_t(n) * size_t(levels + 2);
        long double sum = 0.0L;
        for (int k = n; k >= 0; k--) {
            sum += chance[size_t(k)];
            m_tail[row + size_t(k)] = std::min(sum, 1.0L);
        }
        m_tail[row] = 1.0L;
        sum = 0.0L;
        for (int k = 1; k <= n + 1; k++) {
            sum += chance[size_t(k) - 1];
            m_below[row + size_t(k)] = std::min(sum, 1.0L);
        }
    }
}

double SecondaryGains::at_least(int n, int k) const
{
    if (k <= 0)
        return 1.0;
    if (k > n)
        return 0.0;
    return double(m_tail[index(n, k)]);
}

// The chance of at least k is at least `percent` exactly when the chance
// of fewer than k is at most 1 - percent: at 100 per cent only counts that
// cannot fail.
int SecondaryGains::reached_at(int n, double percent) const
{
    const long double allowed = 1.0L - percent / PER_CENT;
    int k = n;
    while (k > 0 && m_below[index(n, k)] > allowed)
        k--;
    return k;
}

TargetMargins::TargetMargins(const ValidParam& param)
{
    const int levels = LEVEL_NUM - 1;
    const SecondaryGains gains(param.m_opt_random_rate, levels);
    for (int n = 0; n <= levels; n++)
        m_gain_at[n] = ONE_POINT * gains.reached_at(n, param.m_opt_target_confidence) - param.m_opt_random_rate * n;
}

void TargetMargins::at_confidence(const LineCounts& lines, const int* stats, int* out) const
{
    int secondary[STAT_NUM] = {};
    for (int x = 0; x < XIEN_NUM; x++)
        secondary[g_tw_lvup_auto[x].stat_sub] += lines.line[x];
    for (int s = 0; s < STAT_NUM; s++)
        out[s] = stats[s] + m_gain_at[secondary[s]];
}

} // namespace varnel_unit
