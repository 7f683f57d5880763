// What a build log, the report and the plan document are all written from:
// the settings, the plan with its per-level trace and ranges, and the
// search that found it.
#pragma once

#include "engine/SearchSummary.h"
#include "settings/ValidParam.h"
#include "unit/GAevaluator.h"
#include "unit/PlanHistory.h"
#include "unit/UnplannedLevels.h"

// Everything a writer prints.  A writer reads nothing else, so the same
// plan gives the same log whatever was evaluated before.
struct LogSource {
    const ValidParam& param;
    const EvaluatedPlan& plan;
    const SearchSummary& search;
    // A continued log's levels before the plan (init_from_import), which
    // the document and the report page show; the logs do not.
    const PlanHistory* history = nullptr;
    // The planned levels the imported plan left out, which the document
    // and the report page note.
    UnplannedLevels unplanned{};
};
