// The base cost of one raise, in arithmetic: the game charges, at level L
// for a stat of v hundredths, (L + 5 min(v / 100, 255)) / 125 points, which
// is (min(v, 25500) + 100 (L / 5)) / 2500 with one division instead of two
// (the hundredths below a whole point never reach the next multiple of
// 2500, since the offset and the multiples are whole hundreds).  Negative
// values, which only wrapped sums produce, cost like 255 points, as values
// beyond them do.
#pragma once

#include <cstdint>

namespace varnel_unit {

constexpr uint32_t CAPPED_VALUE = 25500;  // column 255 and everything beyond it
constexpr uint32_t COST_RUN = 2500;       // hundredths per step of the base cost
constexpr int COST_LEVEL_STEP = 5;        // levels per 100 hundredths of offset

constexpr uint32_t cost_offset(int level)
{
    return uint32_t(level / COST_LEVEL_STEP) * 100u;
}

constexpr uint32_t capped_value(int value)
{
    return uint32_t(value) < CAPPED_VALUE ? uint32_t(value) : CAPPED_VALUE;
}

constexpr int base_cost(int level, int value)
{
    return int((capped_value(value) + cost_offset(level)) / COST_RUN);
}

} // namespace varnel_unit
