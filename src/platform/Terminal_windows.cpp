/*
 * Asks the console API about a stream: GetConsoleMode fails for a file or a pipe.
 */
#include "platform/Terminal.h"

#include <io.h>
#include <windows.h>

bool is_terminal(int fd)
{
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

bool is_utf8_terminal(int fd)
{
    return is_terminal(fd) && GetConsoleOutputCP() == CP_UTF8;
}
