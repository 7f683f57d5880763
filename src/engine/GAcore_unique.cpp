// Hash index of the genomes of a population under construction.
#include "engine/GAcore_unique.h"

#include <cstring>

namespace {

constexpr int PAIRS = LEVEL_NUM / 2;  // the genome as 64-bit pairs of words
constexpr int BLOCK = 8;              // pairs per block

// Odd multipliers of the pairs, from a fixed 64-bit generator.
struct PairWeights {
    uint64_t of[PAIRS];
    constexpr PairWeights() : of{}
    {
        uint64_t state = 0x9e3779b97f4a7c15ull;
        for (int k = 0; k < PAIRS; k++) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            of[k] = (state ^ (state >> 29)) | 1u;
        }
    }
};
constexpr PairWeights WEIGHT;

uint64_t pair_at(const CGAunit& unit, int k)
{
    uint64_t pair;
    std::memcpy(&pair, unit.m_genom + 2 * k, sizeof pair);
    return pair;
}

// Whether the BLOCK pairs from pair `block` on are all zero, tested four
// words at a time.
bool zero_block(const CGAunit& unit, int block)
{
    using Words = uint32_t __attribute__((vector_size(16)));
    Words any = {0, 0, 0, 0};
    for (int k = 0; k < 2 * BLOCK; k += 4) {
        Words w;
        std::memcpy(&w, unit.m_genom + 2 * block + k, sizeof w);
        any |= w;
    }
    any |= __builtin_shuffle(any, Words{2, 3, 0, 1});
    any |= __builtin_shuffle(any, Words{1, 0, 3, 2});
    return any[0] == 0;
}

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return h;
}

} // namespace

// The weighted sum of the pairs, mixed.  A pair of zero words adds nothing,
// so blocks of zero words (those outside the genome range, in most builds)
// are recognised and skipped rather than multiplied.
uint64_t genome_hash(const CGAunit& unit)
{
    uint64_t sum = 0;
    for (int block = 0; block < PAIRS; block += BLOCK) {
        if (zero_block(unit, block))
            continue;
        for (int k = 0; k < BLOCK; k++)
            sum += pair_at(unit, block + k) * WEIGHT.of[block + k];
    }
    return mix(sum);
}

// At most half the slots are ever used, so a probe meets an empty slot soon.
void GenomeIndex::reset(int capacity)
{
    size_t size = 16;
    while (size < 2 * size_t(capacity))
        size *= 2;
    m_slots.assign(size, Slot{0, -1});
    m_mask = size - 1;
}

void GenomeIndex::index_all(const CGAunit* list, int count)
{
    for (int i = 0; i < count; i++)
        insert(genome_hash(list[i]), i);
}

void GenomeIndex::insert(uint64_t hash, int index)
{
    size_t at = hash & m_mask;
    while (m_slots[at].index >= 0)
        at = (at + 1) & m_mask;
    m_slots[at] = Slot{hash, index};
}

bool GenomeIndex::add_unique(int& count, CGAunit* list, const CGAunit& unit)
{
    return add_unique(count, list, unit, genome_hash(unit));
}

bool GenomeIndex::add_unique(int& count, CGAunit* list, const CGAunit& unit, uint64_t hash)
{
    if (find(list, unit, hash) >= 0)
        return false;
    list[count] = unit;
    insert(hash, count);
    count++;
    return true;
}

int GenomeIndex::find(const CGAunit* list, const CGAunit& unit, uint64_t hash) const
{
    for (size_t at = hash & m_mask; m_slots[at].index >= 0; at = (at + 1) & m_mask) {
        if (m_slots[at].hash == hash && list[m_slots[at].index] == unit)
            return m_slots[at].index;
    }
    return -1;
}
