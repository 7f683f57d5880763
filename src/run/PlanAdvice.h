// What a player should know of a plan beyond its report: targets that the
// random secondary gains may well leave unmet, and HP or MP that the score
// counts beyond the game's limits.
#pragma once

#include <string>
#include <vector>

#include "imex/GAimex.h"

// Below this chance of meeting a target, the player is told.
constexpr double TARGET_CHANCE_TOLD = 0.95;

// Lines for standard error (Shift_JIS, each ending in a line feed), none
// when there is nothing to tell.  evaluator: the one of source.param.
std::vector<std::string> plan_advice(const CGAevaluator& evaluator, const LogSource& source);
