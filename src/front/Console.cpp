/*
 * Prints to standard output through stdio, so text may stay buffered until flushed.
 */
#include "front/Console.h"

#include <cstdarg>
#include <cstdio>

void console_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void console_flush()
{
    std::fflush(stdout);
}
