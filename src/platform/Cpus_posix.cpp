/*
 * Counts the affinity mask, falling back to the hardware count if the mask cannot be read.
 */
#include "platform/Cpus.h"

#include <sched.h>

#include <thread>

int available_cpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    // This may be 0 when the count is unknown.
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? int(hardware) : 1;
}
