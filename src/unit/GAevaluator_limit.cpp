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

#include "unit/GAevaluator.h"

namespace varnel_unit {

namespace {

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

} // namespace

LimitExcess::LimitExcess(const ValidParam& param, int quantity)
    : m_levels(param.m_genom_last - param.m_genom_first + 1),
      m_base(style_base(param, quantity)), m_limit(QUANTITY_LIMIT[quantity])
{
    for (int x = 0; x < XIEN_NUM; x++) {
        const GainRange range = line_range(x, quantity);
        m_low_of_line[x] = range.low;
        m_width_of_line[x] = range.high - range.low;
    }
    std::vector<int> widths(m_width_of_line, m_width_of_line + XIEN_NUM);
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    for (const int width : widths) {
        Width w{width, {}, {}, {}};
        std::vector<double> sum{1.0};
        for (int count = 0; count <= m_levels; count++) {
            w.offset.push_back(w.probability.size());
            w.probability.insert(w.probability.end(), sum.begin(), sum.end());
            const std::vector<double> beyond = beyond_of(sum);
            w.beyond.insert(w.beyond.end(), beyond.begin(), beyond.end());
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

double LimitExcess::excess(const LineCounts& lines, int64_t doubled_mean) const
{
    int count_of_width[XIEN_NUM] = {};
    int64_t doubled_fixed = doubled_mean;  // twice what every total has
    int64_t spread = 0;                    // the highest total above the lowest
    for (int x = 0; x < XIEN_NUM; x++) {
        const int c = lines.line[x];
        const size_t k = size_t(std::find_if(m_widths.begin(), m_widths.end(),
                                             [&](const Width& w) { return w.width == m_width_of_line[x]; }) -
                                m_widths.begin());
        count_of_width[k] += c;
        doubled_fixed -= int64_t(c) * m_width_of_line[x];
        spread += int64_t(c) * m_width_of_line[x];
    }
    // The total past the limit: u above the lowest total.
    const int64_t u = m_limit - (m_base + doubled_fixed / 2);
    if (u >= spread)
        return 0.0;
    if (u <= 0)
        return double(m_base) + double(doubled_mean) / 2.0 - m_limit;
    // The widest sum by its table, the others' totals by their
    // distributions, combined one total at a time.
    size_t widest = 0;
    for (size_t k = 1; k < m_widths.size(); k++)
        if (int64_t(count_of_width[k]) * m_widths[k].width > int64_t(count_of_width[widest]) * m_widths[widest].width)
            widest = k;
    std::vector<double> others{1.0};
    for (size_t k = 0; k < m_widths.size(); k++) {
        if (k == widest || count_of_width[k] == 0)
            continue;
        const Width& w = m_widths[k];
        const double* p = &w.probability[w.offset[size_t(count_of_width[k])]];
        const size_t size = size_t(count_of_width[k]) * size_t(w.width) + 1;
        std::vector<double> sum(others.size() + size - 1, 0.0);
        for (size_t i = 0; i < others.size(); i++)
            for (size_t j = 0; j < size; j++)
                sum[i + j] += others[i] * p[j];
        others = std::move(sum);
    }
    long double expected = 0.0L;
    for (size_t t = 0; t < others.size(); t++)
        expected += others[t] * beyond(m_widths[widest], count_of_width[widest], u - int64_t(t));
    return double(expected);
}

} // namespace varnel_unit
