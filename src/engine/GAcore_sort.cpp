// The polish of a trial's best build: a first-improvement climb over level
// exchanges and band exchanges.  The exchanges are tried in batches, in the
// order of the climb, on the worker threads, each on a copy of the current
// build of its own; the first exchange of a batch that raises the score is
// the one the climb on one thread would take, since the exchanges before
// it raise nothing, whatever the threads tried after it.
#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/GAcore.h"

namespace {

// The most exchanges of one batch: enough to keep every thread busy for a
// while, few enough that the work past an improvement stays small.
constexpr int BATCH_MAX = 1024;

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

// One exchange the climb may take: of levels a and b, or of bands a and b
// of the current build's band list.
struct CGAcore::Exchange {
    int a;
    int b;
};

// A batch of exchanges: task k tries exchanges[k] and leaves its score in
// scores[k].  Each thread tries them on a copy of the current build of
// its own, made again when the current build has changed.
struct CGAcore::PolishBatch {
    struct alignas(64) Copy {
        CGAunit unit;
        int version = -1;
    };

    const CGAevaluator* eval = nullptr;
    const ValidParam* param = nullptr;
    const EvalTrace* trace = nullptr;
    const CGAunit* current = nullptr;
    int version = 0;  // of the current build
    bool bands = false;
    int band_count = 0;
    int band_first[BAND_MAX];
    int band_last[BAND_MAX];
    uint32_t band_element[BAND_MAX];
    std::vector<Exchange> exchanges;
    std::vector<int> scores;
    std::vector<Copy> copies;

    // The first and last levels the exchange moves.
    int from(const Exchange& e) const { return bands ? band_first[e.a] : e.a; }
    int to(const Exchange& e) const { return bands ? band_last[e.b] : e.b; }

    void apply(const Exchange& e, CGAunit& unit) const
    {
        if (bands)
            unit.genom_modify_swap_band(band_first[e.a], band_last[e.a], band_first[e.b], band_last[e.b]);
        else
            unit.genom_modify_swap_element(e.a, e.b);
    }

    static void try_one(void* context, int index, int thread)
    {
        PolishBatch& batch = *static_cast<PolishBatch*>(context);
        Copy& copy = batch.copies[size_t(thread)];
        if (copy.version != batch.version) {
            copy.unit = *batch.current;
            copy.version = batch.version;
        }
        CGAunit& unit = copy.unit;
        const Exchange& e = batch.exchanges[size_t(index)];
        const Results kept(unit);
        uint32_t words[LEVEL_NUM];
        std::copy(unit.m_genom + batch.from(e), unit.m_genom + batch.to(e) + 1, words);
        batch.apply(e, unit);
        batch.scores[size_t(index)] = batch.eval->eval_from(unit, *batch.trace);
        std::copy(words, words + (batch.to(e) - batch.from(e) + 1), unit.m_genom + batch.from(e));
        kept.restore(unit);
    }
};

void CGAcore::genetic_sort(const CGAunit& input, CGAunit& output)
{
    if (stop_requested()) {
        output = input;
        return;
    }
    CGAunit current = input;
    std::unique_ptr<EvalTrace> trace(new EvalTrace);
    m_eval->eval(current, *trace);
    std::unique_ptr<PolishBatch> batch(new PolishBatch);
    batch->eval = m_eval;
    batch->param = m_param;
    batch->trace = trace.get();
    batch->current = &current;
    batch->copies.resize(size_t(m_workers.threads()));
    for (;;) {
        bool accepted;
        do {
            accepted = false;
            while (sort_level_exchange(current, *trace, *batch))
                accepted = true;
            while (sort_band_exchange(current, *trace, *batch))
                accepted = true;
        } while (accepted);
        if (!m_param->m_opt_polish_deep || !deep_polish(current, *trace))
            break;
        batch->version++;
    }
    output = current;
}

// The exchanges of rows first..outer_end - 1, row a holding a + 1 ..
// inner_last, in order: a stop is looked at before each row, as the climb
// reaches it, and the first exchange that raises the score is taken.  On
// one thread the batches hold one exchange, so that nothing is tried past
// it; on more they grow while nothing is found.
template <class Report>
bool CGAcore::climb_once(CGAunit& current, EvalTrace& trace, PolishBatch& batch, int first, int outer_end,
                         int inner_last, Report report)
{
    const int threads = m_workers.threads();
    const int score = current.m_score;
    int size = threads > 1 ? 4 * threads : 1;
    int a = first;
    int b = first + 1;
    int row_checked = first - 1;
    while (a < outer_end) {
        batch.exchanges.clear();
        while (a < outer_end && int(batch.exchanges.size()) < size) {
            batch.exchanges.push_back(Exchange{a, b});
            if (++b > inner_last) {
                a++;
                b = a + 1;
            }
        }
        const int count = int(batch.exchanges.size());
        batch.scores.resize(size_t(count));
        m_workers.begin(&PolishBatch::try_one, &batch);
        m_workers.finish(count);
        for (int k = 0; k < count; k++) {
            const Exchange& e = batch.exchanges[size_t(k)];
            if (e.a != row_checked) {
                row_checked = e.a;
                if (stop_requested())
                    return false;
            }
            if (score < batch.scores[size_t(k)]) {
                batch.apply(e, current);
                m_best_score = batch.scores[size_t(k)];
                m_eval->eval(current, trace);
                batch.version++;
                report(e);
                return true;
            }
        }
        if (threads > 1)
            size = std::min(2 * size, BATCH_MAX);
    }
    return false;
}

// Level pairs in order; false when no exchange raises the score.
bool CGAcore::sort_level_exchange(CGAunit& current, EvalTrace& trace, PolishBatch& batch)
{
    batch.bands = false;
    return climb_once(current, trace, batch, m_param->m_genom_first, m_param->m_genom_last, m_param->m_genom_last,
                      [&](const Exchange& e) { m_monitor->polished_levels(e.a, e.b, m_best_score); });
}

// The same over pairs of bands of the current build.
bool CGAcore::sort_band_exchange(CGAunit& current, EvalTrace& trace, PolishBatch& batch)
{
    batch.bands = true;
    current.genomband_export(*m_param, batch.band_count, batch.band_first, batch.band_last, batch.band_element);
    const int count = batch.band_count;
    return climb_once(current, trace, batch, 0, count - 1, count - 1,
                      [&](const Exchange& e) { m_monitor->polished_bands(e.a, e.b, count, m_best_score); });
}
