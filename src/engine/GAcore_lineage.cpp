// Results and traced states carried from one generation to the next.
#include "engine/GAcore_lineage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

void copy_results(const CGAunit& from, CGAunit& to)
{
    std::copy(std::begin(from.m_stat), std::end(from.m_stat), to.m_stat);
    to.m_hp = from.m_hp;
    to.m_mp = from.m_mp;
    to.m_point = from.m_point;
    to.m_score = from.m_score;
    to.m_evaluated = from.m_evaluated;
}

// Whether the genomes agree on the CHECKPOINT_LEVELS levels from `level`
// on that are planned (`last` the last planned level).
bool same_block(const uint32_t* a, const uint32_t* b, int level, int last)
{
    if (level + CHECKPOINT_LEVELS - 1 > last)
        return std::equal(a + level, a + last + 1, b + level);
    static_assert(CHECKPOINT_LEVELS == 4, "a block is two pairs of words");
    uint64_t pairs_a[2];
    uint64_t pairs_b[2];
    std::memcpy(pairs_a, a + level, sizeof pairs_a);
    std::memcpy(pairs_b, b + level, sizeof pairs_b);
    return ((pairs_a[0] ^ pairs_b[0]) | (pairs_a[1] ^ pairs_b[1])) == 0;
}

// The first level of the first block of CHECKPOINT_LEVELS planned levels
// (from the first planned level on) where the genomes differ, past the last
// level when none does: a resumed simulation starts at a block anyway.
int first_differing_block(const uint32_t* a, const uint32_t* b, int first, int last)
{
    int level = first;
    while (level <= last && same_block(a, b, level, last))
        level += CHECKPOINT_LEVELS;
    return std::min(level, last + 1);
}

} // namespace

void TracePool::reset(int traces, int rows)
{
    m_levels = size_t(rows);
    m_states.resize(size_t(traces) * m_levels);
    m_users.assign(size_t(traces), 0);
    m_free.resize(size_t(traces));
    for (int id = 0; id < traces; id++)
        m_free[size_t(id)] = traces - 1 - id;
}

int TracePool::acquire()
{
    const int id = m_free.back();
    m_free.pop_back();
    m_users[size_t(id)] = 1;
    return id;
}

int TracePool::share(int id)
{
    m_users[size_t(id)]++;
    return id;
}

void TracePool::release(int id)
{
    if (id >= 0 && --m_users[size_t(id)] == 0)
        m_free.push_back(id);
}

// The traces of two generations and that of the last full evaluation.
void Lineage::start(const CGAunit* population, int total, const CGAevaluator& evaluator, GenomeSpan span)
{
    const CGAparam& param = evaluator.param();
    m_eval = &evaluator;
    m_span = span;
    m_bred_from.reset(total, span);
    m_bred_from.index_all(population, total);
    m_origin.assign(size_t(total), Origin{-1, -1, -1});
    m_next_origin.assign(size_t(total), Origin{-1, -1, -1});
    m_trace.assign(size_t(total), -1);
    m_parent_trace.assign(size_t(total), -1);
    m_next_trace.assign(size_t(total), -1);
    m_pool.reset(2 * total + 1, evaluator.search_trace_rows());
    m_full_trace = -1;
    m_parents = nullptr;
    m_first = param.m_genom_first;
    m_last = param.m_genom_last;
}

// The generation bred from is done with: its offspring are all evaluated.
void Lineage::begin_breeding(const CGAunit* population)
{
    for (int& id : m_parent_trace) {
        m_pool.release(id);
        id = -1;
    }
    m_breeding = population;
    m_children.reset(int(m_origin.size()), m_span);
}

bool Lineage::offer(int& count, CGAunit* next, const CGAunit& child, int first, int second)
{
    const uint64_t hash = genome_hash(child, m_span);
    if (!m_children.add_unique(count, next, child, hash))
        return false;
    m_next_origin[size_t(count - 1)] = Origin{m_bred_from.find(m_breeding, child, hash), first, second};
    return true;
}

void Lineage::advance()
{
    std::swap(m_bred_from, m_children);
    std::swap(m_origin, m_next_origin);
    std::swap(m_parent_trace, m_trace);
    std::swap(m_trace, m_next_trace);
    m_parents = m_breeding;
}

int Lineage::evaluate(CGAunit* current, int i, bool full)
{
    CGAunit& unit = current[i];
    const Origin& origin = m_origin[size_t(i)];
    int& trace = m_trace[size_t(i)];
    const int score = origin.same < 0 ? simulate(unit, origin, trace) : take_equal(unit, origin, trace);
    if (full) {
        m_pool.release(m_full_trace);
        m_full_trace = m_pool.share(trace);
        std::copy(unit.m_genom + m_first, unit.m_genom + m_last + 1, m_full_genom + m_first);
    }
    return score;
}

// Every build of the generation bred from was evaluated, so its results
// and its trace are those of its genome.
int Lineage::take_equal(CGAunit& unit, const Origin& origin, int& trace)
{
    trace = m_pool.share(m_parent_trace[size_t(origin.same)]);
    if (!unit.m_evaluated)
        copy_results(m_parents[origin.same], unit);
    return unit.m_score;
}

// Resumes from whichever of the parents' traces and the last full
// evaluation's shares the longest genome prefix with the build.  A build
// already evaluated (one the trial started from) keeps its results and
// only gets its trace.
int Lineage::simulate(CGAunit& unit, const Origin& origin, int& trace)
{
    int restart = m_first;
    int from = -1;
    // A trace can only resume later if its genome also agrees at the
    // block of the restart found so far.
    auto consider = [&](const uint32_t* genom, int id) {
        if (restart > m_last || !same_block(genom, unit.m_genom, restart, m_last))
            return;
        const int level = first_differing_block(unit.m_genom, genom, m_first, m_last);
        if (id >= 0 && level > restart) {
            restart = level;
            from = id;
        }
    };
    if (m_full_trace >= 0)
        consider(m_full_genom, m_full_trace);
    if (origin.first >= 0)
        consider(m_parents[origin.first].m_genom, m_parent_trace[size_t(origin.first)]);
    if (origin.second >= 0)
        consider(m_parents[origin.second].m_genom, m_parent_trace[size_t(origin.second)]);
    trace = m_pool.acquire();
    const LevelState* states = from >= 0 ? m_pool.states(from) : nullptr;
    if (!unit.m_evaluated)
        return m_eval->eval_resume(unit, states, restart, m_pool.states(trace));
    CGAunit copy = unit;
    m_eval->eval_resume(copy, states, restart, m_pool.states(trace));
    return unit.m_score;
}
