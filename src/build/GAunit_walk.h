// The genome-only score terms, taken from the genome alone in passes of
// their own: the switches of skill line and of stat between consecutive
// levels, and the entries into skill lines earlier than the character's
// thresholds allow.
#pragma once

#include <cstdint>

#include "build/GAunit.h"

namespace varnel_build {

constexpr int EARLY_ENTRY_PENALTY = 10000;

struct SwitchCounts {
    int xien_changes = 0;
    int stat_changes = 0;
};

// Switches between consecutive planned levels; the first planned level is
// compared with nothing.
SwitchCounts count_switches(const CGAparam& param, const uint32_t* genom);

// Entries into a skill line no later than its threshold for the number of
// returns to a lower-numbered line so far; the walk starts from the style's
// own line and ends at the tenth return.
int count_early_entries(const CGAparam& param, const uint32_t* genom);

} // namespace varnel_build
