#include "platform/environment.h"

#include <cstdlib>

namespace tlx::platform {

std::optional<std::string> Environment::Get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace tlx::platform
