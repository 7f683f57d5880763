#include "platform/StopSignals.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace {

// The signal numbers of the C runtime, and the ones a closed terminal and
// a request to end have on other systems.
constexpr int SIGNAL_CTRL_C = 2;
constexpr int SIGNAL_CTRL_BREAK = 21;
constexpr int SIGNAL_CLOSED = 1;
constexpr int SIGNAL_ENDED = 15;

// Set by the control handler, which Windows runs in a thread of its own,
// and read by the search's checks.
std::atomic<int> g_signal{0};
std::atomic<unsigned long long> g_first_ms{0};
// Written before catching starts, read only by the handler.
std::string g_abort_message;
// The handler stays installed once it is; while the program does not
// catch, it passes every event on.  (Removing a handler while another one
// waits in it would wait for that one.)
std::atomic<bool> g_catching{false};

int signal_of(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
        return SIGNAL_CTRL_C;
    case CTRL_BREAK_EVENT:
        return SIGNAL_CTRL_BREAK;
    case CTRL_CLOSE_EVENT:
        return SIGNAL_CLOSED;
    default:
        return SIGNAL_ENDED;
    }
}

// A request soon after the first is the same request; a later one says
// so on standard error and goes on to the default handler.
BOOL later_request()
{
    if (GetTickCount64() - g_first_ms < STOP_REPEAT_MS)
        return TRUE;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), g_abort_message.data(), DWORD(g_abort_message.size()), &written,
              nullptr);
    return FALSE;
}

// Events while not catching go on to the default handler, which ends the
// program.  Windows ends the process once the handler of a closed console
// or an ended session returns (or after a few seconds), so that handler
// waits: the run prints its report and writes its exports in the time it
// is given, and its own end ends the wait.
BOOL WINAPI note_stop_event(DWORD event)
{
    if (!g_catching)
        return FALSE;
    int expected = 0;
    if (!g_signal.compare_exchange_strong(expected, signal_of(event)))
        return later_request();
    g_first_ms = GetTickCount64();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

void catch_stop_signals(const std::string& abort_message)
{
    g_abort_message = abort_message;
    static const bool installed = SetConsoleCtrlHandler(note_stop_event, TRUE) != 0;
    static_cast<void>(installed);
    g_signal = 0;
    g_catching = true;
}

void release_stop_signals()
{
    g_catching = false;
}

int caught_signal()
{
    return g_signal;
}

const char* signal_name(int signo)
{
    switch (signo) {
    case SIGNAL_CTRL_C:
        return "Ctrl-C";
    case SIGNAL_CTRL_BREAK:
        return "Ctrl-Break";
    case SIGNAL_CLOSED:
        return "コンソールを閉じる操作";
    case SIGNAL_ENDED:
        return "ログオフかシャットダウン";
    default:
        return "シグナル";
    }
}
