/*
 * Tests the standard streams, then counts the processes attached to the console.
 */
#include "platform/ConsoleWindow.h"

#include <windows.h>

#include <initializer_list>

namespace {

bool is_console(DWORD handle)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handle), &mode) != 0;
}

} // namespace

bool console_window_closes_at_exit()
{
    for (DWORD handle : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        if (!is_console(handle))
            return false;
    }
    // Two slots suffice: only a count of exactly 1 matters.
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}
