// Two plans compared: each evaluated exactly as a run with
// opt_evaluate_only evaluates its imported plan, under the settings it was
// read with, and the two put side by side in one comparison document
// (report/ComparisonDocument.h).  Every front end compares through
// compare_plans: the command line's --compare and the page's server alike.
#pragma once

#include <nlohmann/json.hpp>

#include "report/ComparisonDocument.h"
#include "run/ValidSettings.h"

// a, b: validated settings that each imported the plan to compare (the
// plan's log first, then the settings of the comparison); neither is
// searched, whatever its opt_evaluate_only says.
nlohmann::ordered_json compare_plans(const ValidSettings& a, const PlanOrigin& a_from, const ValidSettings& b,
                                     const PlanOrigin& b_from);
