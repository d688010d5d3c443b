// tlx_csv split: a share's history put on the footing of a split (or a consolidation). Prices of the
// periods dated before the split day are divided by NEW/OLD (at the share's unit, halves to even; the
// unit moves finer where that keeps more, coarser where a consolidation needs it); the holding in
// NAM.T and in every sub-portfolio is multiplied by it (whole shares, halves to even), costs stay; and
// the share's signal history is recomputed as the signal generation (F4 All Indices from period 1)
// computes it. All of it is one change of the files, with its undo copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::csv {

struct SplitOptions {
  int share = 0;
  std::string date;      // the first day at the new count: YYYY-MM-DD or dd/mm/yyyy
  int64_t newCount = 0;  // NEW shares for every OLD ones (2:1: two for one)
  int64_t oldCount = 0;
  bool dryRun = false;
};

struct SplitResult {
  std::vector<std::string> problems;  // nothing changed when any
  std::vector<std::string> changes;
  bool written = false;
};

// "NEW:OLD", both whole numbers 1..1000 and not equal; false otherwise.
bool ParseRatio(const std::string& text, int64_t& newCount, int64_t& oldCount);

SplitResult SplitShare(shell::Tlx& t, const SplitOptions& options);

}  // namespace tlx::csv
