// What a run tells the player beside its report, so that the outcome
// explains itself: before the search, whether the targets can be met at
// all (the points the levels give against the points the targets need,
// targets above what a stat can reach, weights that make a target
// pointless), what the start state is and counts, and the excluded skill
// lines and stats an imported plan uses; after it, for each target the
// plan misses, by how much and the likeliest reason.  Texts are Japanese,
// in the program's Shift_JIS; the console prints them on standard error,
// the document and the pages show them.
#pragma once

#include <string>
#include <vector>

#include "unit/GAevaluator.h"
#include "unit/PlanHistory.h"
#include "unit/UnplannedLevels.h"

struct PlanNote {
    std::string kind;  // "points", "reach", "weight", "start", "ranges", "excluded", "init_stats", "unplanned"
    std::string key;   // the setting it is about; empty when none
    bool warning;      // the settings as they are cannot give what they ask
    std::string text;
};

// A scored target the plan ends below.
struct MissedTarget {
    int stat;
    double shortfall;    // points below the target
    std::string reason;  // "excluded", "reach", "points", "trade_off"
    std::string text;
};

// The levels where a plan uses an excluded skill line or stat.
struct ExcludedUse {
    bool stat;   // a stat (ignored_stat), else a skill line (ignored_xien)
    int index;
    std::string levels;  // "Lv 10-20, Lv 30"
};

// plan: the plan the search starts from (an import's), or null; history:
// a continued log's, or null; unplanned: the planned levels the imported
// plan leaves out.
std::vector<PlanNote> notes_before_search(const ValidParam& p, const CGAunit* plan, const PlanHistory* history,
                                          const UnplannedLevels& unplanned);

std::vector<MissedTarget> missed_targets(const ValidParam& p, const EvaluatedPlan& plan);

std::vector<ExcludedUse> excluded_uses(const ValidParam& p, const CGAunit& plan);
