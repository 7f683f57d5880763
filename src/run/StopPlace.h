// Where a stop found a search, as the line that says it was stopped tells
// it: the trial and the generations it had completed, or with ga_islands
// where each island was, or the last trial that meets their plans.
#pragma once

#include <string>

#include "engine/SearchSummary.h"
#include "settings/ValidParam.h"

// Shift_JIS, without the brackets around it.
std::string stop_place(const SearchSummary& search, const ValidParam& param);
