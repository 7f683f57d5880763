// A hash index over the genomes of a list of builds, so that offering a build
// to a population costs a hash and, on a hash match, one full comparison,
// instead of a comparison with every build already listed.
#pragma once

#include <cstdint>
#include <cstring>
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

// Odd multipliers of a packed genome's 64-bit words, from a fixed 64-bit
// generator.
struct PackedWeights {
    uint64_t of[LEVEL_NUM / 8];
    constexpr PackedWeights() : of{}
    {
        uint64_t state = 0x2545f4914f6cdd1dull;
        for (uint64_t& weight : of) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            weight = (state ^ (state >> 29)) | 1u;
        }
    }
};
inline constexpr PackedWeights PACKED_WEIGHTS;

// The hash of a genome packed by pack_genome, `levels` levels: a weighted
// sum of its 64-bit words, mixed.  The bytes after the last level up to a
// multiple of eight are read too and must be zero.  Genomes that differ
// only where the packing does not look hash alike; a comparison of the
// genomes tells them apart.  Inline: breeding hashes every child.
inline uint64_t genome_hash(const uint8_t* packed, int levels)
{
    uint64_t sum = 0;
    for (int k = 0; 8 * k < levels; k++) {
        uint64_t word;
        std::memcpy(&word, packed + 8 * k, sizeof word);
        sum += word * PACKED_WEIGHTS.of[k];
    }
    sum ^= sum >> 33;
    sum *= 0xc4ceb9fe1a85ec53ull;
    return sum ^ (sum >> 29);
}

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
    // `unit`'s (`hash` the genome_hash of its span's words), or -1.
    int find(const CGAunit* list, const CGAunit& unit, uint64_t hash) const;
    // Indexes the build at `index` of the list, whose hash is `hash`.
    void add(uint64_t hash, int index);

private:
    struct Slot {
        uint64_t hash;
        int index;  // position in the list; -1 = empty slot
    };
    std::vector<Slot> m_slots;
    uint64_t m_mask = 0;
    GenomeSpan m_span;

    // The genome_hash of the span's words of the build's genome.
    uint64_t hash_of(const CGAunit& unit) const;
};
