// Integer helpers shared by the evaluation and the score.  The simulation
// and the score are 32-bit integer arithmetic; with absurd settings (start
// points near the int limit, huge weights) the sums leave the int range, so
// they wrap modulo 2^32 instead of overflowing.
#pragma once

#include <cstdint>

namespace varnel_unit {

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

} // namespace varnel_unit
