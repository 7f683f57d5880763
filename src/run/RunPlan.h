// One run from validated settings to its plan: the search (or, with
// opt_evaluate_only, the imported plan as it is), then the plan evaluated
// for the report.  Every front end runs its searches through run_plan, so
// the same settings give the same plan whichever front end ran them, and
// each run starts afresh, however many a process makes.
#pragma once

#include <memory>

#include "engine/GAmonitor.h"
#include "engine/SearchSummary.h"
#include "imex/GAimex.h"
#include "run/ValidSettings.h"
#include "unit/GAevaluator.h"

// What a run gives: the plan with its trace and ranges, the search that
// found it, and the evaluator of the run's settings, whose score terms and
// distributions the plan's texts read.  It reads the ValidSettings it was
// made from, which must outlive it.
struct RunOutcome {
    std::unique_ptr<const CGAevaluator> evaluator;
    std::unique_ptr<EvaluatedPlan> plan;
    SearchSummary search;
    const PlanHistory* history = nullptr;  // the settings' own
    UnplannedLevels unplanned;

    // What the report and the exports are written from.
    LogSource source() const { return LogSource{evaluator->param(), *plan, search, history, unplanned}; }
};

// Searches with the front end's monitor (progress, and its requests to
// stop) inside the stop criteria of the settings (run/StopCriteria.cpp).
RunOutcome run_plan(const ValidSettings& settings, SearchMonitor& monitor);
