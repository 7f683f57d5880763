/*
 * Opens NUL on the standard descriptors that have no usable handle, sets all three to binary mode
 * and then turns on control sequences for a console on descriptor 1. The console's former mode
 * waits in two globals for the exit handler.
 */
#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

bool is_open(int fd)
{
    const intptr_t handle = _get_osfhandle(fd);
    // The C runtime returns -2 for a standard stream that is tied to no handle.
    return handle != intptr_t(INVALID_HANDLE_VALUE) && handle != -2 && handle != 0;
}

void occupy(int fd)
{
    const int null = _wopen(L"NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (null >= 0 && null != fd) {
        _dup2(null, fd);
        _close(null);
    }
}

HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_console_mode = 0;

void restore_console_mode()
{
    SetConsoleMode(g_console, g_console_mode);
}

// The status line moves the cursor with control sequences, which a
// console obeys only when asked to; its mode is put back at the end.
void obey_control_sequences()
{
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(1));
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode) || (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return;
    if (SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        // The handler is registered only after a change made here, so a mode left alone is not
        // written back.
        g_console = console;
        g_console_mode = mode;
        std::atexit(restore_console_mode);
    }
}

} // namespace

StandardStreams prepare_standard_streams()
{
    StandardStreams streams;
    for (int fd : {0, 1, 2}) {
        if (!is_open(fd)) {
            streams.output_closed = streams.output_closed || fd == 1;
            occupy(fd);
        }
        // Text mode would write each \n as \r\n.
        _setmode(fd, _O_BINARY);
    }
    obey_control_sequences();
    return streams;
}
