/*
 * Gives one fixed answer, without looking at the streams.
 */
#include "platform/ConsoleWindow.h"

bool console_window_closes_at_exit()
{
    return false;
}
