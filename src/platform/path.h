// The type a path has above the platform. Routines name files and folders as platform::Path and
// leave every call on them (opening, listing, making, removing, resolving) to the platform.
#pragma once

#include <filesystem>

namespace tlx::platform {

using Path = std::filesystem::path;

}  // namespace tlx::platform
