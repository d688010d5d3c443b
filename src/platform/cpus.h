// The processors this process may run on.
#pragma once

namespace tlx::platform {

// The number of CPUs the process's affinity mask allows (taskset, cgroup cpusets), at least 1; the
// machine's count where the mask cannot be read.
int UsableCpus();

}  // namespace tlx::platform
