// The genome-only score terms as a walk over the levels, one step per
// level, so that the evaluation can take the steps inside its level loop
// (they do not depend on the simulated state) and a walk can resume at any
// level from the counts of the levels before it.
#pragma once

#include <cstdint>

#include "build/GAunit.h"
#include "build/GAunit_arith.h"

namespace varnel_build {

struct SwitchWalk {
    // Penalised switches between consecutive levels.
    int xien_changes = 0;
    int stat_changes = 0;
    // Early-entry check: the line taken last, the returns to a lower line
    // so far and the entries earlier than the thresholds allow.  After the
    // tenth return the check is closed and nothing more is examined.
    int previous = 0;
    int returns = 0;
    int early = 0;
    int open = 1;

    explicit SwitchWalk(const CGAparam& param) : previous(param.m_style_xien) {}

    // One level; `before` is the element of the level before it, or
    // `element` itself at the first planned level (no switch there).
    void step(const CGAparam& param, int level, uint32_t element, uint32_t before)
    {
        const uint32_t differ = element ^ before;
        xien_changes += (differ & ELEMENT_XIEN_MASK) != 0;
        stat_changes += (differ & ELEMENT_STAT_MASK) != 0;
        const int xien = element_xien_of(element);
        const int changed = open & (xien != previous);
        returns += changed & (xien < previous);
        open &= returns != SKILL_COLUMNS;
        const int examined = changed & open;
        const int threshold = param.m_skill_level[xien][open ? returns : 0];
        early += examined & (threshold >= level);
        previous = xien;
    }

    void walk(const CGAparam& param, const uint32_t* genom, int from, int to)
    {
        for (int level = from; level <= to; level++)
            step(param, level, genom[level], genom[level == param.m_genom_first ? level : level - 1]);
    }
};

constexpr int EARLY_ENTRY_PENALTY = 10000;

inline int subtract_switch_penalties(int score, const SwitchWalk& walk, const CGAparam& param)
{
    score = wrap_sub(score, wrap_mul(walk.xien_changes, param.m_penalty_xien));
    return wrap_sub(score, wrap_mul(walk.stat_changes, param.m_penalty_stat));
}

inline int subtract_early_entries(int score, const SwitchWalk& walk)
{
    return wrap_sub(score, wrap_mul(walk.early, EARLY_ENTRY_PENALTY));
}

} // namespace varnel_build
