// A hash index over the genomes of a list of builds, so that offering a build
// to a population costs a hash and, on a hash match, one full comparison,
// instead of a comparison with every build already listed.
#pragma once

#include <cstdint>
#include <vector>

#include "unit/GAunit.h"

// The genome words the builds of a search can differ in.  Words outside
// the planned levels count for equality too, but no operator writes them:
// they are all zero, and only the planned words need to be hashed, compared
// and copied, unless a build from outside the search (an imported log)
// brought other words, which its copies then carry.
struct GenomeSpan {
    int first = 0;        // first word
    int end = LEVEL_NUM;  // one past the last

    // The planned words when no build of `builds` holds a word outside
    // them, else all words.
    static GenomeSpan of(const ValidParam& param, const CGAunit* builds, int count);
    // The words of this span and those of `other`.
    GenomeSpan with(GenomeSpan other) const;
    bool all_words() const { return first == 0 && end == LEVEL_NUM; }
};

// Hash of the genome words of the span.
uint64_t genome_hash(const CGAunit& unit, GenomeSpan span = GenomeSpan());
bool same_genome(const CGAunit& a, const CGAunit& b, GenomeSpan span);
// The span's genome words of `from` into `to`, whose other words are those
// of `from` already; the results; both.
void copy_genome(const CGAunit& from, CGAunit& to, GenomeSpan span);
void copy_results(const CGAunit& from, CGAunit& to);
void copy_build(const CGAunit& from, CGAunit& to, GenomeSpan span);

class GenomeIndex {
public:
    // Empties the index and makes room for `capacity` builds whose genomes
    // differ in `span` only.
    void reset(int capacity, GenomeSpan span = GenomeSpan());
    // Indexes the builds list[0..count) (pairwise different genomes).
    void index_all(const CGAunit* list, int count);
    // The same answer and effect as CGAcore::genetic_add_unique on a list
    // whose builds list[0..count) are all indexed here.
    bool add_unique(int& count, CGAunit* list, const CGAunit& unit);
    // The position in `list` of the indexed build whose genome equals
    // `unit`'s (`hash` its genome_hash), or -1.
    int find(const CGAunit* list, const CGAunit& unit, uint64_t hash) const;
    // Indexes the build at `index` of the list, whose genome_hash is `hash`.
    void add(uint64_t hash, int index);

private:
    struct Slot {
        uint64_t hash;
        int index;  // position in the list; -1 = empty slot
    };
    std::vector<Slot> m_slots;
    uint64_t m_mask = 0;
    GenomeSpan m_span;
};
