// The schedule of the anneal of the deep polish: how hot it is at each of
// its stages, and how likely a loss is kept at a temperature.  Integer
// arithmetic and a table the compiler makes, so that the same seed gives
// the same plan on every system.
#pragma once

#include <cstdint>

// Temperatures are in 1/ANNEAL_UNIT score points.
constexpr int64_t ANNEAL_UNIT = 256;
// The anneal's steps are taken in this many stages of equal length; the
// first is at 300 points (three stat points of weight 1), and each
// stage's temperature is the one before times 150^(-1/256), so that the
// last is at 2 points.
constexpr int ANNEAL_STAGES = 256;

// The temperature of stage 0 .. ANNEAL_STAGES - 1.
int64_t anneal_temperature(int stage);

// The chance, in units of 2^-24, that a loss of `loss` points (> 0) is kept
// at `temperature`: exp(-loss / temperature), the ratio taken in 64ths;
// none for a loss of 16 temperatures or more.
uint32_t anneal_keep_chance(int64_t loss, int64_t temperature);
