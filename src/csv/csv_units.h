// tlx_csv units: each share's units (prices in steps of 0.1p, 1p or 10p; holdings and costs in steps
// of 1, 10, 100 or 1000), and a share moved to the finest units that hold every value of its records
// where it is kept coarser (nothing is rounded: a finer unit only multiplies what is stored).
#pragma once

#include <string>
#include <vector>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::csv {

struct UnitsResult {
  std::vector<std::string> problems;  // nothing changed when any
  std::vector<std::string> lines;     // the units, and what moved (or would move)
  bool written = false;
};

// Share `share` (0: every share of the system): its units listed and, unless `dryRun`, moved to the
// finest units that hold its values, all shares as one change (with its undo copy).
UnitsResult ShowAndMoveUnits(shell::Tlx& t, int share, bool dryRun);

}  // namespace tlx::csv
