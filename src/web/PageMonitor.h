// The search as a page follows it: progress and improvements become frames
// of the search's event stream, and the page's Stop button is this
// search's own stop request (never the process's signal flag, which ends
// the server).  Called only on the thread that runs the search; the stop
// request may be set from any thread.
#pragma once

#include <atomic>
#include <chrono>

#include "engine/GAmonitor.h"
#include "web/SearchEvents.h"

class PageMonitor : public SearchMonitor {
public:
    // Progress without an improvement is sent at most this often.
    static constexpr std::chrono::milliseconds PROGRESS_INTERVAL{100};

    explicit PageMonitor(SearchEvents& events);

    void generation_ranked(const GenerationReport& report) override;
    void polished_levels(int i, int j, int score) override;
    void polished_bands(int a, int b, int count, int score) override;
    StopReason stop_request() override;

    void request_stop() { m_stop.store(true, std::memory_order_relaxed); }
    bool stop_requested() const { return m_stop.load(std::memory_order_relaxed); }
    // Milliseconds since the monitor was made.
    long long elapsed_ms() const;

private:
    using Clock = std::chrono::steady_clock;
    SearchEvents& m_events;
    std::atomic<bool> m_stop{false};
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_sent{};
    bool m_any_sent = false;

    void polished(int score);
};
