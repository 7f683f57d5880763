/*
 * Counts the set bits of the process's affinity mask: 0x0F gives 4. A zero or unreadable mask
 * falls back to the hardware count.
 */
#include "platform/Cpus.h"

#include <windows.h>

#include <bitset>
#include <thread>

int available_cpus()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return int(std::bitset<sizeof process * 8>(process).count());
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? int(hardware) : 1;
}
