// The memory the system gives the program.
#pragma once

// Gives the memory the program has freed back to the system, where the
// allocator would keep it for later (a finished search's population, in
// a server that goes on running).
void release_free_memory();
