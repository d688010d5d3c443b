// The processors this process may run on.
#pragma once

namespace tlx::platform {

// The number of CPUs the process's affinity mask allows (taskset, cgroup cpusets), at least 1; the
// machine's count where the mask cannot be read.
int UsableCpus();

// The usable CPUs that the machine's other work leaves free: UsableCpus less the processes running
// or waiting to run over the last minute (the load average, rounded down), at least 1. On a busy
// machine a thread more than this mostly waits for a turn, and whoever waits for it waits too.
int FreeCpus();

}  // namespace tlx::platform
