/*
 * Accepts every name without looking at it.
 */
#include "platform/FileName.h"

NameCheck check_file_name(const char*)
{
    return NameCheck{};
}
