// Results and traced states carried from one generation to the next.
#include "engine/GAcore_lineage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// From this many threads on the breeding is what the others wait for, and
// the workers flush the records they have read (see Lineage::m_flush_records).
constexpr int FLUSHING_THREADS = 4;

// The first block of CHECKPOINT_LEVELS planned levels (counted from the
// first) where two packed genomes of `levels` levels differ, from block
// `from` on: `levels` when none does.  Eight levels are compared at a time.
int first_differing_block(const uint8_t* a, const uint8_t* b, int from, int levels)
{
    int level = from;
    for (; level + 8 <= levels; level += 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + level, sizeof x);
        std::memcpy(&y, b + level, sizeof y);
        if (x != y)
            return (level + __builtin_ctzll(x ^ y) / 8) / CHECKPOINT_LEVELS * CHECKPOINT_LEVELS;
    }
    for (; level < levels; level++) {
        if (a[level] != b[level])
            return level / CHECKPOINT_LEVELS * CHECKPOINT_LEVELS;
    }
    return levels;
}

// A cache line out of every cache (written back first when changed).
void flush_line(const char* line)
{
#if defined(__x86_64__)
    __builtin_ia32_clflush(line);
#else
    (void)line;
#endif
}

// Records written this many offers ahead are fetched for writing.
constexpr int PREFETCH_AHEAD = 4;

// Whether two packed genomes agree on the block of levels from `level` on;
// a whole block is one word (a comparison of bytes would call memcmp).
bool same_block(const uint8_t* a, const uint8_t* b, int level, int levels)
{
    static_assert(CHECKPOINT_LEVELS == sizeof(uint32_t), "a block is a word");
    if (level + CHECKPOINT_LEVELS <= levels) {
        uint32_t x;
        uint32_t y;
        std::memcpy(&x, a + level, sizeof x);
        std::memcpy(&y, b + level, sizeof y);
        return x == y;
    }
    for (; level < levels; level++) {
        if (a[level] != b[level])
            return false;
    }
    return true;
}

} // namespace

void TracePool::reset(int traces, int rows)
{
    m_rows = size_t(rows);
    m_states.resize(size_t(traces) * m_rows);
    m_base = m_states.data();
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

void Lineage::Generation::reset(int total, int levels)
{
    m_lines = (sizeof(Descent) + size_t(levels) + sizeof(Line) - 1) / sizeof(Line);
    m_records.assign(size_t(total) * m_lines, Line{});
    m_results.assign(size_t(total), Results{});
    for (int i = 0; i < total; i++)
        descent(i) = Descent{-1, -1, -1, -1};
}

// The traces of two generations and that of the best build.
void Lineage::start(const CGAunit* population, int total, const CGAevaluator& evaluator, int threads, GenomeSpan span)
{
    const ValidParam& param = evaluator.param();
    m_span = span;
    m_pool.reset(2 * total + 1, evaluator.search_trace_rows());
    View& view = m_view;
    view = View();
    m_turn = 0;
    view.offered = &m_generation[0];
    view.bred = &m_generation[RING - 1];
    view.states = m_pool.base();
    view.rows = m_pool.rows();
    view.first = param.m_genom_first;
    view.levels = param.m_genom_last - param.m_genom_first + 1;
    view.eval = &evaluator;
    for (Generation& generation : m_generation)
        generation.reset(total, view.levels);
    m_bred_from.reset(total, span);
    m_children.reset(total, span);
    std::fill(std::begin(m_packed), std::end(m_packed), 0);
    m_bred_traces.assign(size_t(total), -1);
    m_offered_traces.assign(size_t(total), -1);
    for (int i = 0; i < total; i++) {
        m_offered_traces[size_t(i)] = m_pool.acquire();
        view.offered->descent(i) = Descent{-1, -1, -1, m_offered_traces[size_t(i)]};
        pack(population[i], m_packed);
        std::copy(m_packed, m_packed + view.levels, view.offered->genom(i));
        m_children.add(genome_hash(m_packed, view.levels), i);
    }
    m_parents = nullptr;
    m_group_size = group_size_of(total, threads, evaluator.group_size());
    m_flush_records = threads >= FLUSHING_THREADS;
    m_scratch.assign(size_t(threads), Scratch());
    for (Scratch& scratch : m_scratch) {
        scratch.unit.resize(size_t(m_group_size));
        scratch.job.resize(size_t(m_group_size));
        scratch.index.resize(size_t(m_group_size));
    }
}

int Lineage::group_size_of(int total, int threads, int lanes)
{
    return threads > 1 ? lanes : std::min(total, ONE_THREAD_GROUP_MAX);
}

void Lineage::begin_breeding(const CGAunit* population)
{
    View& view = m_view;
    const int total = view.bred->total();
    for (int& trace : m_bred_traces) {
        m_pool.release(trace);
        trace = -1;
    }
    std::swap(m_bred_traces, m_offered_traces);
    m_turn = (m_turn + 1) % RING;
    view.bred = view.offered;
    view.offered = &m_generation[m_turn];
    std::swap(m_bred_from, m_children);
    m_children.reset(total, m_span);
    m_parents = population;
}

void Lineage::pack(const CGAunit& unit, uint8_t* genom) const
{
    pack_genome(unit.m_genom, m_view.first, m_view.first + m_view.levels - 1, genom);
}

bool Lineage::offer(int& count, CGAunit* next, const CGAunit& child, int first, int second)
{
    pack(child, m_packed);
    // Builds that differ only outside the planned levels hash alike too,
    // and the comparison tells them apart.
    const uint64_t hash = genome_hash(m_packed, m_view.levels);
    if (m_children.find(next, child, hash) >= 0)
        return false;
    if (&child != &next[count])
        copy_genome(child, next[count], m_span);
    m_children.add(hash, count);
    const int same = m_bred_from.find(m_parents, child, hash);
    const int trace = same >= 0 ? m_pool.share(m_bred_traces[size_t(same)]) : m_pool.acquire();
    m_offered_traces[size_t(count)] = trace;
    m_view.offered->descent(count) = Descent{same, first, second, trace};
    std::copy(m_packed, m_packed + m_view.levels, m_view.offered->genom(count));
    count++;
    prefetch_record(count + PREFETCH_AHEAD);
    return true;
}

// The lines of a record the breeding will soon write, fetched for writing
// meanwhile.
void Lineage::prefetch_record(int i) const
{
    if (i >= m_view.offered->total())
        return;
    const char* record = reinterpret_cast<const char*>(&m_view.offered->descent(i));
    for (size_t at = 0; at < sizeof(Descent) + size_t(m_view.levels); at += sizeof(Line))
        __builtin_prefetch(record + at, 1);
}

// A build equal to one of the generation bred from takes its results, as
// evaluated there, and shares its trace; the others of the group are
// simulated together, each on one of the thread's builds.
void Lineage::evaluate_group(int g, int thread, int* scores) const
{
    const View& view = m_view;
    Scratch& scratch = m_scratch[size_t(thread)];
    const int begin = g * group_size();
    const int end = std::min(begin + group_size(), view.offered->total());
    int jobs = 0;
    for (int i = begin; i < end; i++) {
        const Descent& descent = view.offered->descent(i);
        if (descent.same >= 0) {
            Results& results = view.offered->results(i);
            results = view.bred->results(descent.same);
            scores[i] = results.score;
            continue;
        }
        scratch.index[size_t(jobs)] = i;
        scratch.job[size_t(jobs)] = resume(scratch.unit[size_t(jobs)], view.offered->genom(i), descent);
        jobs++;
    }
    view.eval->eval_resume_group(scratch.job.data(), jobs);
    if (m_flush_records)
        flush_records(begin, end);
    for (int k = 0; k < jobs; k++) {
        const CGAunit& unit = scratch.unit[size_t(k)];
        Results& results = view.offered->results(scratch.index[size_t(k)]);
        std::copy(std::begin(unit.m_stat), std::end(unit.m_stat), results.stat);
        results.hp = unit.m_hp;
        results.mp = unit.m_mp;
        results.point = unit.m_point;
        results.score = unit.m_score;
        scores[scratch.index[size_t(k)]] = results.score;
    }
}

// The records of builds begin..end - 1 and of their parents, out of every
// cache.
void Lineage::flush_records(int begin, int end) const
{
    const View& view = m_view;
    const size_t size = sizeof(Descent) + size_t(view.levels);
    auto flush = [size](const Descent& record) {
        const char* line = reinterpret_cast<const char*>(&record);
        for (size_t at = 0; at < size; at += sizeof(Line))
            flush_line(line + at);
    };
    for (int i = begin; i < end; i++) {
        const Descent& descent = view.offered->descent(i);
        if (descent.first >= 0)
            flush(view.bred->descent(descent.first));
        if (descent.second >= 0)
            flush(view.bred->descent(descent.second));
        flush(descent);
    }
}

void Lineage::results_of(int i, CGAunit& unit) const
{
    const Results& results = m_view.offered->results(i);
    std::copy(std::begin(results.stat), std::end(results.stat), unit.m_stat);
    unit.m_hp = results.hp;
    unit.m_mp = results.mp;
    unit.m_point = results.point;
    unit.m_score = results.score;
    unit.m_evaluated = true;
}

void Lineage::hold_best(int i)
{
    View& view = m_view;
    m_pool.release(view.best_trace);
    view.best_trace = m_pool.share(m_offered_traces[size_t(i)]);
    std::copy(view.offered->genom(i), view.offered->genom(i) + view.levels, m_best_genom);
}

// Resumes from whichever of the parents' traces and the best build's
// shares the longest genome prefix with the build (`genom`, packed).
ResumeJob Lineage::resume(CGAunit& unit, const uint8_t* genom, const Descent& descent) const
{
    const View& view = m_view;
    int restart = 0;  // levels after the first, at a block
    int from = -1;
    // A trace can only resume later if its genome also agrees at the
    // block of the restart found so far.
    auto consider = [&](const uint8_t* other, int id) {
        if (restart >= view.levels || !same_block(genom, other, restart, view.levels))
            return;
        const int block = first_differing_block(genom, other, 0, view.levels);
        if (block > restart) {
            restart = block;
            from = id;
        }
    };
    if (view.best_trace >= 0)
        consider(m_best_genom, view.best_trace);
    if (descent.first >= 0)
        consider(view.bred->genom(descent.first), view.bred->descent(descent.first).trace);
    if (descent.second >= 0)
        consider(view.bred->genom(descent.second), view.bred->descent(descent.second).trace);
    const LevelState* states = from >= 0 ? view.trace(from) : nullptr;
    return ResumeJob{&unit, genom, states, view.first + restart, view.trace(descent.trace)};
}
