#include "front/ConsoleMonitor.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/StopSignals.h"
#include "text/Console.h"
#include "text/Formatted.h"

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
    if (!status_due(r.improved))
        return;
    const double elapsed = elapsed_seconds();
    const double done = double(r.trial) * r.generations + r.generation + 1;
    const double planned = double(r.trials) * r.generations;
    print_status(formatted("[%2d%%] 試行 %d/%d  世代 %d/%d  最高 %d  経過 %s  残り %s", r.percent, r.trial + 1, r.trials,
                        r.generation + 1, r.generations, r.best_score, minutes_seconds(elapsed).c_str(),
                        minutes_seconds(remaining(elapsed, done, planned)).c_str()));
}

void ConsoleMonitor::annealing(int64_t step, int64_t steps, int best_score)
{
    if (!m_terminal || !status_due(false))
        return;
    print_status(formatted("[---] 仕上げ (焼きなまし) %d%%  最高 %d  経過 %s", int(step * 100 / std::max<int64_t>(1, steps)),
                        best_score, minutes_seconds(elapsed_seconds()).c_str()));
}

// Into a file or a pipe each percentage once; on a terminal the status
// line, the islands' best score and how many are done included.
void ConsoleMonitor::islands_progressed(const IslandsReport& r)
{
    if (!m_terminal) {
        if (r.percent_changed) {
            console_printf("[%2d%%]\r", r.percent);
            console_flush();
        }
        return;
    }
    if (!status_due(false))
        return;
    const double elapsed = elapsed_seconds();
    const std::string best = r.any_score ? formatted("%d", r.best_score) : "-";
    print_status(formatted("[%2d%%] 島 %d/%d 完了  世代 %lld/%lld  最高 %s  経過 %s  残り %s", r.percent, r.finished,
                        r.islands, static_cast<long long>(r.generations), static_cast<long long>(r.planned),
                        best.c_str(), minutes_seconds(elapsed).c_str(),
                        minutes_seconds(remaining(elapsed, r.percent + 0.5, 100)).c_str()));
}

// Whether to show the status line now: at most five times a second,
// unless asked to anyway.
bool ConsoleMonitor::status_due(bool now_anyway)
{
    const Clock::time_point now = Clock::now();
    if (!now_anyway && now - m_shown < std::chrono::milliseconds(200))
        return false;
    m_shown = now;
    return true;
}

double ConsoleMonitor::elapsed_seconds() const
{
    return std::chrono::duration<double>(Clock::now() - m_start).count();
}

// The time left when `done` of `planned` took `elapsed` seconds, never
// beyond the time limit.
double ConsoleMonitor::remaining(double elapsed, double done, double planned) const
{
    double left = elapsed / done * (planned - done);
    if (m_time_limit > 0)
        left = std::min(left, std::max(0.0, m_time_limit - elapsed));
    return left;
}

void ConsoleMonitor::print_status(const std::string& text)
{
    console_printf("\r\x1b[K%s", text.c_str());
    console_flush();
    m_status_shown = true;
}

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
