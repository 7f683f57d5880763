#include "front/ConsoleMonitor.h"

#include <algorithm>
#include <string>

#include "platform/StopSignals.h"
#include "text/Console.h"
#include "text/Formatted.h"

namespace {

// Erases the status line: the cursor back to the start of its row, the
// row cleared.
const char CLEAR_STATUS[] = "\r\x1b[K";

std::string update_line(const GenerationReport& r)
{
    return formatted("[%2d%%] loop = %6d update score = %d\n", r.percent, r.generation, r.best_score);
}

std::string minutes_seconds(double seconds)
{
    const long whole = long(seconds + 0.5);
    return formatted("%ld:%02ld", whole / 60, whole % 60);
}

} // namespace

ConsoleMonitor::ConsoleMonitor(bool terminal, double time_limit)
    : m_terminal(terminal), m_time_limit(time_limit), m_start(Clock::now()), m_shown(m_start)
{
}

// The percentage, overwritten in place, each time it changes; a line for
// every rise of the trial's best score.  On a terminal each update of the
// screen (a line and the status line drawn anew under it) is one text,
// written at once.
void ConsoleMonitor::generation_ranked(const GenerationReport& report)
{
    if (m_terminal) {
        std::string text = report.improved ? cleared_status() + update_line(report) : std::string();
        text += status_line(report);
        show(text);
        return;
    }
    if (report.percent_changed) {
        console_printf("[%2d%%]\r", report.percent);
        console_flush();
    }
    if (report.improved) {
        console_printf("%s", update_line(report).c_str());
        console_flush();
    }
}

void ConsoleMonitor::polished_levels(int i, int j, int score)
{
    show(cleared_status() + formatted("[---] sort1 %3d-%3d     update score = %d\n", i, j, score));
}

void ConsoleMonitor::polished_bands(int a, int b, int count, int score)
{
    show(cleared_status() + formatted("[---] sort2 %3d-%3d/%3d update score = %d\n", a, b, count, score));
}

void ConsoleMonitor::finish()
{
    show(cleared_status());
    console_flush();
}

void ConsoleMonitor::show(const std::string& text)
{
    if (text.empty())
        return;
    console_printf("%s", text.c_str());
    console_flush();
}

// At most five times a second, and at every improvement: the remaining
// time is estimated from the generations so far.  Empty when it is not
// yet time.
std::string ConsoleMonitor::status_line(const GenerationReport& r)
{
    if (!status_due(r.improved))
        return std::string();
    const double elapsed = elapsed_seconds();
    const double done = double(r.trial) * r.generations + r.generation + 1;
    const double planned = double(r.trials) * r.generations;
    return status(formatted("[%2d%%] 試行 %d/%d  世代 %d/%d  最高 %d  経過 %s  残り %s", r.percent, r.trial + 1,
                            r.trials, r.generation + 1, r.generations, r.best_score,
                            minutes_seconds(elapsed).c_str(),
                            minutes_seconds(remaining(elapsed, done, planned)).c_str()));
}

void ConsoleMonitor::annealing(int64_t step, int64_t steps, int best_score)
{
    if (!m_terminal || !status_due(false))
        return;
    show(status(formatted("[---] 仕上げ (焼きなまし) %d%%  最高 %d  経過 %s",
                          int(step * 100 / std::max<int64_t>(1, steps)), best_score,
                          minutes_seconds(elapsed_seconds()).c_str())));
}

// Into a file or a pipe each percentage once; on a terminal the status
// line, with how many islands are done and their best score.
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
    show(status(formatted("[%2d%%] 島 %d/%d 完了  世代 %lld/%lld  最高 %s  経過 %s  残り %s", r.percent, r.finished,
                          r.islands, static_cast<long long>(r.generations), static_cast<long long>(r.planned),
                          best.c_str(), minutes_seconds(elapsed).c_str(),
                          minutes_seconds(remaining(elapsed, r.done, 1)).c_str())));
}

bool ConsoleMonitor::status_due(bool now_anyway)
{
    const Clock::time_point now = Clock::now();
    if (!now_anyway && now - m_shown < std::chrono::milliseconds(200))
        return false;
    m_shown = now;
    return true;
}

std::string ConsoleMonitor::status(const std::string& text)
{
    m_status_shown = true;
    return CLEAR_STATUS + text;
}

double ConsoleMonitor::elapsed_seconds() const
{
    return std::chrono::duration<double>(Clock::now() - m_start).count();
}

double ConsoleMonitor::remaining(double elapsed, double done, double planned) const
{
    double left = done > 0 ? elapsed / done * (planned - done) : 0;
    if (m_time_limit > 0)
        left = std::min(left, std::max(0.0, m_time_limit - elapsed));
    return left;
}

std::string ConsoleMonitor::cleared_status()
{
    if (!m_status_shown)
        return std::string();
    m_status_shown = false;
    return CLEAR_STATUS;
}

StopReason ConsoleMonitor::stop_request()
{
    return caught_signal() != 0 ? StopReason::interrupt : StopReason::none;
}
