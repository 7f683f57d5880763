// Everything a run needs once its settings are read and have passed every
// check: the validated settings record, the plan to start from, and whether
// to search at all.  Only validate_settings makes one.
#pragma once

#include "config/RunSettings.h"
#include "settings/ValidParam.h"

class ValidSettings {
public:
    ValidParam param;
    CGAunit input;           // the plan an import put in, else an empty build
    bool imported;           // a build log was read into input
    bool evaluate_only;      // opt_evaluate_only: the imported plan is the result

private:
    ValidSettings(const ValidParam& param, const RunSettings& settings);
    friend Validation<ValidSettings> validate_settings(const RunSettings& settings);
};

// Validates the settings record, then the settings the front ends read
// beside it (the output encoding, opt_evaluate_only without an import, a
// file key refused from a page).
Validation<ValidSettings> validate_settings(const RunSettings& settings);
