// The search as the console shows it: progress lines on standard output,
// and Ctrl-C (platform/StopSignals.h) as the request to stop.  Into a file or a pipe the lines are
// exactly the program's long-standing ones; on a terminal a status line
// (trial, generation, best score, elapsed and remaining time) stands in
// for the bare percentage and is kept up to date.
#pragma once

#include <chrono>

#include "engine/GAmonitor.h"

class ConsoleMonitor : public SearchMonitor {
public:
    // terminal: standard output is a terminal; time_limit: seconds (0: none).
    ConsoleMonitor(bool terminal, double time_limit);

    void generation_ranked(const GenerationReport& report) override;
    void polished_levels(int i, int j, int score) override;
    void polished_bands(int a, int b, int count, int score) override;
    StopReason stop_request() override;
    // The search is over: a terminal's status line is cleared.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    bool m_terminal;
    double m_time_limit;
    Clock::time_point m_start;
    Clock::time_point m_shown;
    bool m_status_shown = false;

    void show_status(const GenerationReport& report);
    void clear_status();
};
