// What the score of a plan is made of: the factors of its terms, shared by
// the score itself and by validation, which bounds the score over every
// plan the settings allow so that the 32-bit sum cannot overflow.
#pragma once

#include <climits>

constexpr int SCORE_PER_POINT = 10;        // per unspent stat point
constexpr int SCORE_PER_SHORTFALL = 10;    // per hundredth of a stat below its target
constexpr int HPMP_SCORE_SCALE = 50;       // m_hp is twice the HP, so 100 per HP point
constexpr int PENALTY_SCALE = 100;         // a penalty setting counts x 100 score points
constexpr int EARLY_ENTRY_PENALTY = 10000; // per entry into a skill line before its threshold

// Cut toward zero to an int; values beyond the int range give the nearer
// end of the range and NaN gives 0, instead of an undefined conversion.
inline int truncate_to_int(long double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0L)
        return INT_MAX;
    if (value <= -2147483649.0L)
        return INT_MIN;
    return int(value);
}
