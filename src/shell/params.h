// The persisted system parameters (PARAM.T, 60 lines of number text).
#pragma once

#include <array>
#include <filesystem>

namespace tlx::shell {

struct Tlx;

// Reads PARAM.T into SysParam slots 1..60 and sets PeriodUnit. A missing file, or one with fewer
// than 60 lines, is a run-time failure naming the file and the directory.
void LoadParams(Tlx& t);
// Writes SysParam slots 1..60 to PARAM.T (through a temporary file and a rename).
void SaveParams(Tlx& t);

struct NewSystemOptions {
  bool daily = false;
};
// Writes the PARAM.T of a new, empty system into `dir` (created when missing). Refuses to replace
// an existing PARAM.T. Returns false (and leaves everything alone) when one is there.
bool CreateNewSystem(const std::filesystem::path& dir, const NewSystemOptions& options);

// The starting values of a new system's parameters, slots 0..60, in the form of Tlx::SysParam.
std::array<float, 61> NewSystemParams(const NewSystemOptions& options);

}  // namespace tlx::shell
