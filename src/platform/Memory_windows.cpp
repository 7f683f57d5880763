#include "platform/Memory.h"

#include <malloc.h>
#include <windows.h>

namespace {

bool memory_status(MEMORYSTATUSEX& status)
{
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) != 0;
}

} // namespace

uint64_t physical_memory_bytes()
{
    MEMORYSTATUSEX status;
    return memory_status(status) ? status.ullTotalPhys : 0;
}

// The user address space still free: terabytes in a 64-bit process.
uint64_t address_space_left()
{
    MEMORYSTATUSEX status;
    return memory_status(status) ? status.ullAvailVirtual : UINT64_MAX;
}

// What the program's header reserves for every thread's stack.
uint64_t thread_stack_bytes()
{
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return nt->OptionalHeader.SizeOfStackReserve;
}

void release_free_memory()
{
    _heapmin();
}
