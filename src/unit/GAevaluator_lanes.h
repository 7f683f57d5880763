// The level loop over a group of plans at once, one plan per vector lane:
// the offspring of a generation resume from checkpoints of their parents'
// traces, and a group of them walks the levels together, each plan from
// its own checkpoint on.  The arithmetic is the scalar loop's, in integers
// (the one division is of numbers small enough to be exact in single
// precision), so every state is the one the rules give, on every
// instruction set.  One loop, GAevaluator_lanes_loop.h, is compiled once
// per vector instruction set, each in a source of its own built with that
// set's flags; the evaluator calls the one the processor runs.  Those
// sources share no code with the rest of the program: only the plain data
// below crosses.
#pragma once

#include <cstdint>

#include "unit/GAevaluator_state.h"

namespace varnel_unit {

constexpr int LANE_XIENS = 32;  // skill-line slots of a packed element (26 used)
constexpr int LANE_STATS = 16;  // stat slots (7 used; sixteen fill a 512-bit register)
constexpr int LANE_LEVELS = 256;
// The plans of a group on each set, one per 32-bit lane of a vector.
constexpr int SSE2_LANES = 4;
constexpr int AVX2_LANES = 8;
constexpr int AVX512_LANES = 16;

// What a level does, by the packed element's skill line (bits 0-4) and
// stat (bits 5-7) and by level, as the scalar loop's tables hold it.
struct LaneTables {
    int32_t main[LANE_XIENS];  // the stat the line gains a whole point of
    int32_t sub[LANE_XIENS];   // the stat it gains the random rate of
    int32_t auto_hp[LANE_XIENS];
    int32_t auto_mp[LANE_XIENS];
    int32_t raise_hp[LANE_STATS];
    int32_t raise_mp[LANE_STATS];
    int32_t extra[LANE_STATS];  // the stat's extra cost per raise
    int32_t point[LANE_LEVELS];
    int32_t rate;
};

// One plan of a group: its genome packed by planned level, the rows of its
// search trace (rows[checkpoint] holds the state it resumes from, and the
// rows after it are written: the state after every CHECKPOINT_LEVELS-th
// planned level and, in the last row, the final state).
struct LanePlan {
    const uint8_t* packed;
    LevelState* rows;
    int checkpoint;
};

// Simulates `count` plans (1 .. the set's lanes) from their checkpoints to
// level `last`; `first` is the first planned level, `rows` the rows of a
// search trace.
using LaneLoop = void (*)(const LaneTables& tables, const LanePlan* plans, int count, int first, int last,
                          int rows);

void simulate_lanes_sse2(const LaneTables& tables, const LanePlan* plans, int count, int first, int last, int rows);
void simulate_lanes_avx2(const LaneTables& tables, const LanePlan* plans, int count, int first, int last, int rows);
void simulate_lanes_avx512(const LaneTables& tables, const LanePlan* plans, int count, int first, int last,
                           int rows);

} // namespace varnel_unit
