// The score of a simulated build: unspent points, stats against their
// targets, expected HP and MP, switches between consecutive levels and
// entries into skill lines earlier than the character's thresholds allow.
// Terms are added in 32-bit arithmetic that wraps rather than overflows.
#include "unit/GAevaluator.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "settings/GAscore.h"
#include "unit/GAevaluator_arith.h"
#include "unit/GAevaluator_walk.h"

using varnel_unit::wrap_add;
using varnel_unit::wrap_mul;
using varnel_unit::wrap_sub;
using varnel_unit::SwitchMasks;
using varnel_unit::count_early_entries;
using varnel_unit::switch_penalties;

namespace {

constexpr int SIGNIFICAND_BITS = 64;  // of the extended-precision product
constexpr int DOUBLE_FRACTION_BITS = 52;
constexpr int DOUBLE_EXPONENT_BIAS = 1075;  // 1023 + 52: weight = fraction * 2^(exponent - 1075)
constexpr int DOUBLE_EXPONENT_MAX = 0x7ff;

using uint128 = unsigned __int128;

int bit_length(uint128 x)
{
    const uint64_t high = uint64_t(x >> 64);
    return high ? 128 - __builtin_clzll(high) : (uint64_t(x) ? 64 - __builtin_clzll(uint64_t(x)) : 0);
}

// The product of an int and a double rounded to a 64-bit significand (to
// nearest, ties to even, as extended precision rounds) and then truncated
// toward zero, saturating beyond the int range: the same result as
// truncate_to_int((long double)value * weight), in integer arithmetic.
// Infinite and NaN weights take the extended-precision path itself.
int weighted(int value, double weight)
{
    uint64_t bits;
    std::memcpy(&bits, &weight, sizeof bits);
    const int exponent_field = int(bits >> DOUBLE_FRACTION_BITS) & DOUBLE_EXPONENT_MAX;
    if (exponent_field == DOUBLE_EXPONENT_MAX)
        return truncate_to_int((long double)value * (long double)weight);
    uint64_t significand = bits & ((uint64_t(1) << DOUBLE_FRACTION_BITS) - 1);
    int exponent = 1 - DOUBLE_EXPONENT_BIAS;
    if (exponent_field != 0) {
        significand |= uint64_t(1) << DOUBLE_FRACTION_BITS;
        exponent = exponent_field - DOUBLE_EXPONENT_BIAS;
    }
    const bool negative = (value < 0) != (bits >> 63 != 0);
    uint128 product = uint128(value < 0 ? -uint64_t(int64_t(value)) : uint64_t(value)) * significand;
    if (product == 0)
        return 0;
    const int excess = bit_length(product) - SIGNIFICAND_BITS;
    if (excess > 0) {
        const uint128 dropped = product & ((uint128(1) << excess) - 1);
        const uint128 half = uint128(1) << (excess - 1);
        product >>= excess;
        if (dropped > half || (dropped == half && (product & 1)))
            product++;
        exponent += excess;
    }
    uint128 magnitude;
    if (exponent >= 0)
        magnitude = bit_length(product) + exponent > 32 ? uint128(1) << 32 : product << exponent;
    else
        magnitude = -exponent >= 128 ? 0 : product >> -exponent;
    if (magnitude >= (uint128(1) << 31))
        return negative ? INT_MIN : INT_MAX;
    return negative ? -int(magnitude) : int(magnitude);
}

} // namespace

int CGAevaluator::eval_score_point(const CGAunit& unit) const
{
    return wrap_mul(SCORE_PER_POINT, unit.m_point);
}

int CGAevaluator::eval_score_status(const CGAunit& unit) const
{
    int sum = 0;
    for (int s = 0; s < STAT_NUM; s++) {
        const int weight = m_param.m_stat_wei[s];
        if (weight == 0)
            continue;
        const int value = unit.m_stat[s];
        const int target = m_param.m_stat_min_scaled[s];
        const int maximum = m_param.m_stat_max_scaled[s];
        int term;
        if (value < target)
            term = wrap_mul(SCORE_PER_SHORTFALL, wrap_sub(value, target));
        else if (value >= maximum)
            term = wrap_mul(weight, maximum - target);
        else
            term = wrap_mul(weight, value - target);
        sum = wrap_add(sum, term);
    }
    return sum;
}

int CGAevaluator::eval_score_hmsw(const CGAunit& unit) const
{
    return wrap_add(weighted(wrap_mul(unit.m_hp, HPMP_SCORE_SCALE), m_param.m_stat_wei_hp),
                    weighted(wrap_mul(unit.m_mp, HPMP_SCORE_SCALE), m_param.m_stat_wei_mp));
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
int CGAevaluator::eval_score_check_xien(const CGAunit& unit, const SwitchMasks& masks) const
{
    return wrap_mul(-count_early_entries(m_param, unit.m_genom, masks), EARLY_ENTRY_PENALTY);
}

// The two switch terms share one pass over the genome.
ScoreTerms CGAevaluator::eval_score_terms(const CGAunit& unit) const
{
    const SwitchMasks masks(m_param, unit.m_genom);
    return ScoreTerms{eval_score_point(unit), eval_score_status(unit), eval_score_hmsw(unit),
                      eval_score_penarty(masks), eval_score_check_xien(unit, masks)};
}

int CGAevaluator::eval_score(const CGAunit& unit) const
{
    const ScoreTerms t = eval_score_terms(unit);
    return wrap_add(wrap_add(wrap_add(wrap_add(t.point, t.status), t.hmsw), t.penarty), t.check_xien);
}

namespace varnel_unit {

namespace {

constexpr int STEP = 8;  // levels compared at a time
using Words = uint32_t __attribute__((vector_size(16)));

Words words_at(const uint32_t* genom, int level)
{
    Words w;
    std::memcpy(&w, genom + level, sizeof w);
    return w;
}

// Bit k (k < 8): the line of level `level` + k differs from the one of the
// level before it; bit 8 + k the same for the stat.  The vector compares
// of the eight levels are folded into one word by two shuffles.
uint32_t switch_bits(const uint32_t* genom, int level)
{
    const Words low = words_at(genom, level) ^ words_at(genom, level - 1);
    const Words high = words_at(genom, level + 4) ^ words_at(genom, level + 3);
    const Words low_bit = {1, 2, 4, 8};
    const Words high_bit = {16, 32, 64, 128};
    const Words xien = (Words((low & ELEMENT_XIEN_MASK) != 0) & low_bit) | (Words((high & ELEMENT_XIEN_MASK) != 0) & high_bit);
    const Words stat = (Words((low & ELEMENT_STAT_MASK) != 0) & low_bit) | (Words((high & ELEMENT_STAT_MASK) != 0) & high_bit);
    Words bits = xien | (stat << 8);
    bits |= __builtin_shuffle(bits, Words{2, 3, 0, 1});
    bits |= __builtin_shuffle(bits, Words{1, 0, 3, 2});
    return bits[0];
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

} // namespace

// Whole steps of eight levels, then the levels left one by one (so that no
// word past the last level is read); the first level's bits are set apart.
SwitchMasks::SwitchMasks(const CGAparam& param, const uint32_t* genom) : xien{}, xien_changes(0), stat_changes(0)
{
    const int first = param.m_genom_first;
    const int count = param.m_genom_last - first + 1;
    int k = 0;
    for (; k + STEP <= count; k += STEP) {
        const uint32_t bits = switch_bits(genom, first + k);
        xien[k / MASK_BITS] |= uint64_t(bits & 0xff) << (k % MASK_BITS);
        xien_changes += BYTE_BITS.of[bits & 0xff];
        stat_changes += BYTE_BITS.of[bits >> 8];
    }
    for (; k < count; k++) {
        const uint32_t differ = genom[first + k] ^ genom[first + k - 1];
        const bool line = (differ & ELEMENT_XIEN_MASK) != 0;
        xien[k / MASK_BITS] |= uint64_t(line) << (k % MASK_BITS);
        xien_changes += line;
        stat_changes += (differ & ELEMENT_STAT_MASK) != 0;
    }
    // The first level was compared with the level before the plan.
    const uint32_t differ = genom[first] ^ genom[first - 1];
    xien_changes -= (differ & ELEMENT_XIEN_MASK) != 0;
    stat_changes -= (differ & ELEMENT_STAT_MASK) != 0;
    xien[0] = (xien[0] & ~uint64_t(1)) | uint64_t(element_xien_of(genom[first]) != param.m_style_xien);
}

int switch_penalties(const CGAparam& param, const SwitchMasks& masks)
{
    return wrap_add(wrap_mul(masks.xien_changes, param.m_penalty_xien), wrap_mul(masks.stat_changes, param.m_penalty_stat));
}

// Only the levels where the skill line switches matter, so the walk visits
// those alone.
int count_early_entries(const CGAparam& param, const uint32_t* genom, const SwitchMasks& masks)
{
    const int first = param.m_genom_first;
    int previous = param.m_style_xien;
    int returns = 0;
    int early = 0;
    for (int w = 0; w < MASK_WORDS; w++) {
        for (uint64_t bits = masks.xien[w]; bits != 0; bits &= bits - 1) {
            const int level = first + w * MASK_BITS + __builtin_ctzll(bits);
            const int xien = element_xien_of(genom[level]);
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
