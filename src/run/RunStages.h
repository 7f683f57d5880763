// The stages of one run that every front end goes through, the console's
// and the web page's alike: the settings checked once all are read, the
// search (or the imported plan taken as it is), the report and the texts of
// the exports, so that the same settings give the same plan and the same
// bytes whichever front end ran them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "config/RunSettings.h"
#include "engine/GAcore.h"
#include "imex/GAimex.h"
#include "run/ValidSettings.h"

// A search seeded from the clock gets its seed before it starts, as if it
// had been given, so that the seed can be told at once and the run
// repeated with opt_random_seed.  True when the seed was drawn.
bool draw_clock_seed(CGAparam& param);

// Searches with the evaluator of the validated settings and the monitor, or
// with opt_evaluate_only takes the imported plan as it is; the plan found
// goes into result.
SearchSummary find_plan(CGAcore& core, const ValidSettings& settings, const CGAevaluator& evaluator,
                        SearchMonitor& monitor, CGAunit& result);

// The report: the native log of the plan, as the console prints it after
// its line of dashes (Shift_JIS).
std::string report_text(const LogSource& source);

// The bytes of one export (ExportKind).  The page and the document are
// drawn from the same document, made once, when the first of them is
// asked for, into `document`.  evaluator: the one of the source's settings.
std::string export_text(int kind, const CGAevaluator& evaluator, const LogSource& source,
                        nlohmann::ordered_json& document);
