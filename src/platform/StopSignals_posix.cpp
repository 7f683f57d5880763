#include "platform/StopSignals.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>

namespace {

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Set by the signal handler, read by the search's checks.  The handler may
// run on any thread of the search, so what it shares is lock-free atomic.
std::atomic<int> g_signal{0};
std::atomic<int64_t> g_first_ms{0};
// Written before the handler is installed, read only by it.
std::string g_abort_message;

int64_t monotonic_ms()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void handle_with(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signo : STOP_SIGNALS)
        sigaction(signo, &action, nullptr);
}

// Only async-signal-safe calls: the clock, write, sigaction and raise.
extern "C" void note_stop_signal(int signo)
{
    const int64_t now = monotonic_ms();
    int expected = 0;
    if (g_signal.compare_exchange_strong(expected, signo)) {
        g_first_ms = now;
        return;
    }
    if (now - g_first_ms < STOP_REPEAT_MS)
        return;
    if (write(STDERR_FILENO, g_abort_message.data(), g_abort_message.size()) < 0) {
        // Nothing more can be said.
    }
    handle_with(SIG_DFL);
    raise(signo);
}

} // namespace

void catch_stop_signals(const std::string& abort_message)
{
    g_signal = 0;
    g_abort_message = abort_message;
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
