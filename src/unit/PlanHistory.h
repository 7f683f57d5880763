// The levels a character has already played when its plan is continued
// from a log (init_from_import): the log's plan up to the start state,
// simulated from the style's level 1 as the log planned it.  The plan
// itself starts after it; the report page and the document show it as the
// road so far.
#pragma once

#include <string>

#include "unit/GAevaluator.h"

struct PlanHistory {
    std::string source;  // the log as messages name it: "import_varnel lucian.log"
    int last_level = 1;  // the start state's level; the plan starts at the next one
    EvalTrace trace;     // the state after each of levels 1..last_level, and their choices from level 2 on
    // The stats of the start state as the simulation reached them, in
    // hundredths: the start state takes their whole points.
    int reached[STAT_NUM] = {};
};
