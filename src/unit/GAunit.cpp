// The build record, its random elements and the genetic operators.  Every
// draw comes from the one shared stream, in a fixed order, so that a fixed
// seed reproduces a run exactly.
#include "unit/GAunit.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "random/SFMT.h"

static_assert(std::is_trivially_copyable<CGAunit>::value, "a build is copied as a plain value");

namespace {

constexpr int MUTATE_TABLE_SIZE = 256;

// Rejection draw of an index allowed by the mask; validation guarantees
// that the mask allows at least one index.
int draw_allowed(int n, uint32_t mask)
{
    for (;;) {
        const int value = rand_index(n);
        if ((mask >> value) & 1u)
            return value;
    }
}

// Two levels to exchange: neighbours, or any two different levels.
void draw_swap_levels(const ValidParam& param, int& i, int& j)
{
    const int first = param.m_genom_first;
    const int last = param.m_genom_last;
    for (;;) {
        if (rand_bit()) {
            i = first + rand_index(last - first);
            j = i + 1;
            return;
        }
        i = rand_between(first, last);
        j = rand_between(first, last);
        if (i != j)
            return;
    }
}

} // namespace

CGAunit::CGAunit()
    : m_genom{}, m_stat{}, m_hp(0), m_mp(0), m_point(0), m_score(0), m_evaluated(false)
{
}

bool operator==(const CGAunit& a, const CGAunit& b)
{
    return std::memcmp(a.m_genom, b.m_genom, sizeof a.m_genom) == 0;
}

int CGAunit::element_xien(const ValidParam& p)
{
    return draw_allowed(XIEN_NUM, p.m_xien_mask);
}

uint32_t CGAunit::element_stat(const ValidParam& p)
{
    return uint32_t(draw_allowed(STAT_NUM, p.m_stat_mask)) << ELEMENT_STAT_SHIFT;
}

uint32_t CGAunit::element(const ValidParam& p)
{
    const uint32_t xien = uint32_t(element_xien(p));
    return xien | element_stat(p);
}

uint32_t CGAunit::element_mutate(const ValidParam& p, uint32_t old)
{
    if (rand_bit())
        return (old & ELEMENT_STAT_MASK) | uint32_t(element_xien(p));
    return element_stat(p) | (old & ELEMENT_XIEN_MASK);
}

void CGAunit::genom_init(const ValidParam& p)
{
    std::fill(std::begin(m_genom), std::end(m_genom), 0u);
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++)
        m_genom[level] = element(p);
    m_evaluated = false;
}

int CGAunit::mutation_step(const ValidParam& p)
{
    const int draw = int(rand_fraction24());
    int count = 0;
    while (count < MUTATE_TABLE_SIZE && p.m_mutate_table[count] <= draw)
        count++;
    for (int k = 0; k < count; k++) {
        const int level = rand_between(p.m_genom_first, p.m_genom_last);
        m_genom[level] = element_mutate(p, m_genom[level]);
    }
    return count;
}

void CGAunit::genom_mutate(const ValidParam& p)
{
    if (mutation_step(p) > 0)
        m_evaluated = false;
}

// Validation guarantees at least three planned levels when this operator
// is used, so two distinct cut points exist.
void CGAunit::genom_twice(const ValidParam& p, const CGAunit& a, const CGAunit& b)
{
    const int first = p.m_genom_first;
    const int last = p.m_genom_last;
    int c1 = 0;
    int c2 = 0;
    do {
        c1 = first + 1 + rand_index(last - first);
        c2 = first + 1 + rand_index(last - first);
    } while (c1 >= c2);
    for (int level = first; level < c1; level++)
        m_genom[level] = a.m_genom[level];
    for (int level = c1; level < c2; level++)
        m_genom[level] = b.m_genom[level];
    for (int level = c2; level <= last; level++)
        m_genom[level] = a.m_genom[level];
    mutation_step(p);
    m_evaluated = false;
}

namespace {

// The choice of four levels by four bits, the first level's the highest:
// all ones where the level comes from the first parent.
struct FourMasks {
    uint32_t of[16][4];
    constexpr FourMasks() : of{}
    {
        for (int bits = 0; bits < 16; bits++)
            for (int k = 0; k < 4; k++)
                of[bits][k] = (bits >> (3 - k)) & 1 ? ~0u : 0u;
    }
};
constexpr FourMasks FOUR_MASKS;
// Four levels' words as one vector: both parents' words are read before
// any is written, and a vector instruction chooses them.
using Four = uint32_t __attribute__((vector_size(16)));

} // namespace

// One random bit per level, drawn a word of the bit cache at a time in
// level order; the bits are random, so the choice is a mask rather than a
// branch, four levels at a time in one vector.
void CGAunit::genom_unif(const ValidParam& p, const CGAunit& a, const CGAunit& b)
{
    for (int level = p.m_genom_first; level <= p.m_genom_last;) {
        const int count = std::min(p.m_genom_last - level + 1, RAND_BITS_PER_WORD);
        uint32_t bits = rand_bits(count) << (32 - count);
        const int end = level + count;
        for (; level + 4 <= end; level += 4, bits <<= 4) {
            Four from_a;
            Four in_a;
            Four in_b;
            std::memcpy(&from_a, FOUR_MASKS.of[bits >> 28], sizeof from_a);
            std::memcpy(&in_a, a.m_genom + level, sizeof in_a);
            std::memcpy(&in_b, b.m_genom + level, sizeof in_b);
            const Four chosen = (in_a & from_a) | (in_b & ~from_a);
            std::memcpy(m_genom + level, &chosen, sizeof chosen);
        }
        for (; level < end; level++, bits <<= 1) {
            const uint32_t from_a = 0u - (bits >> 31);
            m_genom[level] = (a.m_genom[level] & from_a) | (b.m_genom[level] & ~from_a);
        }
    }
    mutation_step(p);
    m_evaluated = false;
}

// Validation guarantees at least two planned levels when this operator is
// used.
void CGAunit::genom_swap(const ValidParam& p, const CGAunit& a)
{
    *this = a;
    genom_relocate(p);
}

void CGAunit::genom_relocate(const ValidParam& p)
{
    int i = 0;
    int j = 0;
    draw_swap_levels(p, i, j);
    std::swap(m_genom[i], m_genom[j]);
    mutation_step(p);
    m_evaluated = false;
}

void CGAunit::genom_modify_swap_element(int i, int j)
{
    m_evaluated = false;
    std::swap(m_genom[i], m_genom[j]);
}

void CGAunit::genom_modify_swap_band(int a1, int a2, int b1, int b2)
{
    if (!(a1 < a2 && a2 < b1 && b1 < b2))
        return;
    // Rotating b1..b2 to the front of a1..b2, then the rest so that a1..a2
    // ends up last, keeps the levels between the runs between them.
    std::rotate(m_genom + a1, m_genom + b1, m_genom + b2 + 1);
    const int moved = b2 - b1 + 1;
    std::rotate(m_genom + a1 + moved, m_genom + a2 + 1 + moved, m_genom + b2 + 1);
    m_evaluated = false;
}

void CGAunit::genomband_export(const ValidParam& p, int& count, int* band_first, int* band_last,
                               uint32_t* band_element) const
{
    count = 0;
    int start = p.m_genom_first;
    uint32_t current = m_genom[start];
    for (int level = start + 1; level <= p.m_genom_last; level++) {
        if (m_genom[level] == current)
            continue;
        band_first[count] = start;
        band_last[count] = level - 1;
        band_element[count] = current;
        count++;
        start = level;
        current = m_genom[level];
    }
    band_first[count] = start;
    band_last[count] = p.m_genom_last;
    band_element[count] = current;
    count++;
}

// Levels outside the genome array are skipped, whatever a band says.
void CGAunit::genomband_import(int& count, const int* band_first, const int* band_last, const uint32_t* band_element)
{
    for (int i = 0; i < count; i++) {
        const int from = std::max(band_first[i], 0);
        const int to = std::min(band_last[i], LEVEL_NUM - 1);
        for (int level = from; level <= to; level++)
            m_genom[level] = band_element[i];
    }
    m_evaluated = false;
}
