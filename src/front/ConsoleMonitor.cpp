#include "front/ConsoleMonitor.h"

#include <signal.h>

#include <csignal>

#include "text/Console.h"

namespace {

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the signal handler, read by the search's checks.
volatile std::sig_atomic_t g_signal = 0;

void handle_with(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signo : STOP_SIGNALS)
        sigaction(signo, &action, nullptr);
}

extern "C" void note_stop_signal(int signo)
{
    g_signal = signo;
    handle_with(SIG_DFL);
}

} // namespace

// The percentage, overwritten in place, each time it changes; a line for
// every rise of the trial's best score.
void ConsoleMonitor::generation_ranked(const GenerationReport& report)
{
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
    console_printf("[---] sort1 %3d-%3d     update score = %d\n", i, j, score);
    console_flush();
}

void ConsoleMonitor::polished_bands(int a, int b, int count, int score)
{
    console_printf("[---] sort2 %3d-%3d/%3d update score = %d\n", a, b, count, score);
    console_flush();
}

int ConsoleMonitor::stop_request()
{
    return g_signal != 0 ? STOP_INTERRUPT : STOP_NONE;
}

void catch_stop_signals()
{
    g_signal = 0;
    handle_with(note_stop_signal);
}

void release_stop_signals()
{
    handle_with(SIG_DFL);
}

int caught_signal()
{
    return g_signal;
}
