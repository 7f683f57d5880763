// Ranges of the final HP, MP, SP and Weight of a build.  The per-level gains
// of a skill line are uniform over their range and independent, so the exact
// distribution of their sum is built by repeated convolution; raises bought
// by hand and the level-1 values add fixed amounts on top.
#include "unit/GAevaluator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Weights are scaled by a fixed factor instead of 1 / (number of values);
// they are normalised once at the end.
constexpr long double STEP_FACTOR = 0.25L;

struct QuantityColumns {
    int gain_min[XIEN_NUM];
    int gain_max[XIEN_NUM];
};

QuantityColumns auto_gain_columns(int quantity)
{
    QuantityColumns columns;
    for (int x = 0; x < XIEN_NUM; x++) {
        const TWlvupAuto& gain = g_tw_lvup_auto[x];
        const int pairs[QUANTITY_NUM][2] = {{gain.hp_min, gain.hp_max},
                                            {gain.mp_min, gain.mp_max},
                                            {gain.sp_min, gain.sp_max},
                                            {gain.weight_min, gain.weight_max}};
        columns.gain_min[x] = pairs[quantity][0];
        columns.gain_max[x] = pairs[quantity][1];
    }
    return columns;
}

int manual_gain(int quantity, int stat)
{
    const TWlvupManual& gain = g_tw_lvup_manual[stat];
    const int values[QUANTITY_NUM] = {gain.hp, gain.mp, gain.sp, gain.weight};
    return values[quantity];
}

// One range while it is summed: in 64 bits, since an initial state with
// millions of points buys millions of raises, whose gains leave the int
// range before the limits bring them back.
struct WideRange {
    int64_t min = 0;
    int64_t max = 0;
    int64_t prob_min = 0;
    int64_t prob_max = 0;
    int64_t mean = 0;
};

void add_to_all(WideRange& range, int64_t amount)
{
    range.min += amount;
    range.max += amount;
    range.prob_min += amount;
    range.prob_max += amount;
}

int capped(int64_t value, int limit)
{
    return value > limit ? limit : int(value);
}

HmswRange capped_range(const WideRange& range, int limit)
{
    return HmswRange{capped(range.min, limit), capped(range.max, limit), capped(range.prob_min, limit),
                     capped(range.prob_max, limit), capped(range.mean, limit)};
}

// One more level of a gain uniform in low..high: the reachable totals move
// from [from, to] to [from + low, to + high].  Descending order lets the
// update work in place, since each total reads only totals not above it.
void convolve_one_level(std::vector<double>& w, int from, int to, int low, int high)
{
    for (int t = to + high; t >= from + low; t--) {
        const int lo = t - high > from ? t - high : from;
        const int hi = t - low < to ? t - low : to;
        long double sum = 0.0L;
        for (int i = lo; i <= hi; i++)
            sum += w[i];
        w[t] = double(sum * STEP_FACTOR);
    }
}

// Weights of totals from..to become the cumulative distribution.
void accumulate_and_normalise(std::vector<double>& w, int from, int to)
{
    for (int t = from + 1; t <= to; t++)
        w[t] = double((long double)w[t - 1] + w[t]);
    for (int t = from; t <= to; t++)
        w[t] = double((long double)w[t] / w[to]);
}

// The levels taken in each skill line and the raises bought of each stat.
struct GainCounts {
    int xien[XIEN_NUM] = {};
    int stat[STAT_NUM] = {};
};

GainCounts gain_counts(const ValidParam& p, const EvalTrace& trace)
{
    GainCounts counts;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
        counts.xien[element_xien_of(trace.genom[level])]++;
        counts.stat[element_stat_of(trace.genom[level])] += trace.after[level].raises;
    }
    return counts;
}

// What the raises bought by hand add, and the value of the start state
// (the style's level-1 value, or the one given for the start state): the
// same amount for every total.
int64_t fixed_gain(const ValidParam& p, int quantity, const GainCounts& counts)
{
    int64_t gain = p.m_start_hmsw[quantity];
    for (int s = 0; s < STAT_NUM; s++)
        gain += int64_t(manual_gain(quantity, s)) * counts.stat[s];
    return gain;
}

// The unnormalised weight of every total of the automatic gains, indexed
// by the total; the totals reached are lowest..highest.
struct SumWeights {
    int lowest = 0;
    int highest = 0;
    std::vector<double> w;
};

SumWeights sum_weights(int count, const int* gain_min, const int* gain_max, const int* times)
{
    int total_max = 0;
    for (int j = 0; j < count; j++)
        total_max += gain_max[j] * times[j];
    SumWeights sum;
    sum.w.assign(std::size_t(total_max) + 1, 0.0);
    sum.w[0] = 1.0;
    for (int j = 0; j < count; j++) {
        for (int k = 0; k < times[j]; k++) {
            convolve_one_level(sum.w, sum.lowest, sum.highest, gain_min[j], gain_max[j]);
            sum.lowest += gain_min[j];
            sum.highest += gain_max[j];
        }
    }
    return sum;
}

} // namespace

void CGAevaluator::calc_hmsw_distribution(const EvalTrace& trace, HmswRange* ranges) const
{
    const GainCounts counts = gain_counts(m_param, trace);
    for (int r = 0; r < QUANTITY_NUM; r++) {
        WideRange range;
        const QuantityColumns columns = auto_gain_columns(r);
        for (int x = 0; x < XIEN_NUM; x++) {
            range.min += columns.gain_min[x] * counts.xien[x];
            range.max += columns.gain_max[x] * counts.xien[x];
        }
        int prob_min = 0;
        int prob_max = 0;
        calc_hmsw_distribution_core(XIEN_NUM, columns.gain_min, columns.gain_max, counts.xien, HMSW_CENTRAL_PERCENT,
                                    prob_min, prob_max);
        range.prob_min = prob_min;
        range.prob_max = prob_max;
        add_to_all(range, fixed_gain(m_param, r, counts));
        range.mean = (range.min + range.max) / 2;
        ranges[r] = capped_range(range, QUANTITY_LIMIT[r]);
    }
}

void CGAevaluator::calc_hmsw_distribution_core(int count, const int* gain_min, const int* gain_max,
                                               const int* times, double percent, int& out_lo, int& out_hi)
{
    SumWeights sum = sum_weights(count, gain_min, gain_max, times);
    std::vector<double>& w = sum.w;
    const int a = sum.lowest;
    const int b = sum.highest;
    accumulate_and_normalise(w, a, b);
    const long double q = (long double)percent / 100.0L;
    const long double lower = (1.0L - q) * 0.5L;
    const long double upper = (1.0L + q) * 0.5L;
    int k = a;
    while (k < b && !(w[k] > lower))
        k++;
    int d = b;
    while (d >= a && !(w[d] < upper))
        d--;
    out_lo = k;
    out_hi = (k == a && d < b) ? d + 1 : d;
}

HmswDistribution CGAevaluator::hmsw_distribution(const EvalTrace& trace, int quantity) const
{
    const GainCounts counts = gain_counts(m_param, trace);
    const QuantityColumns columns = auto_gain_columns(quantity);
    const SumWeights sum = sum_weights(XIEN_NUM, columns.gain_min, columns.gain_max, counts.xien);
    long double total = 0.0L;
    for (int t = sum.lowest; t <= sum.highest; t++)
        total += sum.w[t];
    HmswDistribution distribution;
    distribution.first = sum.lowest + fixed_gain(m_param, quantity, counts);
    distribution.limit = QUANTITY_LIMIT[quantity];
    for (int t = sum.lowest; t <= sum.highest; t++)
        distribution.probability.push_back(double(sum.w[t] / total));
    return distribution;
}
