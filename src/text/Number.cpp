/*
 * Parses with strtoll, which saturates at the long long limits, then clamps to int.
 */
#include "text/Number.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int clamped_atoi(const char* text, const char** end)
{
    char* stop = nullptr;
    // strtoll sets errno on overflow; the caller's value is restored.
    const int saved_errno = errno;
    const long long value = std::strtoll(text, &stop, 10);
    errno = saved_errno;
    if (end != nullptr)
        *end = stop;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
