/*
 * Answers with getpid, whose positive value survives the cast unchanged.
 */
#include "platform/Process.h"

#include <unistd.h>

uint32_t process_id()
{
    return static_cast<uint32_t>(getpid());
}
