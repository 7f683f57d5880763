// HP and MP beyond the game's limits.  The game holds HP at 20000 and MP at
// 5000, so a plan whose expected HP or MP goes past the limit counts
// points the character cannot have.  The final value is a fixed amount (the
// raises bought, the lowest gain of every level, the style's level-1
// value) plus, for every planned level, a gain uniform over 0..width of its
// line; the lines share only a few widths, and the gains of c levels of
// one width add up to one distribution made once for every c.  How far the
// total goes past the limit on average is then a sum over the other
// widths' distributions of a table of the widest one.
#include "unit/GAevaluator_risk.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "unit/GAevaluator.h"

namespace varnel_unit {

namespace {

// ln(2^100): far enough from the limit that the other side cannot count.
const double FAR_LOG = 100 * std::log(2.0);
// The chance a sum's distribution may leave out at each end when it is
// combined with another: 2^-64, below what a double of the result holds.
const double TAIL_CHANCE = std::ldexp(1.0, -64);

struct GainRange {
    int low;
    int high;
};

GainRange line_range(int line, int quantity)
{
    const TWlvupAuto& gain = g_tw_lvup_auto[line];
    return quantity == 0 ? GainRange{gain.hp_min, gain.hp_max} : GainRange{gain.mp_min, gain.mp_max};
}

int64_t style_base(const ValidParam& p, int quantity)
{
    if (p.m_init_use)
        return 0;
    const TWstyle& row = g_tw_style[p.m_style];
    return quantity == 0 ? row.hp : row.mp;
}

// The distribution of the sum of `count` - 1 gains (0..width) and one more:
// every total is the mean of the width + 1 totals below it, a window sum.
std::vector<double> one_more(const std::vector<double>& before, int width)
{
    std::vector<double> after(before.size() + size_t(width), 0.0);
    long double window = 0.0L;
    for (size_t t = 0; t < after.size(); t++) {
        if (t < before.size())
            window += before[t];
        if (t >= size_t(width) + 1)
            window -= before[t - size_t(width) - 1];
        after[t] = double(window / (width + 1));
    }
    return after;
}

// E[max(0, sum - u)] for u = 0..last, from the top: each step down adds
// the chance that the sum is above u.
std::vector<double> beyond_of(const std::vector<double>& probability)
{
    std::vector<double> beyond(probability.size(), 0.0);
    long double above = 0.0L;
    long double expected = 0.0L;
    for (size_t u = probability.size() - 1; u-- > 0;) {
        above += probability[u + 1];
        expected += above;
        beyond[u] = double(expected);
    }
    return beyond;
}

// Where a distribution's tails of less than TAIL_CHANCE begin: the first
// and last totals kept.
std::pair<int, int> kept_totals(const std::vector<double>& probability)
{
    int first = 0;
    long double below = probability[0];
    while (first + 1 < int(probability.size()) && below < TAIL_CHANCE)
        below += probability[size_t(++first)];
    int last = int(probability.size()) - 1;
    long double above = probability[size_t(last)];
    while (last > first && above < TAIL_CHANCE)
        above += probability[size_t(--last)];
    return {first, last};
}

} // namespace

LimitExcess::LimitExcess(const ValidParam& param, int quantity)
    : m_levels(param.m_genom_last - param.m_genom_first + 1),
      m_base(style_base(param, quantity)), m_limit(QUANTITY_LIMIT[quantity])
{
    for (int x = 0; x < XIEN_NUM; x++) {
        const GainRange range = line_range(x, quantity);
        m_width_of_line[x] = range.high - range.low;
    }
    std::vector<int> widths(m_width_of_line, m_width_of_line + XIEN_NUM);
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    for (int x = 0; x < XIEN_NUM; x++)
        m_group_of_line[x] = int(std::lower_bound(widths.begin(), widths.end(), m_width_of_line[x]) - widths.begin());
    for (const int width : widths) {
        Width w{width, {}, {}, {}, {}, {}};
        std::vector<double> sum{1.0};
        for (int count = 0; count <= m_levels; count++) {
            w.offset.push_back(w.probability.size());
            w.probability.insert(w.probability.end(), sum.begin(), sum.end());
            const std::vector<double> beyond = beyond_of(sum);
            w.beyond.insert(w.beyond.end(), beyond.begin(), beyond.end());
            const std::pair<int, int> kept = kept_totals(sum);
            w.kept_first.push_back(kept.first);
            w.kept_last.push_back(kept.second);
            sum = one_more(sum, width);
        }
        m_widths.push_back(std::move(w));
    }
}

// Below 0 every total of the sum is above u by the rest of the mean.
double LimitExcess::beyond(const Width& w, int count, int64_t u) const
{
    const int64_t last = int64_t(count) * w.width;
    if (u >= last)
        return 0.0;
    if (u < 0)
        return double(last) / 2.0 - double(u);
    return w.beyond[w.offset[size_t(count)] + size_t(u)];
}

// The total is the lowest one plus the sums of each width's gains.  Far
// from the limit (by the Hoeffding bound, the chance of the other side is
// below 2^-100 of the gains' spread) the excess is 0 or the mean's excess
// as it stands; near it the widest sum's table is combined with the
// distribution of the others, one total at a time.
double LimitExcess::excess(const LineCounts& lines, int64_t doubled_mean) const
{
    int count_of_width[XIEN_NUM] = {};
    int64_t doubled_fixed = doubled_mean;  // twice what every total has
    int64_t spread = 0;                    // the highest total above the lowest
    int64_t squares = 0;                   // the sum of the squared widths of all levels
    for (int x = 0; x < XIEN_NUM; x++) {
        const int c = lines.line[x];
        const int width = m_width_of_line[x];
        count_of_width[m_group_of_line[x]] += c;
        doubled_fixed -= int64_t(c) * width;
        spread += int64_t(c) * width;
        squares += int64_t(c) * width * width;
    }
    // The total past the limit: u above the lowest total.
    const int64_t u = m_limit - (m_base + doubled_fixed / 2);
    const double mean_excess = double(m_base) + double(doubled_mean) / 2.0 - m_limit;
    const double far = std::sqrt(double(squares) * FAR_LOG / 2.0);
    if (u >= spread || double(u) - double(spread) / 2.0 > far)
        return 0.0;
    if (u <= 0 || double(spread) / 2.0 - double(u) > far)
        return mean_excess;
    size_t widest = 0;
    for (size_t k = 1; k < m_widths.size(); k++)
        if (int64_t(count_of_width[k]) * m_widths[k].width > int64_t(count_of_width[widest]) * m_widths[widest].width)
            widest = k;
    // The other widths' distribution, its totals from `lowest` on.
    std::vector<double> combined{1.0};
    const double* others = combined.data();
    size_t others_size = 1;
    int64_t lowest = 0;
    for (size_t k = 0; k < m_widths.size(); k++) {
        const int c = count_of_width[k];
        if (k == widest || c == 0)
            continue;
        const Width& w = m_widths[k];
        const int first = w.kept_first[size_t(c)];
        const double* p = &w.probability[w.offset[size_t(c)] + size_t(first)];
        const size_t size = size_t(w.kept_last[size_t(c)] - first + 1);
        lowest += first;
        if (others == combined.data() && others_size == 1) {
            others = p;
            others_size = size;
            continue;
        }
        std::vector<double> sum(others_size + size - 1, 0.0);
        for (size_t i = 0; i < others_size; i++)
            for (size_t j = 0; j < size; j++)
                sum[i + j] += others[i] * p[j];
        combined = std::move(sum);
        others = combined.data();
        others_size = combined.size();
    }
    const Width& w = m_widths[widest];
    const int count = count_of_width[widest];
    long double expected = 0.0L;
    for (size_t t = 0; t < others_size; t++)
        expected += others[t] * beyond(w, count, u - lowest - int64_t(t));
    return double(expected);
}

} // namespace varnel_unit
