#include "front/ConsoleMonitor.h"

#include <signal.h>

#include <csignal>

#include "text/Console.h"

namespace {

// Set by the interrupt handler, read by the search's checks.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void note_interrupt(int)
{
    g_interrupted = 1;
}

} // namespace

void ConsoleMonitor::progress(int percent)
{
    console_printf("[%2d%%]\r", percent);
    console_flush();
}

void ConsoleMonitor::improved(int percent, int generation, int score)
{
    console_printf("[%2d%%] loop = %6d update score = %d\n", percent, generation, score);
    console_flush();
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
    return g_interrupted ? STOP_INTERRUPT : STOP_NONE;
}

void catch_interrupt()
{
    g_interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = note_interrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void release_interrupt()
{
    std::signal(SIGINT, SIG_DFL);
}
