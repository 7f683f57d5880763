// One candidate growth plan as a plain value: a genome of per-level (skill
// line, stat) choices with the results of its last evaluation, and the
// genetic operators that make new genomes from the settings and the random
// source.  How a genome is simulated and scored is the evaluator's
// (GAevaluator.h).
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "settings/ValidParam.h"

// Genome element: skill line in bits 0-15, stat in bits 16-30.
constexpr uint32_t ELEMENT_XIEN_MASK = 0x0000ffffu;
constexpr uint32_t ELEMENT_STAT_MASK = 0x7fff0000u;
constexpr int ELEMENT_STAT_SHIFT = 16;
constexpr int BAND_MAX = 256;

inline int element_xien_of(uint32_t element) { return int(element & ELEMENT_XIEN_MASK); }
inline int element_stat_of(uint32_t element) { return int((element & ELEMENT_STAT_MASK) >> ELEMENT_STAT_SHIFT); }
inline uint32_t make_element(int xien, int stat) { return uint32_t(xien) | (uint32_t(stat) << ELEMENT_STAT_SHIFT); }

// An element in a byte: the skill line in bits 0-4 and the stat in bits
// 5-7, the stat shifted down next to the line (two operations, which a
// vector instruction does for many levels at once).  The byte is the
// element's slot in the evaluator's tables, and how the search's lineage
// keeps genomes.
constexpr int PACKED_XIEN_BITS = 5;
constexpr uint8_t PACKED_XIEN_MASK = (1u << PACKED_XIEN_BITS) - 1;
inline uint8_t packed_element(uint32_t element)
{
    return uint8_t(element | element >> (ELEMENT_STAT_SHIFT - PACKED_XIEN_BITS));
}
#if defined(__SSE2__)
// Sixteen words packed: each word's low byte kept and the words narrowed by
// two saturating packs, which a byte cannot reach.
inline void pack_sixteen(const uint32_t* words, uint8_t* packed)
{
    const __m128i low_byte = _mm_set1_epi32(0xff);
    __m128i bytes[4];
    for (int k = 0; k < 4; k++) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * k));
        bytes[k] = _mm_and_si128(_mm_or_si128(w, _mm_srli_epi32(w, ELEMENT_STAT_SHIFT - PACKED_XIEN_BITS)), low_byte);
    }
    const __m128i all = _mm_packus_epi16(_mm_packs_epi32(bytes[0], bytes[1]), _mm_packs_epi32(bytes[2], bytes[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed), all);
}
#endif

// The planned levels first..last of a genome, packed, by planned level:
// sixteen levels at a time where SSE2 is there (the breeding packs every
// child it offers), the last sixteen overlapping the ones before.
inline void pack_genome(const uint32_t* genom, int first, int last, uint8_t* packed)
{
#if defined(__SSE2__)
    if (last - first + 1 >= 16) {
        for (int level = first; level + 16 <= last + 1; level += 16)
            pack_sixteen(genom + level, packed + (level - first));
        pack_sixteen(genom + last - 15, packed + (last - 15 - first));
        return;
    }
#endif
    for (int level = first; level <= last; level++)
        packed[level - first] = packed_element(genom[level]);
}

class CGAunit {
public:
    uint32_t m_genom[LEVEL_NUM];
    int m_stat[STAT_NUM];
    int m_hp;
    int m_mp;
    int m_point;
    int m_score;
    bool m_evaluated;

    CGAunit();

    // Random draws of the choices the settings allow.
    static int element_xien(const ValidParam& p);
    static uint32_t element_stat(const ValidParam& p);
    static uint32_t element(const ValidParam& p);
    static uint32_t element_mutate(const ValidParam& p, uint32_t old);

    void genom_init(const ValidParam& p);
    void genom_mutate(const ValidParam& p);
    void genom_twice(const ValidParam& p, const CGAunit& a, const CGAunit& b);
    void genom_unif(const ValidParam& p, const CGAunit& a, const CGAunit& b);
    void genom_swap(const ValidParam& p, const CGAunit& a);
    // The relocation genom_swap makes of its copy of a, on this build
    // itself.
    void genom_relocate(const ValidParam& p);
    void genom_modify_swap_element(int i, int j);
    void genom_modify_swap_band(int a1, int a2, int b1, int b2);
    void genomband_import(int& count, const int* band_first, const int* band_last, const uint32_t* band_element);
    void genomband_export(const ValidParam& p, int& count, int* band_first, int* band_last,
                          uint32_t* band_element) const;

    // The mutation step that ends the breeding operators; returns the
    // number of mutations made.
    int mutation_step(const ValidParam& p);
};

// Equal when all 256 genome words are equal; results are not compared.
bool operator==(const CGAunit& a, const CGAunit& b);
