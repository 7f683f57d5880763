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
    const bool edge = r.generation == 0 || r.generation + 1 == r.generations;
    if (!due(r.improved || edge))
        return;
    char data[256];
    std::snprintf(data, sizeof data,
                  "{\"trial\":%d,\"trials\":%d,\"generation\":%d,\"generations\":%d,\"percent\":%d,"
                  "\"improved\":%s,\"best_score\":%d,\"elapsed_ms\":%lld}",
                  r.trial, r.trials, r.generation, r.generations, r.percent, r.improved ? "true" : "false",
                  r.best_score, elapsed_ms());
    m_events.add("progress", data);
}

// Whether to send progress now: the first time, when asked to anyway, and
// else at most once per interval.
bool PageMonitor::due(bool anyway)
{
    const Clock::time_point now = Clock::now();
    if (!anyway && m_any_sent && now - m_sent < PROGRESS_INTERVAL)
        return false;
    m_sent = now;
    m_any_sent = true;
    return true;
}

// The islands of ga_islands: how many are done, their generations and
// the best score so far (null before any), at the first and the last
// report and in between once per interval.
void PageMonitor::islands_progressed(const IslandsReport& r)
{
    if (!due(r.finished == r.islands))
        return;
    char best[16] = "null";
    if (r.any_score)
        std::snprintf(best, sizeof best, "%d", r.best_score);
    char data[256];
    std::snprintf(data, sizeof data,
                  "{\"islands\":%d,\"trials\":%d,\"finished\":%d,\"done\":%.4f,\"generations\":%lld,"
                  "\"planned\":%lld,\"best_score\":%s,\"elapsed_ms\":%lld}",
                  r.islands, r.trials, r.finished, r.done, static_cast<long long>(r.generations),
                  static_cast<long long>(r.planned), best, elapsed_ms());
    m_events.add("islands", data);
}

// The anneal of the deep polish, as the polish: its best score, once per
// interval and at its end.
void PageMonitor::annealing(int64_t step, int64_t steps, int best_score)
{
    if (due(step == steps))
        polished(best_score);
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
