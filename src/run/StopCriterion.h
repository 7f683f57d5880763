// A reason to stop a search beside the front end's own (Ctrl-C, the
// page's Stop): a monitor around the next one that passes everything on
// to it and adds its own request to stop.  A criterion is one of these,
// made in StopCriteria.
#pragma once

#include "engine/GAmonitor.h"

class StopCriterion : public SearchMonitor {
public:
    explicit StopCriterion(SearchMonitor& next) : m_next(next) {}

    void search_started() override { m_next.search_started(); }
    void generation_ranked(const GenerationReport& report) override { m_next.generation_ranked(report); }
    void polished_levels(int i, int j, int score) override { m_next.polished_levels(i, j, score); }
    void polished_bands(int a, int b, int count, int score) override { m_next.polished_bands(a, b, count, score); }
    StopReason stop_request() override { return m_next.stop_request(); }

private:
    SearchMonitor& m_next;
};
