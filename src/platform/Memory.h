// The memory the system gives the program.
#pragma once

#include <cstdint>

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t physical_memory_bytes();

// The bytes the program may still map under its address-space limit
// (ulimit -v: what is mapped now counted against it); UINT64_MAX when no
// limit is set.
uint64_t address_space_left();

// The address space each thread the program starts reserves for its
// stack.
uint64_t thread_stack_bytes();

// Gives the memory the program has freed back to the system, where the
// allocator would keep it for later (a finished search's population, in
// a server that goes on running).
void release_free_memory();
