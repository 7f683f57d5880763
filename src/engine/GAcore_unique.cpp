// Hash index of the genomes of a population under construction.
#include "engine/GAcore_unique.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int PAIRS = LEVEL_NUM / 2;  // the genome as 64-bit pairs of words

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

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return h;
}

bool zero_outside(const ValidParam& param, const CGAunit& unit)
{
    const uint32_t* genom = unit.m_genom;
    const auto zero = [](uint32_t word) { return word == 0; };
    return std::all_of(genom, genom + param.m_genom_first, zero) &&
           std::all_of(genom + param.m_genom_last + 1, genom + LEVEL_NUM, zero);
}

} // namespace

GenomeSpan GenomeSpan::of(const ValidParam& param, const CGAunit* builds, int count)
{
    for (int i = 0; i < count; i++) {
        if (!zero_outside(param, builds[i]))
            return GenomeSpan();
    }
    return GenomeSpan{param.m_genom_first, param.m_genom_last + 1};
}

GenomeSpan GenomeSpan::with(GenomeSpan other) const
{
    return GenomeSpan{std::min(first, other.first), std::max(end, other.end)};
}

// The weighted sum of the pairs that hold words of the span, mixed; the
// words next to the span in its end pairs are outside the planned levels,
// zero wherever the span is not all words.
uint64_t genome_hash(const CGAunit& unit, GenomeSpan span)
{
    uint64_t sum = 0;
    for (int k = span.first / 2; k < (span.end + 1) / 2; k++)
        sum += pair_at(unit, k) * WEIGHT.of[k];
    return mix(sum);
}

bool same_genome(const CGAunit& a, const CGAunit& b, GenomeSpan span)
{
    return std::memcmp(a.m_genom + span.first, b.m_genom + span.first,
                       sizeof(uint32_t) * size_t(span.end - span.first)) == 0;
}

void copy_genome(const CGAunit& from, CGAunit& to, GenomeSpan span)
{
    std::memcpy(to.m_genom + span.first, from.m_genom + span.first, sizeof(uint32_t) * size_t(span.end - span.first));
}

void copy_results(const CGAunit& from, CGAunit& to)
{
    std::copy(std::begin(from.m_stat), std::end(from.m_stat), to.m_stat);
    to.m_hp = from.m_hp;
    to.m_mp = from.m_mp;
    to.m_point = from.m_point;
    to.m_score = from.m_score;
    to.m_evaluated = from.m_evaluated;
}

void copy_build(const CGAunit& from, CGAunit& to, GenomeSpan span)
{
    copy_genome(from, to, span);
    copy_results(from, to);
}

// At most half the slots are ever used, so a probe meets an empty slot soon.
void GenomeIndex::reset(int capacity, GenomeSpan span)
{
    m_span = span;
    size_t size = 16;
    while (size < 2 * size_t(capacity))
        size *= 2;
    m_slots.assign(size, Slot{0, -1});
    m_mask = size - 1;
}

void GenomeIndex::index_all(const CGAunit* list, int count)
{
    for (int i = 0; i < count; i++)
        add(genome_hash(list[i], m_span), i);
}

void GenomeIndex::add(uint64_t hash, int index)
{
    size_t at = hash & m_mask;
    while (m_slots[at].index >= 0)
        at = (at + 1) & m_mask;
    m_slots[at] = Slot{hash, index};
}

bool GenomeIndex::add_unique(int& count, CGAunit* list, const CGAunit& unit)
{
    const uint64_t hash = genome_hash(unit, m_span);
    if (find(list, unit, hash) >= 0)
        return false;
    copy_build(unit, list[count], m_span);
    add(hash, count);
    count++;
    return true;
}

int GenomeIndex::find(const CGAunit* list, const CGAunit& unit, uint64_t hash) const
{
    for (size_t at = hash & m_mask; m_slots[at].index >= 0; at = (at + 1) & m_mask) {
        if (m_slots[at].hash == hash && same_genome(list[m_slots[at].index], unit, m_span))
            return m_slots[at].index;
    }
    return -1;
}
