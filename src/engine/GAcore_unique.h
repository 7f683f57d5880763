// A hash index over the genomes of a list of builds, so that offering a build
// to a population costs a hash and, on a hash match, one full comparison,
// instead of a comparison with every build already listed.
#pragma once

#include <cstdint>
#include <vector>

#include "unit/GAunit.h"

// Hash of all 256 genome words: words outside the genome range count for
// equality too.
uint64_t genome_hash(const CGAunit& unit);

class GenomeIndex {
public:
    // Empties the index and makes room for `capacity` builds.
    void reset(int capacity);
    // Indexes the builds list[0..count) (pairwise different genomes).
    void index_all(const CGAunit* list, int count);
    // The same answer and effect as CGAcore::genetic_add_unique on a list
    // whose builds list[0..count) are all indexed here.
    bool add_unique(int& count, CGAunit* list, const CGAunit& unit);
    // The same, with the build's genome_hash already at hand.
    bool add_unique(int& count, CGAunit* list, const CGAunit& unit, uint64_t hash);
    // The position in `list` of the indexed build whose genome equals
    // `unit`'s (`hash` its genome_hash), or -1.
    int find(const CGAunit* list, const CGAunit& unit, uint64_t hash) const;

private:
    struct Slot {
        uint64_t hash;
        int index;  // position in the list; -1 = empty slot
    };
    std::vector<Slot> m_slots;
    uint64_t m_mask = 0;

    void insert(uint64_t hash, int index);
};
