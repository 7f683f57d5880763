// Integer helpers shared by the evaluation and the score.  The simulation
// and the score are 32-bit integer arithmetic; with absurd settings (start
// points near the int limit, huge weights) the sums leave the int range, so
// they wrap modulo 2^32 instead of overflowing.
#pragma once

#include <climits>
#include <cstdint>

namespace varnel_build {

inline int wrap_add(int a, int b)
{
    return int(uint32_t(a) + uint32_t(b));
}

inline int wrap_sub(int a, int b)
{
    return int(uint32_t(a) - uint32_t(b));
}

inline int wrap_mul(int a, int b)
{
    return int(uint32_t(a) * uint32_t(b));
}

// Truncates toward zero; values beyond the int range saturate, NaN gives 0.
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

} // namespace varnel_build
