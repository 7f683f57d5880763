// Two plans compared: each evaluated exactly as a run with
// opt_evaluate_only evaluates its imported plan, under the settings it was
// read with, and the two put side by side in one comparison document
// (report/ComparisonDocument.h).  Every front end compares through
// continue_compared_plans and compare_plans: the command line's --compare
// and the page's server alike.
#pragma once

#include <nlohmann/json.hpp>

#include "config/RunSettings.h"
#include "report/ComparisonDocument.h"
#include "run/ValidSettings.h"

// One plan of a comparison as read (its log, then the settings), before
// its settings are validated.
struct ComparedReading {
    RunSettings* run;
    PlanOrigin* origin;
    // The log this plan's road so far comes from, when the comparison gives
    // one (--history), read as a plan only; null: none.
    const ImportedPlan* history = nullptr;
    PlanOrigin history_origin;
};

// A plan whose log leaves out the levels before its first band (a log
// continued from an earlier one) is evaluated from the state at the level
// before that band, as init_from_import takes it, of: the history's log,
// when one is given (unless the other plan plans those levels as it does:
// then that plan, by its name); else the other plan, when its log plans
// every level before; else nothing, and the settings give the start state.
// Settings with a start state of their own (init_use, without
// init_from_import) keep it.  init_from_import in the settings continues
// the same way; a plan that plans from level 2 continues nothing.  Sets the
// plan's settings and its origin's `continues`.
void continue_compared_plans(ComparedReading plans[2]);

// a, b: validated settings that each imported the plan to compare (the
// plan's log first, then the settings of the comparison); neither is
// searched, whatever its opt_evaluate_only says.
nlohmann::ordered_json compare_plans(const ValidSettings& a, const PlanOrigin& a_from, const ValidSettings& b,
                                     const PlanOrigin& b_from);
