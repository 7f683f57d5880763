// What a build log, the report and the plan document are all written from:
// the settings, the plan with its per-level trace and ranges, and the
// search that found it.
#pragma once

#include <cstdint>

#include "unit/GAevaluator.h"

// What a report says of the search that found its plan.
struct SearchSummary {
    int elapsed_ms = 0;            // spent in the generation loops
    int64_t generations_run = 0;   // generations evaluated, over all trials
    int trials_run = 0;            // trials whose generation loop started
    int stop_reason = 0;           // STOP_NONE when the search ran to its end
    bool searched = true;          // false when the plan was only evaluated (opt_evaluate_only)
    uint32_t seed = 0;             // the random stream's seed, when searched
};

// Everything a writer prints: the settings, the plan with its per-level
// trace and ranges, and the search.  A writer reads nothing else, so the
// same plan gives the same log whatever was evaluated before.
struct LogSource {
    const CGAparam& param;
    const EvaluatedPlan& plan;
    const SearchSummary& search;
};
