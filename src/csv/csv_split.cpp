#include "csv/csv_split.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "csv/csv_change.h"
#include "csv/csv_export.h"
#include "core/csv_values.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "services/unit_moves.h"
#include "database/units.h"
#include "platform/cp437.h"
#include "platform/data_dir.h"
#include "database/portfolio_files.h"
#include "core/tlx.h"
#include "signals/signal_generation.h"

namespace tlx::csv {

namespace {

constexpr int kHoldingOffset = 28;  // of a NAM.T record; 0 in a TPORT.T record
constexpr int64_t kMostCount = 1000;

bool Fits16(int64_t v) { return v >= -32768 && v <= 32767; }

std::string Shares(int64_t n) { return std::to_string(n) + (n == 1 || n == -1 ? " share" : " shares"); }

}  // namespace

bool ParseRatio(const std::string& text, int64_t& newCount, int64_t& oldCount) {
  long long a = 0, b = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%lld:%lld%c", &a, &b, &extra) != 2) return false;
  if (a < 1 || b < 1 || a > kMostCount || b > kMostCount || a == b) return false;
  newCount = a;
  oldCount = b;
  return true;
}

namespace {

// The share's prices in tenths of a penny, those of periods 1 .. before (the periods before the
// split day) scaled exactly (as fractions OLD/NEW) when they are taken to steps of a unit.
struct SplitPrices {
  int before = 0;
  int unit = 0;  // the share's price unit now
  int to = -1;   // afterwards: the finest unit that holds every price so (that keeps the most of each)
  std::vector<int64_t> tenths;  // [period - 1]

  int64_t StepsAt(int p, int u, const SplitOptions& o) const {
    const int64_t v = tenths[static_cast<size_t>(p - 1)];
    const int64_t factor = database::PriceStepFactor(u);
    return p <= before ? database::DivideHalfEven(v * o.oldCount, o.newCount * factor) : database::DivideHalfEven(v, factor);
  }
};

// The holdings of the share before and after: the single portfolio's in NAM.T, or each
// sub-portfolio's with NAM.T their sum.
struct SplitHoldings {
  int count = 0;             // sub-portfolios
  database::ShareUnits units;  // the share's units now
  int64_t holdingStep = 1;   // shares a stored step holds now
  std::vector<int64_t> held;  // shares; element 0 NAM.T's, then sub-portfolio 1..count
  int holdingUnit = -1;       // afterwards: the finest count unit that holds every new holding
  std::vector<int64_t> newHeld;  // in steps of holdingUnit
  int64_t newStep = 1;
};

// The arguments checked against the system: the share's record and the split day, or nullopt with
// the problems reported.
std::optional<std::pair<database::ShareRecord, Day>> CheckArguments(shell::Tlx& t, const SplitOptions& o, SplitResult& r) {
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const int s = o.share;
  if (s == 1) r.problems.push_back("--share: share 1 is the FTSE 100 index, which does not split");
  if (s < 1 || s > shares) r.problems.push_back("--share: the system has shares 1 to " + std::to_string(shares));
  const auto day = DayOfQuoteDate(o.date);
  if (!day) r.problems.push_back("--date: not a date of the calendar (YYYY-MM-DD or dd/mm/yyyy): \"" + o.date + "\"");
  if (o.newCount < 1 || o.oldCount < 1 || o.newCount == o.oldCount) r.problems.push_back("--ratio: NEW:OLD, such as 2:1");
  if (!r.problems.empty()) return std::nullopt;
  const database::ShareRecord record = database::ReadShareRecordAt(t.Dir(), s);
  if (static_cast<uint8_t>(record.name[0]) < 'A') {
    r.problems.push_back("--share: share " + std::to_string(s) + " is not in use");
    return std::nullopt;
  }
  return std::make_pair(record, *day);
}

// The periods dated before the split day and the prices afterwards; nullopt with the problem reported.
std::optional<SplitPrices> PlanPrices(shell::Tlx& t, const SplitOptions& o, Day day, int periods, SplitResult& r) {
  const int s = o.share;
  SplitPrices prices;
  database::PeriodCalendar calendar(t.Dir());
  for (int p = 1; p <= periods; ++p) {
    const std::string stored = calendar.Read(p);
    auto d = DayOfPeriodDate(stored);
    if (!d) {
      r.problems.push_back("period " + std::to_string(p) + " of the system has no date to compare with the split's: \"" +
                           platform::Cp437ToUtf8(Trimmed(stored)) + "\"");
      return std::nullopt;
    }
    if (*d < day) prices.before = p;
  }
  if (prices.before == 0) {
    r.problems.push_back("--date: no period of the system is dated before " + IsoText(day) + ": nothing to adjust");
    return std::nullopt;
  }
  prices.unit = database::UnitTable::Load(t.Dir()).Of(s).price;
  prices.tenths.resize(static_cast<size_t>(periods));
  {
    database::PriceFile file(t.Dir());
    for (int p = 1; p <= periods; ++p) prices.tenths[static_cast<size_t>(p - 1)] = static_cast<int64_t>(file.ReadTenths(s, p));
  }
  for (int u = 0; u <= database::kCoarsestPriceUnit && prices.to < 0; ++u) {
    bool all = true;
    for (int p = 1; p <= periods && all; ++p) all = Fits16(prices.StepsAt(p, u, o));
    if (all) prices.to = u;
  }
  if (prices.to < 0) {
    r.problems.push_back("--ratio: prices " + std::to_string(o.newCount) + ":" + std::to_string(o.oldCount) +
                         " would not fit even steps of 10p");
    return std::nullopt;
  }
  return prices;
}

// The holdings now and after the split; nullopt with the problem reported.
std::optional<SplitHoldings> PlanHoldings(shell::Tlx& t, const SplitOptions& o, SplitResult& r) {
  const int s = o.share;
  SplitHoldings h;
  h.units = database::UnitTable::Load(t.Dir()).Of(s);
  h.holdingStep = static_cast<int64_t>(database::CountStep(h.units.holding));
  h.count = portfolio::SubPortfolioCount(t);
  {
    platform::RecordFile nam(t.Dir().Resolve(database::kShareCatalogue), database::kShareRecordLength,
                             platform::RecordFile::ReadOnly{});
    uint8_t rec[database::kShareRecordLength];
    nam.Read(s, rec);
    h.held.push_back(int64_t{platform::GetInt16(rec + kHoldingOffset)} * h.holdingStep);
  }
  if (h.count > 0) {
    platform::RecordFile file(t.Dir().Resolve(portfolio::kPortfolioHoldingFile), portfolio::kHoldingRecordLength,
                              platform::RecordFile::ReadOnly{});
    for (int p = 1; p <= h.count; ++p) {
      uint8_t rec[portfolio::kHoldingRecordLength];
      file.Read(portfolio::HoldingRecordNo(p, s), rec);
      h.held.push_back(int64_t{platform::GetInt16(rec)} * h.holdingStep);
    }
  }
  // The new holdings in steps of a unit: each multiplied and rounded; with sub-portfolios NAM.T's is
  // their sum, so the master total stays the total.
  auto heldSteps = [&](int hu) {
    const int64_t step = static_cast<int64_t>(database::CountStep(hu));
    std::vector<int64_t> steps(h.held.size());
    for (size_t i = 0; i < h.held.size(); ++i) steps[i] = database::DivideHalfEven(h.held[i] * o.newCount, o.oldCount * step);
    if (h.count > 0) {
      steps[0] = 0;
      for (size_t i = 1; i < steps.size(); ++i) steps[0] += steps[i];
    }
    return steps;
  };
  for (int hu = 0; hu <= database::kCoarsestCountUnit && h.holdingUnit < 0; ++hu) {
    const auto steps = heldSteps(hu);
    if (std::all_of(steps.begin(), steps.end(), Fits16)) h.holdingUnit = hu;
  }
  if (h.holdingUnit < 0) {
    r.problems.push_back("the holdings multiplied by " + std::to_string(o.newCount) + ":" + std::to_string(o.oldCount) +
                         " would not fit even steps of 1000 shares");
    return std::nullopt;
  }
  h.newHeld = heldSteps(h.holdingUnit);
  h.newStep = static_cast<int64_t>(database::CountStep(h.holdingUnit));
  return h;
}

// What the split changes, into r.changes.
void ReportSplit(const SplitOptions& o, const database::ShareRecord& record, Day day, const SplitPrices& prices,
                 const SplitHoldings& h, SplitResult& r) {
  const std::string would = o.dryRun ? "would be " : "";
  const std::string who = "share " + std::to_string(o.share) + " (" + ShareHeading(record.indexCode, record.name) + ")";
  const std::string ratio = std::to_string(o.newCount) + ":" + std::to_string(o.oldCount);
  const std::string by = o.oldCount == 1 ? "divided by " + std::to_string(o.newCount)
                                          : "multiplied by " + std::to_string(o.oldCount) + "/" + std::to_string(o.newCount);
  r.changes.push_back(who + ": a " + ratio + " split on " + IsoText(day) + ": the prices of periods 1 to " +
                      std::to_string(prices.before) + " " + would + by);
  if (prices.to != prices.unit) {
    r.changes.push_back(who + ": prices " + would + "kept in steps of " + database::PriceUnitName(prices.to) + " (were " +
                        database::PriceUnitName(prices.unit) + ")");
  }
  for (size_t i = 0; i < h.held.size(); ++i) {
    const int64_t now = h.newHeld[i] * h.newStep;
    if (now == h.held[i] && h.held[i] == 0) continue;
    const std::string where =
        i == 0 ? (h.count > 0 ? "the master portfolio" : "the portfolio") : "sub-portfolio " + std::to_string(i);
    std::string line = who + ": " + where + " holds " + Shares(now) + " " + (o.dryRun ? "(would be; " : "(") + "held " +
                       std::to_string(h.held[i]) + "), at the same cost";
    if (now * o.oldCount != h.held[i] * o.newCount) line += " (rounded to whole steps of " + Shares(h.newStep) + ")";
    r.changes.push_back(line);
  }
  if (h.holdingUnit != h.units.holding) {
    r.changes.push_back(who + ": holdings " + would + "kept in steps of " + Shares(h.newStep) + " (were " +
                        Shares(h.holdingStep) + ")");
  }
  if (record.indexCode != 0) r.changes.push_back(who + ": signal history " + would + "recomputed (as F4 All Indices from period 1)");
}

// Each holding record (NAM.T's, then the sub-portfolios') with its new holding, or cleared.
void StoreHoldings(shell::Tlx& t, int s, const SplitHoldings& h, bool clear) {
  auto store = [&](platform::RecordFile& file, int64_t record, int offset, int64_t steps) {
    std::vector<uint8_t> rec(file.RecordLength());
    file.Read(record, rec);
    if (platform::GetInt16(rec.data() + offset) == steps) return;
    platform::PutInt16(rec.data() + offset, static_cast<int16_t>(steps));
    file.Write(record, rec);
  };
  {
    platform::RecordFile nam(t.Dir().Resolve(database::kShareCatalogue), database::kShareRecordLength);
    store(nam, s, kHoldingOffset, clear ? 0 : h.newHeld[0]);
  }
  if (h.count > 0) {
    platform::RecordFile file(t.Dir().Resolve(portfolio::kPortfolioHoldingFile), portfolio::kHoldingRecordLength);
    for (int p = 1; p <= h.count; ++p) store(file, portfolio::HoldingRecordNo(p, s), 0, clear ? 0 : h.newHeld[static_cast<size_t>(p)]);
  }
}

// The change, made on copies of the files and then committed as one. The prices before the day go in
// with the unit's move, so that no price the move multiplies is one the split divides; with a new
// holding unit the old holdings are cleared first, so that the move multiplies none that the split
// changes.
void WriteSplit(shell::Tlx& t, const SplitOptions& o, const database::ShareRecord& record, int periods,
                const SplitPrices& prices, const SplitHoldings& h) {
  const int s = o.share;
  StagedChange change(t);
  database::TenthsByPeriod replacing;
  for (int p = 1; p <= prices.before; ++p) replacing[p] = prices.StepsAt(p, prices.to, o) * database::PriceStepFactor(prices.to);
  database::MoveSharePrices(t, s, prices.to, replacing);
  {
    platform::RecordFile db(t.Dir().Resolve(database::kPriceFile), 2);
    for (int p = 1; p <= periods; ++p) {
      const auto steps = static_cast<int16_t>(prices.StepsAt(p, prices.to, o));
      if (db.ReadInt16(database::BlockRecordNo(s, p)) != steps) db.WriteInt16(database::BlockRecordNo(s, p), steps);
    }
  }
  if (h.holdingUnit != h.units.holding) {
    StoreHoldings(t, s, h, true);
    database::MoveShareCounts(t, s, h.holdingUnit, h.units.cost);
  }
  StoreHoldings(t, s, h, false);
  if (record.indexCode != 0) signals::RecomputeShareSignals(t, s);
  change.Commit("split");
}

}  // namespace

SplitResult SplitShare(shell::Tlx& t, const SplitOptions& o) {
  SplitResult r;
  const int periods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const auto checked = CheckArguments(t, o, r);
  if (!checked) return r;
  const auto& [record, day] = *checked;
  const std::optional<SplitPrices> prices = PlanPrices(t, o, day, periods, r);
  if (!prices) return r;
  const std::optional<SplitHoldings> holdings = PlanHoldings(t, o, r);
  if (!holdings) return r;
  ReportSplit(o, record, day, *prices, *holdings, r);
  if (o.dryRun) {
    r.changes.push_back("dry run: nothing was changed");
    return r;
  }
  WriteSplit(t, o, record, periods, *prices, *holdings);
  r.written = true;
  return r;
}

}  // namespace tlx::csv
