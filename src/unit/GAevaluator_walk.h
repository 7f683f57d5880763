// The genome-only score terms, taken from the genome alone: the switches of
// skill line and of stat between consecutive levels, and the entries into
// skill lines earlier than the character's thresholds allow.  Both come
// from one pass over the genome, packed (packed_element, by planned level):
// the numbers of switches and a mask of the levels where the line switches.
#pragma once

#include <cstdint>

#include "unit/GAunit.h"

namespace varnel_unit {

constexpr int MASK_BITS = 64;
constexpr int MASK_WORDS = LEVEL_NUM / MASK_BITS;

// Bit L - first of the planned level L (first = m_genom_first), in words of
// 64 levels: the level's skill line differs from the one of the level
// before, the start's line (m_start_xien) before the first planned level;
// and the numbers of switches of line and of stat after the first planned
// level, with the first level's switch of line when m_first_switch_counts.
struct SwitchMasks {
    uint64_t xien[MASK_WORDS];
    int xien_changes;
    int stat_changes;

    SwitchMasks(const ValidParam& param, const uint8_t* packed);
    // The same of a genome of words, indexed by level.
    SwitchMasks(const ValidParam& param, const uint32_t* genom);
};

// The switch penalties: every switch of line and of stat the masks count.
int switch_penalties(const ValidParam& param, const SwitchMasks& masks);

// Entries into a skill line no later than its threshold for the number of
// returns to a lower-numbered line so far; the walk starts from the start's
// line and returns (m_start_xien, m_start_returns) and ends at the tenth
// return.
int count_early_entries(const ValidParam& param, const uint8_t* packed, const SwitchMasks& masks);

} // namespace varnel_unit
