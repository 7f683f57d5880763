// The monitor a search reports to: the front end's own (progress, Ctrl-C
// or the page's Stop) inside the stop criteria of the settings, each a
// monitor around the ones made before it.
#pragma once

#include <memory>
#include <vector>

#include "engine/GAmonitor.h"
#include "settings/ValidParam.h"

class StopCriteria {
public:
    // Both outlive the criteria.
    StopCriteria(SearchMonitor& front, const ValidParam& settings);

    // The outermost monitor, the one to give the search.
    SearchMonitor& monitor() { return m_criteria.empty() ? m_front : *m_criteria.back(); }

private:
    SearchMonitor& m_front;
    std::vector<std::unique_ptr<SearchMonitor>> m_criteria;

    template <class Criterion>
    void add(const ValidParam& settings)
    {
        m_criteria.push_back(std::make_unique<Criterion>(monitor(), settings));
    }
};
