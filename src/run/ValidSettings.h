// Everything a run needs once its settings are read and have passed every
// check: the validated settings record, the plan to start from, and whether
// to search at all.  Only validate_settings makes one.
#pragma once

#include <optional>

#include "config/RunSettings.h"
#include "settings/ValidParam.h"
#include "unit/PlanHistory.h"
#include "unit/UnplannedLevels.h"

class ValidSettings {
public:
    ValidParam param;
    CGAunit input;           // the plan an import put in, else an empty build
    bool imported;           // a build log was read into input
    bool evaluate_only;      // opt_evaluate_only: the imported plan is the result
    // init_from_import: the log's levels up to the start state.
    std::optional<PlanHistory> history;
    // The planned levels the imported plan leaves out: those before its
    // first band and between its bands, and, when it is reported as it
    // is, those after its last (a search plans those on, as it always has).
    UnplannedLevels unplanned;

private:
    ValidSettings(const ValidParam& param, const RunSettings& settings, std::optional<PlanHistory> history);
    friend Validation<ValidSettings> validate_settings(const RunSettings& settings);
};

// Refuses an import that gave no plan, takes the start state from the
// imported plan (init_from_import), validates the settings record, then
// the settings the front ends read beside it (the output encoding,
// opt_evaluate_only without an import, a file key refused from a page).
Validation<ValidSettings> validate_settings(const RunSettings& settings);
