// The score of a simulated build: unspent points, stats against their
// targets, expected HP and MP, switches between consecutive levels and
// entries into skill lines earlier than the character's thresholds allow.
// Terms are added in 32-bit arithmetic that wraps rather than overflows.
#include "unit/GAevaluator.h"

#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "settings/GAscore.h"
#include "unit/GAevaluator_arith.h"
#include "unit/GAevaluator_walk.h"
#include "unit/GAevaluator_weight.h"

using varnel_unit::wrap_add;
using varnel_unit::wrap_mul;
using varnel_unit::wrap_sub;
using varnel_unit::SwitchMasks;
using varnel_unit::count_early_entries;
using varnel_unit::switch_penalties;
using varnel_unit::uint128;

namespace {

constexpr int SIGNIFICAND_BITS = 64;  // of the extended-precision product
constexpr int DOUBLE_FRACTION_BITS = 52;
constexpr int DOUBLE_EXPONENT_BIAS = 1075;  // 1023 + 52: weight = fraction * 2^(exponent - 1075)
constexpr int DOUBLE_EXPONENT_MAX = 0x7ff;
// The bits rounding may drop from a product of a 32-bit magnitude and a
// 53-bit significand.
constexpr int ROUNDED_BITS_MAX = 32 + DOUBLE_FRACTION_BITS + 1 - SIGNIFICAND_BITS;

int bit_length(uint128 x)
{
    const uint64_t high = uint64_t(x >> 64);
    return high ? 128 - __builtin_clzll(high) : (uint64_t(x) ? 64 - __builtin_clzll(uint64_t(x)) : 0);
}

// The signed int of a magnitude, saturating beyond the int range.
int saturated(uint128 magnitude, bool negative)
{
    if (magnitude >= (uint128(1) << 31))
        return negative ? INT_MIN : INT_MAX;
    return negative ? -int(magnitude) : int(magnitude);
}

} // namespace

namespace varnel_unit {

ScoreWeight::ScoreWeight(double w) : weight(w)
{
    uint64_t bits;
    std::memcpy(&bits, &w, sizeof bits);
    const int exponent_field = int(bits >> DOUBLE_FRACTION_BITS) & DOUBLE_EXPONENT_MAX;
    finite = exponent_field != DOUBLE_EXPONENT_MAX;
    negative = bits >> 63 != 0;
    significand = bits & ((uint64_t(1) << DOUBLE_FRACTION_BITS) - 1);
    exponent = 1 - DOUBLE_EXPONENT_BIAS;
    if (exponent_field != 0) {
        significand |= uint64_t(1) << DOUBLE_FRACTION_BITS;
        exponent = exponent_field - DOUBLE_EXPONENT_BIAS;
    }
    truncates = -exponent > ROUNDED_BITS_MAX && -exponent < 128;
    if (truncates) {
        low_bits = (uint128(1) << -exponent) - 1;
        rounding_limit = (uint128(1) << -exponent) - (uint128(1) << ROUNDED_BITS_MAX);
    }
}

// The product of an int and the weight rounded to a 64-bit significand (to
// nearest, ties to even, as extended precision rounds) and then truncated
// toward zero, saturating beyond the int range: the same result as
// truncate_to_int((long double)value * weight), in integer arithmetic.
// Infinite and NaN weights take the extended-precision path itself.
int ScoreWeight::times(int value) const
{
    if (!finite)
        return truncate_to_int((long double)value * (long double)weight);
    const bool negative_product = (value < 0) != negative;
    uint128 product = uint128(value < 0 ? -uint64_t(int64_t(value)) : uint64_t(value)) * significand;
    if (product == 0)
        return 0;
    // Rounding to 64 bits moves the product by less than 2^ROUNDED_BITS_MAX
    // and to a multiple of a power of two that divides 2^-exponent: it
    // changes the truncated quotient only when the bits shifted out are
    // that close below the next multiple.
    if (truncates && (product & low_bits) < rounding_limit)
        return saturated(product >> -exponent, negative_product);
    int e = exponent;
    const int excess = bit_length(product) - SIGNIFICAND_BITS;
    if (excess > 0) {
        const uint128 dropped = product & ((uint128(1) << excess) - 1);
        const uint128 half = uint128(1) << (excess - 1);
        product >>= excess;
        if (dropped > half || (dropped == half && (product & 1)))
            product++;
        e += excess;
    }
    uint128 magnitude;
    if (e >= 0)
        magnitude = bit_length(product) + e > 32 ? uint128(1) << 32 : product << e;
    else
        magnitude = -e >= 128 ? 0 : product >> -e;
    return saturated(magnitude, negative_product);
}

} // namespace varnel_unit

int CGAevaluator::eval_score_point(const CGAunit& unit) const
{
    return wrap_mul(SCORE_PER_POINT, unit.m_point);
}

int CGAevaluator::eval_score_status(const CGAunit& unit) const
{
    int sum = 0;
    for (int s = 0; s < STAT_NUM; s++) {
        if (m_param.m_stat_wei[s] != 0)
            sum = wrap_add(sum, stat_term(s, unit.m_stat[s]));
    }
    return sum;
}

// A stat of weight w: every hundredth below its target costs 10, every
// hundredth from the target up to the maximum earns w.
int CGAevaluator::stat_term(int s, int value) const
{
    const int weight = m_param.m_stat_wei[s];
    const int target = m_param.m_stat_min_scaled[s];
    const int maximum = m_param.m_stat_max_scaled[s];
    if (value < target)
        return wrap_mul(SCORE_PER_SHORTFALL, wrap_sub(value, target));
    if (value >= maximum)
        return wrap_mul(weight, maximum - target);
    return wrap_mul(weight, value - target);
}

int CGAevaluator::eval_score_hmsw(const CGAunit& unit) const
{
    return wrap_add(m_weight_hp.times(wrap_mul(unit.m_hp, HPMP_SCORE_SCALE)),
                    m_weight_mp.times(wrap_mul(unit.m_mp, HPMP_SCORE_SCALE)));
}

// Every change of skill line, and of stat, between consecutive planned
// levels; the first level is compared with nothing.
int CGAevaluator::eval_score_penarty(const SwitchMasks& masks) const
{
    return wrap_sub(0, switch_penalties(m_param, masks));
}

// The switches of skill line in level order, counting the returns to a
// lower-numbered line; entering line x at level L as the switch that brings
// the count to j is early unless L is above threshold [x][j].
int CGAevaluator::eval_score_check_xien(const uint8_t* packed, const SwitchMasks& masks) const
{
    return wrap_mul(-count_early_entries(m_param, packed, masks), EARLY_ENTRY_PENALTY);
}

// The two switch terms share one pass over the genome.
ScoreTerms CGAevaluator::eval_score_terms(const CGAunit& unit, const uint8_t* packed) const
{
    const SwitchMasks masks(m_param, packed);
    return ScoreTerms{eval_score_point(unit), eval_score_status(unit), eval_score_hmsw(unit),
                      eval_score_penarty(masks), eval_score_check_xien(packed, masks)};
}

ScoreTerms CGAevaluator::eval_score_terms(const CGAunit& unit) const
{
    uint8_t packed[LEVEL_NUM];
    pack_genome(unit.m_genom, m_param.m_genom_first, m_param.m_genom_last, packed);
    return eval_score_terms(unit, packed);
}

int CGAevaluator::eval_score(const CGAunit& unit, const uint8_t* packed) const
{
    const ScoreTerms t = eval_score_terms(unit, packed);
    return wrap_add(wrap_add(wrap_add(wrap_add(t.point, t.status), t.hmsw), t.penarty), t.check_xien);
}

int CGAevaluator::eval_score(const CGAunit& unit) const
{
    uint8_t packed[LEVEL_NUM];
    pack_genome(unit.m_genom, m_param.m_genom_first, m_param.m_genom_last, packed);
    return eval_score(unit, packed);
}

namespace varnel_unit {

namespace {

constexpr int STEP = 16;  // levels compared at a time
using Bytes = uint8_t __attribute__((vector_size(STEP)));

Bytes bytes_at(const uint8_t* packed, int k)
{
    Bytes b;
    std::memcpy(&b, packed + k, sizeof b);
    return b;
}

// Bit j: byte j of `differ` has a bit of `field` set.
uint32_t set_bytes(Bytes differ, uint8_t field)
{
    const Bytes set = (differ & field) != 0;
#if defined(__SSE2__)
    __m128i lanes;
    std::memcpy(&lanes, &set, sizeof lanes);
    return uint32_t(_mm_movemask_epi8(lanes));
#else
    uint32_t bits = 0;
    for (int j = 0; j < STEP; j++)
        bits |= uint32_t(set[j] & 1) << j;
    return bits;
#endif
}

// Bits set in each byte value.
struct ByteBits {
    uint8_t of[256];
    constexpr ByteBits() : of{}
    {
        for (int b = 1; b < 256; b++)
            of[b] = uint8_t(of[b / 2] + (b & 1));
    }
};
constexpr ByteBits BYTE_BITS;

int bits_of(uint32_t sixteen)
{
    return BYTE_BITS.of[sixteen & 0xff] + BYTE_BITS.of[sixteen >> 8];
}

} // namespace

// From the second planned level on, whole steps of sixteen levels compared
// with the levels before them, then the levels left one by one (so that no
// byte past the last level is read); the first level's bit compares its
// line with the start's (the style's own, or the start state's), and it
// counts as a switch only from a start state's line.
SwitchMasks::SwitchMasks(const ValidParam& param, const uint8_t* packed) : xien{}, xien_changes(0), stat_changes(0)
{
    const int count = param.m_genom_last - param.m_genom_first + 1;
    constexpr uint8_t STAT_BITS = uint8_t(~PACKED_XIEN_MASK);
    int k = 1;
    for (; k + STEP <= count; k += STEP) {
        const Bytes differ = bytes_at(packed, k) ^ bytes_at(packed, k - 1);
        const uint32_t line = set_bytes(differ, PACKED_XIEN_MASK);
        const unsigned __int128 at = (unsigned __int128)line << (k % MASK_BITS);
        xien[k / MASK_BITS] |= uint64_t(at);
        if (uint64_t(at >> MASK_BITS) != 0)
            xien[k / MASK_BITS + 1] |= uint64_t(at >> MASK_BITS);
        xien_changes += bits_of(line);
        stat_changes += bits_of(set_bytes(differ, STAT_BITS));
    }
    for (; k < count; k++) {
        const uint8_t differ = packed[k] ^ packed[k - 1];
        const bool line = (differ & PACKED_XIEN_MASK) != 0;
        xien[k / MASK_BITS] |= uint64_t(line) << (k % MASK_BITS);
        xien_changes += line;
        stat_changes += (differ & STAT_BITS) != 0;
    }
    const bool first_switches = (packed[0] & PACKED_XIEN_MASK) != param.m_start_xien;
    xien[0] |= uint64_t(first_switches);
    xien_changes += first_switches && param.m_first_switch_counts;
}

SwitchMasks::SwitchMasks(const ValidParam& param, const uint32_t* genom)
{
    uint8_t packed[LEVEL_NUM];
    pack_genome(genom, param.m_genom_first, param.m_genom_last, packed);
    *this = SwitchMasks(param, packed);
}

int switch_penalties(const ValidParam& param, const SwitchMasks& masks)
{
    return wrap_add(wrap_mul(masks.xien_changes, param.m_penalty_xien), wrap_mul(masks.stat_changes, param.m_penalty_stat));
}

// Only the levels where the skill line switches matter, so the walk visits
// those alone.
int count_early_entries(const ValidParam& param, const uint8_t* packed, const SwitchMasks& masks)
{
    const int first = param.m_genom_first;
    int previous = param.m_start_xien;
    int returns = param.m_start_returns;
    int early = 0;
    if (returns == SKILL_COLUMNS)
        return early;
    for (int w = 0; w < MASK_WORDS; w++) {
        for (uint64_t bits = masks.xien[w]; bits != 0; bits &= bits - 1) {
            const int k = w * MASK_BITS + __builtin_ctzll(bits);
            const int level = first + k;
            const int xien = packed[k] & PACKED_XIEN_MASK;
            returns += xien < previous;
            if (returns == SKILL_COLUMNS)
                return early;
            previous = xien;
            early += param.m_skill_level[xien][returns] >= level;
        }
    }
    return early;
}

} // namespace varnel_unit
