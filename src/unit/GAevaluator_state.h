// The state of a simulation after a level, as traces keep it.  Plain data
// alone, so that the level loops built for each vector instruction set
// (GAevaluator_lanes.h) share it without sharing any code.
#pragma once

// Stat lanes of a state: the stats and one lane that stays 0, so that the
// stats are two 16-byte halves and change as whole rows.
constexpr int STAT_LANES = 8;

// The simulated state after a level.
struct alignas(16) LevelState {
    int stat[STAT_LANES];  // stat-index order, in hundredths, not capped; lane STAT_NUM is always 0
    int hp;                // twice the expected HP gained so far
    int mp;
    int point;             // points left after the level's raises
    int raises;            // raises of the level's stat bought at this level (traced by eval(unit, trace) only)
};
