#include "web/PageMonitor.h"

#include <cstdio>
#include <string>

PageMonitor::PageMonitor(SearchEvents& events) : m_events(events) {}

long long PageMonitor::elapsed_ms() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}

// Every improvement, the first and last generation of each trial, and
// in between at most one generation per interval: a search ranks
// thousands of generations a second, a page needs a few.
void PageMonitor::generation_ranked(const GenerationReport& r)
{
    const Clock::time_point now = Clock::now();
    const bool edge = r.generation == 0 || r.generation + 1 == r.generations;
    if (!r.improved && !edge && m_any_sent && now - m_sent < PROGRESS_INTERVAL)
        return;
    m_sent = now;
    m_any_sent = true;
    char data[256];
    std::snprintf(data, sizeof data,
                  "{\"trial\":%d,\"trials\":%d,\"generation\":%d,\"generations\":%d,\"percent\":%d,"
                  "\"improved\":%s,\"best_score\":%d,\"elapsed_ms\":%lld}",
                  r.trial, r.trials, r.generation, r.generations, r.percent, r.improved ? "true" : "false",
                  r.best_score, elapsed_ms());
    m_events.add("progress", data);
}

void PageMonitor::polished(int score)
{
    char data[96];
    std::snprintf(data, sizeof data, "{\"best_score\":%d,\"elapsed_ms\":%lld}", score, elapsed_ms());
    m_events.add("polish", data);
}

void PageMonitor::polished_levels(int, int, int score)
{
    polished(score);
}

void PageMonitor::polished_bands(int, int, int, int score)
{
    polished(score);
}

StopReason PageMonitor::stop_request()
{
    return stop_requested() ? StopReason::interrupt : StopReason::none;
}
