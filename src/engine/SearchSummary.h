// What a search tells of itself once it is over: what a report says of the
// search that found its plan, and where a stop was first seen.
#pragma once

#include <cstdint>

#include "engine/StopReason.h"

struct SearchSummary {
    int elapsed_ms = 0;            // spent in the generation loops
    int64_t generations_run = 0;   // generations evaluated, over all trials
    int trials_run = 0;            // trials whose generation loop started
    StopReason stop_reason = StopReason::none;
    bool searched = true;          // false when the plan was only evaluated (opt_evaluate_only)
    uint32_t seed = 0;             // the random stream's seed, when searched
    // Where the stop was first seen: the trial (0-based) and the
    // generations it had completed.
    int stop_trial = 0;
    int stop_generation = 0;
};
