/*
 * Passes name and mode to fopen, bytes unchanged.
 */
#include "platform/FileOpen.h"

std::FILE* open_file(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}
