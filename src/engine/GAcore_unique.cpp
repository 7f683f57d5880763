// Hash index of the genomes of a population under construction.
#include "engine/GAcore_unique.h"

#include <cstring>

namespace {

constexpr int LANES = 4;
constexpr int WORDS64 = LEVEL_NUM / 2;
constexpr uint64_t LANE_SEED[LANES] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                                       0x27d4eb2f165667c5ull};
constexpr uint64_t MULTIPLIER = 0xff51afd7ed558ccdull;

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return h;
}

} // namespace

// Four independent multiply chains over the words as 64-bit pairs, so that
// the multiplications overlap; their sum is mixed once at the end.
uint64_t genome_hash(const CGAunit& unit)
{
    uint64_t words[WORDS64];
    std::memcpy(words, unit.m_genom, sizeof words);
    uint64_t lane[LANES] = {LANE_SEED[0], LANE_SEED[1], LANE_SEED[2], LANE_SEED[3]};
    for (int k = 0; k < WORDS64; k += LANES) {
        for (int j = 0; j < LANES; j++)
            lane[j] = (lane[j] ^ words[k + j]) * MULTIPLIER;
    }
    return mix(lane[0] + (lane[1] << 1 | lane[1] >> 63) + (lane[2] << 2 | lane[2] >> 62) +
               (lane[3] << 3 | lane[3] >> 61));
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
