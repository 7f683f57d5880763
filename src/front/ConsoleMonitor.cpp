/*
 * Turns a search's reports into console output in one of two ways, fixed at construction. On a
 * terminal a status line is redrawn in place and has to be cleared before any lasting line is
 * printed; elsewhere plain lines are written without escape sequences. Stop requests come from the
 * caught signal alone, and the time limit held here only bounds the remaining time shown.
 */
#include "front/ConsoleMonitor.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/StopSignals.h"
#include "text/Console.h"

// m_shown starts at m_start, so the first status waits 200 ms unless a report improves the score.
ConsoleMonitor::ConsoleMonitor(bool terminal, double time_limit)
    : m_terminal(terminal), m_time_limit(time_limit), m_start(Clock::now()), m_shown(m_start)
{
}

// The percentage, overwritten in place, each time it changes; a line for
// every rise of the trial's best score.
void ConsoleMonitor::generation_ranked(const GenerationReport& report)
{
    if (m_terminal) {
        if (report.improved) {
            clear_status();
            console_printf("[%2d%%] loop = %6d update score = %d\n", report.percent, report.generation,
                           report.best_score);
        }
        // An improved report is always drawn, which restores the status cleared above and flushes
        // both lines.
        show_status(report);
        return;
    }
    if (report.percent_changed) {
        console_printf("[%2d%%]\r", report.percent);
        console_flush();
    }
    if (report.improved) {
        console_printf("[%2d%%] loop = %6d update score = %d\n", report.percent, report.generation,
                       report.best_score);
        console_flush();
    }
}

void ConsoleMonitor::polished_levels(int i, int j, int score)
{
    clear_status();
    console_printf("[---] sort1 %3d-%3d     update score = %d\n", i, j, score);
    console_flush();
}

void ConsoleMonitor::polished_bands(int a, int b, int count, int score)
{
    clear_status();
    console_printf("[---] sort2 %3d-%3d/%3d update score = %d\n", a, b, count, score);
    console_flush();
}

void ConsoleMonitor::finish()
{
    clear_status();
    console_flush();
}

namespace {

std::string minutes_seconds(double seconds)
{
    // Rounds to the nearest second and does not fold minutes into hours: 59.6 gives "1:00", 3700
    // gives "61:40".
    const long whole = long(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

// At most five times a second, and at every improvement: the remaining
// time is estimated from the generations so far, and is never beyond the
// time limit.
void ConsoleMonitor::show_status(const GenerationReport& r)
{
    const Clock::time_point now = Clock::now();
    if (!r.improved && now - m_shown < std::chrono::milliseconds(200))
        return;
    m_shown = now;
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    // Trial and generation count from 0, and the 1 added keeps the divisor above zero. In trial 1
    // of 2 with 100 generations each, generation 49 makes 150 of 200 done; after 30 seconds, 30 /
    // 150 * 50 leaves 10.
    const double done = double(r.trial) * r.generations + r.generation + 1;
    const double planned = double(r.trials) * r.generations;
    double remaining = elapsed / done * (planned - done);
    if (m_time_limit > 0)
        remaining = std::min(remaining, std::max(0.0, m_time_limit - elapsed));
    // Returns to the line's start and erases it, so a shorter status leaves no remains of a longer
    // one.
    console_printf("\r\x1b[K[%2d%%] 試行 %d/%d  世代 %d/%d  最高 %d  経過 %s  残り %s", r.percent, r.trial + 1,
                   r.trials, r.generation + 1, r.generations, r.best_score, minutes_seconds(elapsed).c_str(),
                   minutes_seconds(remaining).c_str());
    console_flush();
    m_status_shown = true;
}

// Does nothing unless a status stands, and leaves the flush to its callers.
void ConsoleMonitor::clear_status()
{
    if (!m_status_shown)
        return;
    console_printf("\r\x1b[K");
    m_status_shown = false;
}

StopReason ConsoleMonitor::stop_request()
{
    return caught_signal() != 0 ? StopReason::interrupt : StopReason::none;
}
