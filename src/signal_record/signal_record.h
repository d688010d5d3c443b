// The signal record: what happened after each combined signal level the system filed. Read from a
// data directory through the record readers (every file opened for reading only, nothing written),
// then the forward returns per level and per group of levels, and a rule that is in the share from a
// buy level until a sell level, against holding the share and against the FTSE 100 (share 1).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tlx::platform {
class DataDir;
}

namespace tlx::signal_record {

inline constexpr int kLowestLevel = 12;   // "Imperartive Sell"
inline constexpr int kHoldLevel = 18;     // "Hold"
inline constexpr int kHighestLevel = 24;  // "Imperative Buy"
inline constexpr int kLevels = kHighestLevel - kLowestLevel + 1;

// One share's history as filed: price[p] in pence (index points for share 1), 0 where none is
// stored; level[p] the combined signal as stored (12..24 when one was filed). Index 0 is unused.
struct ShareHistory {
  int share = 0;
  int indexCode = 0;
  std::string name;  // UTF-8, trailing blanks removed
  std::vector<float> price;
  std::vector<int> level;
};

// What the report reads of a system.
struct SystemHistory {
  bool daily = false;
  int periods = 0;                 // the current period (PARAM.T slot 2)
  std::vector<std::string> dates;  // dates[p], the stored date text without trailing blanks
  ShareHistory index;              // share 1, the yardstick
  std::vector<ShareHistory> shares;  // the shares in use (not suppressed), in share order, share 1 too
  int suppressed = 0;              // shares in the catalogue left out because they are suppressed
};

// Reads PARAM.T, date.T, NAM.T, UNITS.T, DB.T and the signal files of `dir`. Shares 1..slot 1 whose
// record is in use (a name from "A" on) and not suppressed (index code 0) are taken; the FTSE 100 is
// always read as the index. Throws (a RunError or std::runtime_error) when PARAM.T is missing or bad.
SystemHistory LoadSystemHistory(const platform::DataDir& dir);

// The name of a level 12..24 as the system writes it, trailing blanks removed.
std::string LevelName(int level);

struct Options {
  int from = 1;                       // first decision period
  int to = 0;                         // last decision period; 0: the current period
  std::vector<int> horizons = {4, 13, 26, 52};
  bool includeIndex = false;          // share 1 among the shares
  int enter = 21;                     // "Probable Buy" or better takes the rule in
  int leave = 15;                     // "Probable Sell" or worse takes it out
  double costPercent = 0;             // taken off at each purchase and each sale
};

// The forward returns of one cell of the level table (one share or all, a level or a group, one
// horizon).
struct ReturnStats {
  int periods = 0;
  double mean = 0;
  double median = 0;
  double shareRose = 0;  // fraction of the periods whose return was above 0
  int excessPeriods = 0;  // periods with an FTSE 100 price at both ends
  double meanExcess = 0;
};

// Rows of a level table: the levels 12..24 at 0..12, then the groups.
enum Group { kBuyGroup = kLevels, kHoldGroup, kSellGroup, kRows };
std::string RowLabel(int row);      // the level's name, or "Buy levels" ...
std::string RowCsvName(int row);    // "12".."24", "buy", "hold", "sell"
int RowOfLevel(int level);

// Periods of a horizon that were left out, and why.
struct LeftOut {
  int noLevel = 0;    // no level 12..24 filed
  int noPrice = 0;    // no price at t or at t + h
  int beyondEnd = 0;  // t + h after the last period
};

struct LevelTable {
  // cells[h][row], h in the order of Options::horizons.
  std::vector<std::vector<ReturnStats>> cells;
  std::vector<LeftOut> leftOut;
};

// A trade of the rule: bought at the close of entryPeriod, sold at the close of exitPeriod (0 while
// still open at the end: its return is to the last price). Returns are after costs.
struct Trade {
  int share = 0;
  int entryPeriod = 0;
  float entryPrice = 0;
  int exitPeriod = 0;
  float exitPrice = 0;
  double ret = 0;
};

// The largest fall from a peak of a value curve: depth as a fraction (0.25 for a fall of 25 %).
struct Fall {
  double depth = 0;
  int peakPeriod = 0;
  int troughPeriod = 0;
};

// A value curve over periods first..last: value[p - first], starting at 1 before any cost.
struct Curve {
  int first = 0;
  int last = 0;
  std::vector<double> value;
  double At(int period) const { return value[static_cast<size_t>(period - first)]; }
  bool Empty() const { return value.empty(); }
};

struct Performance {
  double total = 0;   // final value - 1
  double annual = 0;  // per year, over the curve's span (from its dates; 52 or 260 periods a year without)
  bool annualKnown = false;
  Fall fall;
};

// The rule for one share (or over all shares, equal weight), beside holding the share (or each
// share) throughout and beside the FTSE 100 over the same periods.
struct RuleResult {
  int share = 0;  // 0 for all shares
  std::vector<Trade> trades;
  int winning = 0;          // trades whose return is above 0
  double timeInMarket = 0;  // fraction of the periods held at the close
  Curve rule, hold, index;
  Performance rulePerf, holdPerf, indexPerf;
  // The decision of each period: +1 entered at its close, -1 left at its close, 0 nothing; for the
  // periods of the curve (decisions[p - rule.first]).
  std::vector<int> decisions;
};

struct Report {
  Options options;
  int from = 0, to = 0;  // the decision periods used
  std::vector<int> tooFewPeriods;  // horizons longer than the periods after `from`
  std::vector<const ShareHistory*> shares;  // the shares of the report
  LevelTable all;
  std::vector<LevelTable> perShare;  // beside `shares`
  RuleResult allRule;
  std::vector<RuleResult> perShareRule;  // beside `shares`
};

// Forward returns and the rule for every share of the history. The history must outlive the report.
Report MakeReport(const SystemHistory& history, const Options& options);

// The parts, for tests and callers with a share of their own.
LevelTable ShareLevelTable(const SystemHistory& history, const ShareHistory& share, const Options& options, int from, int to);
RuleResult ShareRule(const SystemHistory& history, const ShareHistory& share, const Options& options, int from, int to);
// The largest fall of a curve, and its performance given the system's dates.
Fall LargestFall(const Curve& curve);
Performance PerformanceOf(const SystemHistory& history, const Curve& curve);

}  // namespace tlx::signal_record
