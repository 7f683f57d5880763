// A weight of the score's HP and MP term, taken apart once when the
// evaluator is built: the term is the product of an int and the weight
// rounded as extended precision rounds it, in integer arithmetic, and
// every evaluation multiplies by the same two weights.
#pragma once

#include <cstdint>

namespace varnel_unit {

using uint128 = unsigned __int128;

struct ScoreWeight {
    double weight = 0;
    bool finite = true;     // else the extended-precision product itself
    bool negative = false;  // the weight's sign
    uint64_t significand = 0;
    int exponent = 0;  // weight = significand * 2^exponent
    // Products whose bits below 2^-exponent (`low_bits` keeps them) stay
    // below `rounding_limit` truncate without rounding (see times).
    bool truncates = false;
    uint128 low_bits = 0;
    uint128 rounding_limit = 0;

    explicit ScoreWeight(double w = 0);
    // truncate_to_int((long double)value * weight), saturating.
    int times(int value) const;
};

} // namespace varnel_unit
