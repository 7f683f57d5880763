/*
 * Cools the temperature by repeated fixed-point steps and looks keep chances up in a constexpr
 * table of exp(-x), so neither function does floating-point work at run time.
 */
#include "engine/Annealing.h"

namespace {

constexpr int64_t ANNEAL_HOT = 300 * ANNEAL_UNIT;
constexpr int64_t STAGE_COOLING = 64266;  // 150^(-1/256) in 65536ths

constexpr int KEEP_STEPS_PER_UNIT = 64;
constexpr int KEEP_STEPS = 16 * KEEP_STEPS_PER_UNIT;

// exp(-x) for 0 <= x <= 16: the series at x / 2^k, squared k times.
constexpr double exp_of_minus(double x)
{
    int halvings = 0;
    // Halving to 1/1024 or less lets a few series terms suffice; x = 16 takes 14 halvings, undone
    // by 14 squarings.
    while (x > 1.0 / 1024) {
        x /= 2;
        halvings++;
    }
    double term = 1;
    double sum = 1;
    for (int k = 1; k < 12; k++) {
        term *= -x / k;
        sum += term;
    }
    for (; halvings > 0; halvings--)
        sum *= sum;
    return sum;
}

struct KeepChances {
    uint32_t chance[KEEP_STEPS + 1];
};

constexpr KeepChances keep_chances()
{
    KeepChances table{};
    for (int j = 0; j <= KEEP_STEPS; j++)
        table.chance[j] = uint32_t(exp_of_minus(double(j) / KEEP_STEPS_PER_UNIT) * 16777216.0);
    return table;
}

constexpr KeepChances KEEP = keep_chances();

} // namespace

int64_t anneal_temperature(int stage)
{
    int64_t temperature = ANNEAL_HOT;
    // Adding 1 << 15 rounds to nearest: stage 1 gives 75312 from 76800.
    for (int k = 0; k < stage; k++)
        temperature = (temperature * STAGE_COOLING + (1 << 15)) >> 16;
    return temperature;
}

uint32_t anneal_keep_chance(int64_t loss, int64_t temperature)
{
    // A loss of 300 at temperature 76800 gives j = 64, so exp(-1); a negative loss would index
    // before the table.
    const int64_t j = loss * ANNEAL_UNIT * KEEP_STEPS_PER_UNIT / temperature;
    return j <= KEEP_STEPS ? KEEP.chance[j] : 0;
}
