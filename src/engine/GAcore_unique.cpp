// Hash index of the genomes of a population under construction.
#include "engine/GAcore_unique.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The planned range is inclusive at both ends, so the tail check starts one past m_genom_last.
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
    // One build with a nonzero word outside the plan widens the span for the whole list; an empty
    // list gets the planned span.
    for (int i = 0; i < count; i++) {
        if (!zero_outside(param, builds[i]))
            return GenomeSpan();
    }
    return GenomeSpan{param.m_genom_first, param.m_genom_last + 1};
}

GenomeSpan GenomeSpan::with(GenomeSpan other) const
{
    // The result is one contiguous range, so any gap is covered too: [2, 5) with [8, 10) gives [2,
    // 10).
    return GenomeSpan{std::min(first, other.first), std::max(end, other.end)};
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
    // The size stays a power of two so that m_mask can replace a modulo: capacity 100 gives 256
    // slots, since 128 is below 200.
    while (size < 2 * size_t(capacity))
        size *= 2;
    m_slots.assign(size, Slot{0, -1});
    m_mask = size - 1;
}

void GenomeIndex::index_all(const CGAunit* list, int count)
{
    for (int i = 0; i < count; i++)
        add(hash_of(list[i]), i);
}

void GenomeIndex::add(uint64_t hash, int index)
{
    size_t at = hash & m_mask;
    // Linear probing, wrapping at the end. The table never grows, so adding far beyond reset's
    // capacity would leave no empty slot to stop at.
    while (m_slots[at].index >= 0)
        at = (at + 1) & m_mask;
    m_slots[at] = Slot{hash, index};
}

bool GenomeIndex::add_unique(int& count, CGAunit* list, const CGAunit& unit)
{
    const uint64_t hash = hash_of(unit);
    if (find(list, unit, hash) >= 0)
        return false;
    // Only the span's words and the results are written, so list[count] must exist and already
    // match the unit elsewhere.
    copy_build(unit, list[count], m_span);
    add(hash, count);
    count++;
    return true;
}

uint64_t GenomeIndex::hash_of(const CGAunit& unit) const
{
    // Zeroed because genome_hash reads whole 8-byte words: 13 levels read 16 bytes.
    alignas(8) uint8_t packed[LEVEL_NUM] = {};
    pack_genome(unit.m_genom, m_span.first, m_span.end - 1, packed);
    return genome_hash(packed, m_span.end - m_span.first);
}

int GenomeIndex::find(const CGAunit* list, const CGAunit& unit, uint64_t hash) const
{
    // Stopping at the first empty slot is sound because single entries are never removed; only
    // reset clears slots.
    for (size_t at = hash & m_mask; m_slots[at].index >= 0; at = (at + 1) & m_mask) {
        if (m_slots[at].hash == hash && same_genome(list[m_slots[at].index], unit, m_span))
            return m_slots[at].index;
    }
    return -1;
}
