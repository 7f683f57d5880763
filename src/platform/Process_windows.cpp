/*
 * Answers with GetCurrentProcessId, whose DWORD already has 32 bits.
 */
#include "platform/Process.h"

#include <windows.h>

uint32_t process_id()
{
    return static_cast<uint32_t>(GetCurrentProcessId());
}
