#include "platform/cpus.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tlx::platform {

int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

int FreeCpus() {
  const int usable = UsableCpus();
  double load = 0.0;
  if (::getloadavg(&load, 1) != 1 || !(load >= 0.0)) return usable;
  const double free = static_cast<double>(usable) - load;
  return free < 1.0 ? 1 : static_cast<int>(free);
}

}  // namespace tlx::platform
