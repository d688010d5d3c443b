// The whole content of a file, for tests that compare data files byte by byte.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tlx::testing {

inline std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tlx::testing
