// The stages around a run's search that every front end goes through, the
// console's and the web page's alike: the clock seed drawn before
// validation, then the report and the texts of the exports of the plan
// found, so that the same settings give the same bytes whichever front end
// ran them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "config/ExportKind.h"
#include "config/RunSettings.h"
#include "imex/GAimex.h"

// A search seeded from the clock gets its seed before it starts, as if it
// had been given, so that the seed can be told at once and the run
// repeated with opt_random_seed.  True when the seed was drawn.
bool draw_clock_seed(CGAparam& param);

// The report: the native log of the plan, as the console prints it after
// its line of dashes (Shift_JIS).
std::string report_text(const LogSource& source);

// The bytes of one export.  The page and the document are drawn from the
// same document, made once, when the first of them is asked for, into
// `document`.  evaluator: the one of the source's settings.
std::string export_text(const ExportKind& kind, const CGAevaluator& evaluator, const LogSource& source,
                        nlohmann::ordered_json& document);
