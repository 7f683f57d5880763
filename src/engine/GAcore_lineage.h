// What the builds of a generation descend from, so that an offspring is
// not simulated again where the generation it was bred from already was.
// An offspring whose genome equals a build of that generation takes that
// build's results: they depend only on the genome and the settings.
#pragma once

#include <cstdint>
#include <vector>

#include "build/GAunit.h"
#include "engine/GAcore_unique.h"

class Lineage {
public:
    // A new trial whose first generation is `population`, bred from nothing.
    void start(const CGAunit* population, int total);
    // The next generation is bred from `population`, the generation just
    // evaluated.
    void begin_breeding(const CGAunit* population);
    // Offers a child to the next generation (next[0..count) so far, count 0
    // at the first offer) as GenomeIndex::add_unique does.
    bool offer(int& count, CGAunit* next, const CGAunit& child);
    // The next generation becomes the one to evaluate.
    void advance();
    // Score of build i of the generation being evaluated, as
    // current[i].eval(full, nullptr) gives it.
    int evaluate(CGAunit* current, int i, bool full);
    // The targets changed: results stored before are stale, so none is
    // carried over for the rest of the trial.
    void distrust_results() { m_trusted = false; }

private:
    GenomeIndex m_bred_from;       // genomes of the generation being bred from
    GenomeIndex m_children;        // genomes of the next generation so far
    std::vector<int> m_same;       // per build: its equal in m_parents, or -1
    std::vector<int> m_next_same;  // the same for the next generation
    const CGAunit* m_parents = nullptr;  // the generation the current one was bred from
    const CGAunit* m_breeding = nullptr; // the generation being bred from
    bool m_trusted = true;
};
