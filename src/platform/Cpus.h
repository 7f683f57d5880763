// How many processors this process may run on.
#pragma once

// The processors of the process's affinity mask (what taskset, cpusets and
// containers leave it), at least 1.
int available_cpus();
