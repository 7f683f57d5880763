// init_from_import: the start state taken from the end of the imported
// plan, so that a character already played along a log is planned on from
// where it stands.  The log's levels are simulated from the style's level
// 1 under the run's settings (style, random rate); the start state takes
// the level, the unspent points, the skill line and the returns to a
// lower-numbered line it reaches, and the stats' whole points (an
// expected secondary gain of half a point is no point the character has).
// The init_ keys given after init_from_import override what it takes;
// init_level given so cuts the log earlier.
#pragma once

#include <optional>

#include "config/RunSettings.h"
#include "settings/Validation.h"
#include "unit/PlanHistory.h"

// Writes the start state into `param` (the run's settings as read) and
// gives the history; refused without an imported plan, with a level
// beyond the log's or levels the log does not plan.  No history when the
// log cannot be simulated under these settings (a character or style out
// of range), which their own validation then refuses.
Validation<std::optional<PlanHistory>> continue_imported_plan(const RunSettings& settings, CGAparam& param);
