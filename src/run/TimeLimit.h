// ga_time_limit as a stop criterion: once the search has run the limit's
// seconds (from its start, in whole milliseconds of a steady clock, the
// limit rounded up to one), it is asked to stop at its next check, as by
// Ctrl-C.  The limit is looked at before any other request, at every check
// until a stop is seen.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/SearchClock.h"
#include "run/StopCriterion.h"
#include "settings/ValidParam.h"

class TimeLimit : public StopCriterion {
public:
    TimeLimit(SearchMonitor& next, const ValidParam& settings) : StopCriterion(next), m_limit(settings.m_ga_time_limit)
    {
    }

    // Limits beyond a few centuries are as good as none.
    void search_started() override
    {
        if (m_limit > 0)
            m_deadline_ms = search_clock_ms() + static_cast<int64_t>(std::fmin(std::ceil(m_limit * 1000), 1e16));
        StopCriterion::search_started();
    }

    StopReason stop_request() override
    {
        if (m_deadline_ms != 0 && search_clock_ms() >= m_deadline_ms)
            return StopReason::time_limit;
        return StopCriterion::stop_request();
    }

private:
    const double m_limit;     // seconds; 0 = none
    int64_t m_deadline_ms = 0;  // 0 = none
};
