// The planned levels that no imported plan names.  An import writes only
// the levels of its bands and leaves the others as they were, with the
// empty choice (skill line 0 and stat 0, 無属性 STAB): a plan read from a
// continued log (its bands start after the first planned level) or from
// a log with gaps is, there, a plan nobody follows, which the run says.
#pragma once

#include <bitset>

#include "rules/TWparam.h"

struct UnplannedLevels {
    std::bitset<LEVEL_NUM> levels;
    // The plan is reported as it is (opt_evaluate_only, a comparison), so
    // the empty choice counts at those levels; else a search starts there.
    bool evaluated = false;
};
