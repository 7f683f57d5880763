/*
 * Passes the bytes on unconverted, so their encoding is ignored.
 */
#include "platform/ConsoleWrite.h"

#include "platform/FdWrite.h"

bool write_console_text(int fd, const std::string& text, ConsoleBytes)
{
    return write_all(fd, text);
}
