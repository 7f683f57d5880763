// The deep polish (opt_polish_deep): long-range moves after the polish of
// exchanges, which never changes a band's skill line.  Every band of one
// skill line set to another allowed line (so that lines giving the same
// stats merge), one band set to another line, and runs of up to six levels
// set to any allowed choice.  First improvement in a fixed order, tried in
// batches on the worker threads as the exchanges are, so that the plan is
// the one a climb on one thread takes whatever the threads.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/GAcore.h"

namespace varnel_engine {

// One move: every level of line `from` set to line `to`; levels
// first..last (a band) set to line `to`; or levels first..last set to
// `element`.
enum class MoveKind { line, band, run };
struct DeepMove {
    MoveKind kind;
    int first;  // the first and last levels the move may change
    int last;
    int from;          // (kind line)
    int to;            // (kinds line, band)
    uint32_t element;  // (kind run)
};

} // namespace varnel_engine

using varnel_engine::DeepMove;
using varnel_engine::MoveKind;

namespace {

constexpr int RUN_LEVELS_MAX = 6;
constexpr int DEEP_BATCH_MAX = 4096;
// A stop is looked at once per this many moves on one thread.
constexpr int DEEP_STOP_EVERY = 64;

// Sets the move's levels; true when it changed any.
bool apply_move(const DeepMove& m, uint32_t* genom)
{
    bool changed = false;
    for (int level = m.first; level <= m.last; level++) {
        uint32_t e = genom[level];
        if (m.kind == MoveKind::run)
            e = m.element;
        else if (m.kind == MoveKind::band || element_xien_of(e) == m.from)
            e = make_element(m.to, element_stat_of(e));
        changed = changed || e != genom[level];
        genom[level] = e;
    }
    return changed;
}

bool allowed_line(const ValidParam& p, int x)
{
    return (p.m_xien_mask >> x & 1u) != 0;
}

// The moves on whole lines and on bands of the current plan, in order.
std::vector<DeepMove> line_and_band_moves(const ValidParam& p, const CGAunit& current)
{
    std::vector<DeepMove> moves;
    int first_of[XIEN_NUM];
    int last_of[XIEN_NUM];
    std::fill(first_of, first_of + XIEN_NUM, -1);
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++) {
        const int x = element_xien_of(current.m_genom[level]);
        if (first_of[x] < 0)
            first_of[x] = level;
        last_of[x] = level;
    }
    for (int y = 0; y < XIEN_NUM; y++)
        for (int x = 0; first_of[y] >= 0 && x < XIEN_NUM; x++)
            if (x != y && allowed_line(p, x))
                moves.push_back(DeepMove{MoveKind::line, first_of[y], last_of[y], y, x, 0});
    int count = 0;
    int band_first[BAND_MAX];
    int band_last[BAND_MAX];
    uint32_t band_element[BAND_MAX];
    current.genomband_export(p, count, band_first, band_last, band_element);
    for (int i = 0; i < count; i++)
        for (int x = 0; x < XIEN_NUM; x++)
            if (x != element_xien_of(band_element[i]) && allowed_line(p, x))
                moves.push_back(DeepMove{MoveKind::band, band_first[i], band_last[i], 0, x, 0});
    return moves;
}

// Runs of one to six levels set to one allowed choice, by first level.
std::vector<DeepMove> run_moves(const ValidParam& p)
{
    std::vector<uint32_t> choices;
    for (int x = 0; x < XIEN_NUM; x++)
        for (int s = 0; s < STAT_NUM; s++)
            if (allowed_line(p, x) && (p.m_stat_mask >> s & 1u))
                choices.push_back(make_element(x, s));
    std::vector<DeepMove> moves;
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++)
        for (int length = 1; length <= RUN_LEVELS_MAX && level + length - 1 <= p.m_genom_last; length++)
            for (const uint32_t e : choices)
                moves.push_back(DeepMove{MoveKind::run, level, level + length - 1, 0, 0, e});
    return moves;
}

} // namespace

// A batch of moves: task k tries moves[begin + k] on a copy of the current
// build (which no thread changes while the batch runs) and leaves its score
// in scores[k].
struct CGAcore::DeepBatch {
    const CGAevaluator* eval = nullptr;
    const EvalTrace* trace = nullptr;
    const CGAunit* current = nullptr;
    const std::vector<DeepMove>* moves = nullptr;
    size_t begin = 0;
    std::vector<int> scores;

    static void try_one(void* context, int index, int)
    {
        DeepBatch& batch = *static_cast<DeepBatch*>(context);
        const DeepMove& m = (*batch.moves)[batch.begin + size_t(index)];
        CGAunit tried = *batch.current;
        if (!apply_move(m, tried.m_genom)) {
            batch.scores[size_t(index)] = batch.current->m_score;
            return;
        }
        tried.m_evaluated = false;
        batch.scores[size_t(index)] = batch.eval->eval_from(tried, *batch.trace);
    }
};

// The moves in order, round and round, until a whole round raises
// nothing: the first move that raises the score is taken, and the climb
// ends there (`once`) or goes on after it.  False when a stop was asked
// for.
bool CGAcore::climb_moves(CGAunit& current, EvalTrace& trace, DeepBatch& batch, const std::vector<DeepMove>& moves,
                          bool once, bool& improved)
{
    const int threads = m_workers.threads();
    const size_t total = moves.size();
    batch.moves = &moves;
    size_t next = 0;
    size_t unimproved = 0;  // moves tried in a row that raised nothing
    int size = threads > 1 ? 4 * threads : DEEP_STOP_EVERY;
    while (unimproved < total) {
        if (stop_requested())
            return false;
        const size_t count = std::min({size_t(size), total - next, total - unimproved});
        batch.begin = next;
        batch.scores.resize(count);
        m_workers.begin(&DeepBatch::try_one, &batch);
        m_workers.finish(int(count));
        size_t k = 0;
        while (k < count && batch.scores[k] <= current.m_score)
            k++;
        if (k < count) {
            apply_move(moves[next + k], current.m_genom);
            current.m_evaluated = false;
            m_eval->eval(current, trace);
            m_best_score = current.m_score;
            improved = true;
            if (once)
                return true;
            unimproved = 0;
            next = (next + k + 1) % total;
            size = threads > 1 ? 4 * threads : DEEP_STOP_EVERY;
            continue;
        }
        unimproved += count;
        next = (next + count) % total;
        if (threads > 1)
            size = std::min(2 * size, DEEP_BATCH_MAX);
    }
    return true;
}

// The moves on lines and bands (made anew from the plan after every
// improvement), then rounds of the runs, until neither raises the score;
// true when the plan was raised and no stop was asked for.
bool CGAcore::deep_polish(CGAunit& current, EvalTrace& trace)
{
    auto batch = std::make_unique<DeepBatch>();
    batch->eval = m_eval;
    batch->trace = &trace;
    batch->current = &current;
    const std::vector<DeepMove> runs = run_moves(*m_param);
    bool any = false;
    for (;;) {
        bool improved = false;
        for (bool again = true; again;) {
            again = false;
            const std::vector<DeepMove> moves = line_and_band_moves(*m_param, current);
            if (!moves.empty() && !climb_moves(current, trace, *batch, moves, true, again))
                return false;
            improved = improved || again;
        }
        if (!climb_moves(current, trace, *batch, runs, false, improved))
            return false;
        if (!improved)
            return any;
        any = true;
    }
}
