// The polish of a trial's best build: a first-improvement climb over level
// exchanges and band exchanges.
#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/GAcore.h"

void CGAcore::genetic_sort(const CGAunit& input, CGAunit& output)
{
    if (stop_request() != STOP_NONE) {
        output = input;
        return;
    }
    CGAunit current = input;
    std::unique_ptr<EvalTrace> trace(new EvalTrace);
    m_eval->eval(current, *trace);
    bool accepted;
    do {
        accepted = false;
        while (sort_level_exchange(current, *trace))
            accepted = true;
        while (sort_band_exchange(current, *trace))
            accepted = true;
    } while (accepted);
    output = current;
}

namespace {

// The result fields of a build, put back when a tried exchange is undone.
struct Results {
    int stat[STAT_NUM];
    int hp;
    int mp;
    int point;
    int score;
    bool evaluated;

    explicit Results(const CGAunit& unit)
        : hp(unit.m_hp), mp(unit.m_mp), point(unit.m_point), score(unit.m_score), evaluated(unit.m_evaluated)
    {
        std::copy(std::begin(unit.m_stat), std::end(unit.m_stat), stat);
    }

    void restore(CGAunit& unit) const
    {
        std::copy(std::begin(stat), std::end(stat), unit.m_stat);
        unit.m_hp = hp;
        unit.m_mp = mp;
        unit.m_point = point;
        unit.m_score = score;
        unit.m_evaluated = evaluated;
    }
};

} // namespace

// Tries one exchange on the current build itself: the trial is the current
// build with the exchange applied, evaluated from the current build's trace
// (it differs from it only from the first exchanged level on).  An exchange
// that does not raise the score is undone, genome words and results alike,
// which leaves the current build exactly as a copy would have.
template <class Exchange>
bool CGAcore::try_exchange(CGAunit& current, EvalTrace& trace, int from, int to, Exchange exchange)
{
    const int s1 = m_eval->eval_from(current, trace);
    const Results kept(current);
    uint32_t words[LEVEL_NUM];
    std::copy(current.m_genom + from, current.m_genom + to + 1, words);
    exchange(current);
    const int s2 = m_eval->eval_from(current, trace);
    if (s1 < s2) {
        m_best_score = s2;
        m_eval->eval(current, trace);
        return true;
    }
    std::copy(words, words + (to - from + 1), current.m_genom + from);
    kept.restore(current);
    return false;
}

// Scans the level pairs in order and takes the first exchange that raises the
// score; false when none does.
bool CGAcore::sort_level_exchange(CGAunit& current, EvalTrace& trace)
{
    const int first = m_param->m_genom_first;
    const int last = m_param->m_genom_last;
    for (int i = first; i < last; i++) {
        if (stop_requested())
            return false;
        for (int j = i + 1; j <= last; j++) {
            auto exchange = [i, j](CGAunit& unit) { unit.genom_modify_swap_element(i, j); };
            if (try_exchange(current, trace, i, j, exchange)) {
                m_monitor->polished_levels(i, j, m_best_score);
                return true;
            }
        }
    }
    return false;
}

// The same over pairs of bands of the current build.
bool CGAcore::sort_band_exchange(CGAunit& current, EvalTrace& trace)
{
    int count = 0;
    int band_first[BAND_MAX];
    int band_last[BAND_MAX];
    uint32_t band_element[BAND_MAX];
    current.genomband_export(*m_param, count, band_first, band_last, band_element);
    for (int a = 0; a < count - 1; a++) {
        if (stop_requested())
            return false;
        for (int b = a + 1; b < count; b++) {
            auto exchange = [&, a, b](CGAunit& unit) {
                unit.genom_modify_swap_band(band_first[a], band_last[a], band_first[b], band_last[b]);
            };
            if (try_exchange(current, trace, band_first[a], band_last[b], exchange)) {
                m_monitor->polished_bands(a, b, count, m_best_score);
                return true;
            }
        }
    }
    return false;
}
