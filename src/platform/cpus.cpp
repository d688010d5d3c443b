#include "platform/cpus.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace tlx::platform {

int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

}  // namespace tlx::platform
