// What the builds of a generation descend from, so that an offspring is
// not simulated again where the generation it was bred from already was.
// Results depend only on the genome and the settings, and the state after
// a level only on the genome up to that level, so
//  - an offspring whose genome equals a build of that generation takes
//    that build's results;
//  - any other offspring resumes its simulation from the traced states of
//    one of its parents or of the last full evaluation, whichever shares
//    the longest genome prefix with it, and traces its own states for its
//    own offspring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/GAcore_unique.h"
#include "unit/GAevaluator.h"

// The states after each planned level of simulations, shared by the builds
// whose genomes are equal and released once no build of the two
// generations in hand, nor the last best build that offspring resume from,
// holds them.
class TracePool {
public:
    // Room for `traces` traces of the planned levels of `param`.
    void reset(int traces, const CGAparam& param);
    int acquire();
    int share(int id);
    void release(int id);
    LevelState* states(int id) { return &m_states[std::size_t(id) * m_levels]; }

private:
    std::size_t m_levels = 0;
    std::vector<LevelState> m_states;
    std::vector<int> m_users;
    std::vector<int> m_free;
};

class Lineage {
public:
    // A new trial whose first generation is `population`, bred from nothing.
    void start(const CGAunit* population, int total, const CGAevaluator& evaluator);
    // The next generation is bred from `population`, the generation just
    // evaluated.
    void begin_breeding(const CGAunit* population);
    // Offers a child to the next generation (next[0..count) so far, count 0
    // at the first offer) as GenomeIndex::add_unique does; `first` and
    // `second` are its parents in the generation bred from (-1: none).
    bool offer(int& count, CGAunit* next, const CGAunit& child, int first, int second);
    // The next generation becomes the one to evaluate.
    void advance();
    // Score of build i of the generation being evaluated, as the
    // evaluator gives it; with `full` its trace also becomes the one every
    // later offspring may resume from.
    int evaluate(CGAunit* current, int i, bool full);

private:
    struct Origin {
        int same;    // the build of the generation bred from with this genome, or -1
        int first;   // the parents there, or -1
        int second;
    };
    GenomeIndex m_bred_from;          // genomes of the generation being bred from
    GenomeIndex m_children;           // genomes of the next generation so far
    std::vector<Origin> m_origin;     // per build of the generation being evaluated
    std::vector<Origin> m_next_origin;
    std::vector<int> m_trace;         // per build of that generation: its trace, or -1
    std::vector<int> m_parent_trace;  // per build of the generation it was bred from
    std::vector<int> m_next_trace;
    TracePool m_pool;
    int m_full_trace = -1;            // trace of the last full evaluation
    uint32_t m_full_genom[LEVEL_NUM] = {};  // its genome over the planned levels
    const CGAunit* m_parents = nullptr;   // the generation the current one was bred from
    const CGAunit* m_breeding = nullptr;  // the generation being bred from
    int m_first = 0;
    int m_last = 0;
    const CGAevaluator* m_eval = nullptr;

    int simulate(CGAunit& unit, const Origin& origin, int& trace);
    int take_equal(CGAunit& unit, const Origin& origin, int& trace);
};
