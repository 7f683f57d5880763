// The search as the console shows it: progress lines on standard output,
// and Ctrl-C (platform/StopSignals.h) as the request to stop.  Into a file or a pipe the lines are
// exactly the program's long-standing ones; on a terminal a status line
// (trial, generation, best score, elapsed and remaining time) stands in
// for the bare percentage and is kept up to date.  The islands of
// ga_islands show their percentages alone (which are the same whatever the
// threads), the anneal of the deep polish nothing but the status line.
#pragma once

#include <chrono>
#include <string>

#include "engine/GAmonitor.h"

class ConsoleMonitor : public SearchMonitor {
public:
    // terminal: standard output is a terminal; time_limit: seconds (0: none).
    ConsoleMonitor(bool terminal, double time_limit);

    void generation_ranked(const GenerationReport& report) override;
    void polished_levels(int i, int j, int score) override;
    void polished_bands(int a, int b, int count, int score) override;
    void annealing(int64_t step, int64_t steps, int best_score) override;
    void islands_progressed(const IslandsReport& report) override;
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

    // Writes a text to standard output at once (nothing when it is empty).
    void show(const std::string& text);
    // The status line drawn anew, or nothing when it is not yet time.
    std::string status_line(const GenerationReport& report);
    // Whether to draw the status line now: at most five times a second,
    // unless asked to anyway.
    bool status_due(bool now_anyway);
    // `text` as the status line.
    std::string status(const std::string& text);
    double elapsed_seconds() const;
    // The time left when `done` of `planned` took `elapsed` seconds, never
    // beyond the time limit.
    double remaining(double elapsed, double done, double planned) const;
    // What erases the status line, when one is shown.
    std::string cleared_status();
};
