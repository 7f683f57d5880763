// What the builds of a generation descend from, so that an offspring is
// not simulated again where the generation it was bred from already was.
// Results depend only on the genome and the settings, and the state after
// a level only on the genome up to that level, so
//  - an offspring whose genome equals a build of that generation takes
//    that build's results;
//  - any other offspring resumes its simulation from the traced states of
//    one of its parents or of the best build so far, whichever shares the
//    longest genome prefix with it, and traces its own states for its own
//    offspring.
// Which trace an offspring resumes from changes how much is simulated,
// never a result, so the offspring of a generation can be evaluated in any
// order and on any thread.  The bookkeeping (what each offspring descends
// from, which trace it writes) is done as it is offered, on the thread that
// breeds; evaluating it reads that, its genome and its parents' as the
// lineage keeps them, packed one byte per planned level, and writes its
// results and trace here.  The builds the breeding makes and reads are
// touched by no other thread, so that the breeding never waits for a cache
// line another thread has read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/GAcore_unique.h"
#include "unit/GAevaluator.h"

// The checkpoints of simulations, shared by the builds whose genomes are
// equal and released once no build of the two generations in hand, nor the
// best build that offspring resume from, holds them.
class TracePool {
public:
    // Room for `traces` traces of `rows` states each.
    void reset(int traces, int rows);
    int acquire();
    int share(int id);
    void release(int id);
    LevelState* base() const { return m_base; }
    std::size_t rows() const { return m_rows; }

private:
    std::size_t m_rows = 0;
    std::vector<LevelState> m_states;
    LevelState* m_base = nullptr;
    std::vector<int> m_users;
    std::vector<int> m_free;
};

class Lineage {
public:
    // A new trial whose first generation is `population`, bred from
    // nothing, to be evaluated by up to `threads` threads at once; its
    // builds differ in the genome words of `span` only.
    void start(const CGAunit* population, int total, const CGAevaluator& evaluator, int threads,
               GenomeSpan span = GenomeSpan());
    // The generation just evaluated, `population`, is the one the next is
    // bred from; the one before it is done with.
    void begin_breeding(const CGAunit* population);
    // Offers a child to the next generation (next[0..count) so far, count 0
    // at the first offer) as GenomeIndex::add_unique does, copying its
    // genome only (the child may be made in next[count] itself); `first`
    // and `second` are its parents in the generation bred from (-1: none).
    bool offer(int& count, CGAunit* next, const CGAunit& child, int first, int second);
    // The builds of a generation are evaluated in groups of this many
    // consecutive ones: on one thread the whole generation, up to this
    // many builds (no more than the search takes between two looks at a
    // stop), whose builds the evaluator then simulates together by where
    // they resume (lanes that resume alike keep the vectors busy); on more
    // the evaluator's group of vector lanes, so that the threads share the
    // generation.
    static constexpr int ONE_THREAD_GROUP_MAX = 1024;
    // The group size of a trial of `total` builds on `threads` threads
    // whose evaluator simulates `lanes` builds at once.
    static int group_size_of(int total, int threads, int lanes);
    // What each thread holds to evaluate its group, per build of the
    // group: the build it simulates, its job and its place.
    static constexpr std::size_t GROUP_BYTES_PER_BUILD = sizeof(CGAunit) + sizeof(ResumeJob) + sizeof(int);
    int group_size() const { return m_group_size; }
    // Group g of the generation to evaluate (the one offered to, or the
    // first one): builds g * group_size() on, as many as there are, once
    // they are there, on thread `thread` (0 .. threads - 1); their results
    // are kept here, and their scores written to scores[i] for build i.
    // Different threads may evaluate different groups at once.
    void evaluate_group(int g, int thread, int* scores) const;
    // The results of build i of the generation just evaluated.
    void results_of(int i, CGAunit& unit) const;
    // Build i of the generation just evaluated is the best so far, which
    // the offspring of the generations to come may also resume from.
    void hold_best(int i);

private:
    struct Descent {
        int same;    // the build of the generation bred from with this genome, or -1
        int first;   // the parents there, or -1
        int second;
        int trace;
    };
    struct alignas(64) Results {
        int stat[STAT_NUM];
        int hp;
        int mp;
        int point;
        int score;
    };
    struct alignas(64) Line {
        uint8_t byte[64];
    };
    // One generation as the evaluating threads see it: per build its
    // descent and its genome packed one byte per planned level, on lines of
    // their own, and its results on a line of their own.
    class Generation {
    public:
        void reset(int total, int levels);
        Descent& descent(int i) { return *reinterpret_cast<Descent*>(record(i)); }
        const Descent& descent(int i) const { return *reinterpret_cast<const Descent*>(record(i)); }
        uint8_t* genom(int i) { return record(i) + sizeof(Descent); }
        const uint8_t* genom(int i) const { return record(i) + sizeof(Descent); }
        Results& results(int i) { return m_results[std::size_t(i)]; }
        const Results& results(int i) const { return m_results[std::size_t(i)]; }
        int total() const { return int(m_results.size()); }

    private:
        std::vector<Line> m_records;
        std::vector<Results> m_results;
        std::size_t m_lines = 0;  // per record

        uint8_t* record(int i) { return m_records[std::size_t(i) * m_lines].byte; }
        const uint8_t* record(int i) const { return m_records[std::size_t(i) * m_lines].byte; }
    };
    // A thread's builds and jobs, one per build of a group.
    struct alignas(64) Scratch {
        std::vector<CGAunit> unit;
        std::vector<ResumeJob> job;
        std::vector<int> index;
    };

    // What evaluating reads: changed only between generations, and on
    // lines apart from what the breeding changes meanwhile (the trace
    // pool's free list, the genome indexes).
    struct alignas(64) View {
        Generation* offered = nullptr;  // the generation to evaluate
        Generation* bred = nullptr;     // the generation bred from
        LevelState* states = nullptr;   // of the trace pool
        std::size_t rows = 0;           // per trace
        int best_trace = -1;
        int first = 0;
        int levels = 0;  // planned
        const CGAevaluator* eval = nullptr;

        LevelState* trace(int id) const { return states + std::size_t(id) * rows; }
    };
    View m_view;
    alignas(64) uint8_t m_best_genom[LEVEL_NUM] = {};  // packed
    // The generations' records in turn, so that a record's lines, which
    // the evaluating threads have read, are written again only when they
    // have long left those threads' caches: writing a line another core
    // holds waits for that core, and the breeding waits for nothing else.
    static constexpr int RING = 8;
    Generation m_generation[RING];
    int m_turn = 0;  // of the generation to evaluate
    int m_group_size = 1;
    // Once a thread has evaluated a group it flushes the lines of the
    // records it read (the group's and their parents') from the caches:
    // the breeding writes those lines again some generations later, and a
    // line another processor still holds is written only once that
    // processor has let it go, at a cost that depends on the pair of
    // processors (measured: the breeding on four threads took 0.61 s of
    // processor time with the lines left alone, 0.51 s with them flushed,
    // 0.33 s on one thread).  Only where the breeding is what the other
    // threads wait for: on two threads the worker is, and the flushes
    // would slow it down.
    bool m_flush_records = false;
    mutable std::vector<Scratch> m_scratch;  // each thread's builds
    alignas(64) TracePool m_pool;
    // The genome offered last, packed; zero after its levels, which
    // genome_hash reads too.
    alignas(8) uint8_t m_packed[LEVEL_NUM] = {};
    GenomeSpan m_span;
    // The trace of each build of the generation bred from and of the one
    // being offered to, as the records say, kept apart for the breeding:
    // the records' lines have been read, and flushed, by the evaluating
    // threads, and reading them back would wait for memory.
    std::vector<int> m_bred_traces;
    std::vector<int> m_offered_traces;
    GenomeIndex m_bred_from;  // genomes of the generation bred from
    GenomeIndex m_children;   // genomes of the generation to evaluate
    const CGAunit* m_parents = nullptr;  // the builds of the generation bred from

    void pack(const CGAunit& unit, uint8_t* genom) const;
    void prefetch_record(int i) const;
    ResumeJob resume(CGAunit& unit, const uint8_t* genom, const Descent& descent) const;
    void flush_records(int begin, int end) const;
};
