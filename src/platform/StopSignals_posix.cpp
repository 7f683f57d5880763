#include "platform/StopSignals.h"

#include <signal.h>

#include <csignal>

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

// The first signal puts the default handling back.
extern "C" void note_stop_signal(int signo)
{
    g_signal = signo;
    handle_with(SIG_DFL);
}

} // namespace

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

const char* signal_name(int signo)
{
    switch (signo) {
    case SIGINT:
        return "Ctrl-C";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "シグナル";
    }
}
