// The persisted system parameters (PARAM.T, 60 lines of number text).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace tlx::shell {

struct Tlx;

// Reads PARAM.T into SysParam slots 1..60 and sets PeriodUnit. A missing file, one with fewer than 60
// lines or one that cannot be read is a run-time failure naming the file and the directory; so is a
// number of shares (slot 1) or current period (slot 2) that is not a whole number in 0..128 or 0..520
// (RunError 9, naming the slot and the value; nothing is changed). A graph screen mode (slot 18) other
// than 2, 8 or 9 reads as 2.
void LoadParams(Tlx& t);
// The checks and reading of LoadParams on the text of a PARAM.T (`where` names its directory in the
// messages): slots 0..60.
std::array<float, 61> ParamsFromText(std::string_view content, const std::string& where);
// Writes SysParam slots 1..60 to PARAM.T (through a temporary file and a rename).
void SaveParams(Tlx& t);

struct NewSystemOptions {
  bool daily = false;
};
// Writes the PARAM.T of a new, empty system into `dir` (created when missing). Refuses to replace
// an existing PARAM.T. Returns false (and leaves everything alone) when one is there.
bool CreateNewSystem(const platform::Path& dir, const NewSystemOptions& options);

// The starting values of a new system's parameters, slots 0..60, in the form of Tlx::SysParam.
std::array<float, 61> NewSystemParams(const NewSystemOptions& options);

}  // namespace tlx::shell
