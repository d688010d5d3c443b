// The process environment as the routines see it: read through the machine, never with getenv.
#pragma once

#include <optional>
#include <string>

namespace tlx::platform {

class Environment {
 public:
  // The value of variable `name`; nothing when it is not set or is empty.
  std::optional<std::string> Get(const std::string& name) const;
};

}  // namespace tlx::platform
