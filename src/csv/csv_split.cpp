#include "csv/csv_split.h"

#include <algorithm>
#include <cstdio>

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

SplitResult SplitShare(shell::Tlx& t, const SplitOptions& o) {
  SplitResult r;
  const int shares = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const int periods = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  const int s = o.share;
  if (s == 1) r.problems.push_back("--share: share 1 is the FTSE 100 index, which does not split");
  if (s < 1 || s > shares) r.problems.push_back("--share: the system has shares 1 to " + std::to_string(shares));
  const auto day = DayOfQuoteDate(o.date);
  if (!day) r.problems.push_back("--date: not a date of the calendar (YYYY-MM-DD or dd/mm/yyyy): \"" + o.date + "\"");
  if (o.newCount < 1 || o.oldCount < 1 || o.newCount == o.oldCount) r.problems.push_back("--ratio: NEW:OLD, such as 2:1");
  if (!r.problems.empty()) return r;
  const database::ShareRecord record = database::ReadShareRecordAt(t.Dir(), s);
  if (static_cast<uint8_t>(record.name[0]) < 'A') {
    r.problems.push_back("--share: share " + std::to_string(s) + " is not in use");
    return r;
  }

  // The periods before the split day.
  database::PeriodCalendar calendar(t.Dir());
  int before = 0;
  for (int p = 1; p <= periods; ++p) {
    const std::string stored = calendar.Read(p);
    auto d = DayOfPeriodDate(stored);
    if (!d) {
      r.problems.push_back("period " + std::to_string(p) + " of the system has no date to compare with the split's: \"" +
                           platform::Cp437ToUtf8(Trimmed(stored)) + "\"");
      return r;
    }
    if (*d < *day) before = p;
  }
  if (before == 0) {
    r.problems.push_back("--date: no period of the system is dated before " + IsoText(*day) + ": nothing to adjust");
    return r;
  }

  // The prices in tenths of a penny, those before the day scaled exactly (as fractions OLD/NEW).
  const int unit = database::UnitTable::Load(t.Dir()).Of(s).price;
  std::vector<int64_t> tenths(static_cast<size_t>(periods));
  {
    database::PriceFile prices(t.Dir());
    for (int p = 1; p <= periods; ++p) tenths[static_cast<size_t>(p - 1)] = static_cast<int64_t>(prices.ReadTenths(s, p));
  }
  auto stepsAt = [&](int p, int u) {
    const int64_t v = tenths[static_cast<size_t>(p - 1)];
    const int64_t factor = database::PriceStepFactor(u);
    return p <= before ? database::DivideHalfEven(v * o.oldCount, o.newCount * factor) : database::DivideHalfEven(v, factor);
  };
  // The finest unit that holds every price so (that keeps the most of each).
  int to = -1;
  for (int u = 0; u <= database::kCoarsestPriceUnit && to < 0; ++u) {
    bool all = true;
    for (int p = 1; p <= periods && all; ++p) all = Fits16(stepsAt(p, u));
    if (all) to = u;
  }
  if (to < 0) {
    r.problems.push_back("--ratio: prices " + std::to_string(o.newCount) + ":" + std::to_string(o.oldCount) +
                         " would not fit even steps of 10p");
    return r;
  }

  // The holdings: the single portfolio's in NAM.T, or each sub-portfolio's with NAM.T their sum.
  const database::ShareUnits u = database::UnitTable::Load(t.Dir()).Of(s);
  const int64_t holdingStep = static_cast<int64_t>(database::CountStep(u.holding));
  const int count = portfolio::SubPortfolioCount(t);
  std::vector<int64_t> held;  // shares; element 0 NAM.T's, then sub-portfolio 1..count
  {
    platform::RecordFile nam(t.Dir().Resolve(database::kShareCatalogue), database::kShareRecordLength,
                             platform::RecordFile::ReadOnly{});
    uint8_t rec[database::kShareRecordLength];
    nam.Read(s, rec);
    held.push_back(int64_t{platform::GetInt16(rec + kHoldingOffset)} * holdingStep);
  }
  if (count > 0) {
    platform::RecordFile file(t.Dir().Resolve(portfolio::kPortfolioHoldingFile), portfolio::kHoldingRecordLength,
                              platform::RecordFile::ReadOnly{});
    for (int p = 1; p <= count; ++p) {
      uint8_t rec[portfolio::kHoldingRecordLength];
      file.Read(portfolio::HoldingRecordNo(p, s), rec);
      held.push_back(int64_t{platform::GetInt16(rec)} * holdingStep);
    }
  }
  // The new holdings in steps of a unit: each multiplied and rounded; with sub-portfolios NAM.T's is
  // their sum, so the master total stays the total.
  auto heldSteps = [&](int hu) {
    const int64_t step = static_cast<int64_t>(database::CountStep(hu));
    std::vector<int64_t> steps(held.size());
    for (size_t i = 0; i < held.size(); ++i) steps[i] = database::DivideHalfEven(held[i] * o.newCount, o.oldCount * step);
    if (count > 0) {
      steps[0] = 0;
      for (size_t i = 1; i < steps.size(); ++i) steps[0] += steps[i];
    }
    return steps;
  };
  int holdingUnit = -1;
  for (int hu = 0; hu <= database::kCoarsestCountUnit && holdingUnit < 0; ++hu) {
    const auto steps = heldSteps(hu);
    if (std::all_of(steps.begin(), steps.end(), Fits16)) holdingUnit = hu;
  }
  if (holdingUnit < 0) {
    r.problems.push_back("the holdings multiplied by " + std::to_string(o.newCount) + ":" + std::to_string(o.oldCount) +
                         " would not fit even steps of 1000 shares");
    return r;
  }
  const std::vector<int64_t> newHeld = heldSteps(holdingUnit);
  const int64_t newStep = static_cast<int64_t>(database::CountStep(holdingUnit));

  // What changes.
  const std::string would = o.dryRun ? "would be " : "";
  const std::string who = "share " + std::to_string(s) + " (" + ShareHeading(record.indexCode, record.name) + ")";
  const std::string ratio = std::to_string(o.newCount) + ":" + std::to_string(o.oldCount);
  const std::string by = o.oldCount == 1 ? "divided by " + std::to_string(o.newCount)
                                          : "multiplied by " + std::to_string(o.oldCount) + "/" + std::to_string(o.newCount);
  r.changes.push_back(who + ": a " + ratio + " split on " + IsoText(*day) + ": the prices of periods 1 to " +
                      std::to_string(before) + " " + would + by);
  if (to != unit) {
    r.changes.push_back(who + ": prices " + would + "kept in steps of " + database::PriceUnitName(to) + " (were " +
                        database::PriceUnitName(unit) + ")");
  }
  for (size_t i = 0; i < held.size(); ++i) {
    const int64_t now = newHeld[i] * newStep;
    if (now == held[i] && held[i] == 0) continue;
    const std::string where = i == 0 ? (count > 0 ? "the master portfolio" : "the portfolio") : "sub-portfolio " + std::to_string(i);
    std::string line = who + ": " + where + " holds " + Shares(now) + " " + (o.dryRun ? "(would be; " : "(") + "held " +
                       std::to_string(held[i]) + "), at the same cost";
    if (now * o.oldCount != held[i] * o.newCount) line += " (rounded to whole steps of " + Shares(newStep) + ")";
    r.changes.push_back(line);
  }
  if (holdingUnit != u.holding) {
    r.changes.push_back(who + ": holdings " + would + "kept in steps of " + Shares(newStep) + " (were " +
                        Shares(holdingStep) + ")");
  }
  const bool signals = record.indexCode != 0;
  if (signals) r.changes.push_back(who + ": signal history " + would + "recomputed (as F4 All Indices from period 1)");
  if (o.dryRun) {
    r.changes.push_back("dry run: nothing was changed");
    return r;
  }

  // The change, made on copies of the files and then committed as one. The prices before the day
  // go in with the unit's move, so that no price the move multiplies is one the split divides.
  StagedChange change(t);
  database::TenthsByPeriod replacing;
  for (int p = 1; p <= before; ++p) replacing[p] = stepsAt(p, to) * database::PriceStepFactor(to);
  database::MoveSharePrices(t, s, to, replacing);
  {
    platform::RecordFile db(t.Dir().Resolve(database::kPriceFile), 2);
    for (int p = 1; p <= periods; ++p) {
      const auto steps = static_cast<int16_t>(stepsAt(p, to));
      if (db.ReadInt16(database::BlockRecordNo(s, p)) != steps) db.WriteInt16(database::BlockRecordNo(s, p), steps);
    }
  }
  // Each holding record (NAM.T's, then the sub-portfolios') with its new holding; with a new unit the
  // old holdings are cleared first, so that the move multiplies none that the split changes.
  auto storeHoldings = [&](bool clear) {
    auto store = [&](platform::RecordFile& file, int64_t record, int offset, int64_t steps) {
      std::vector<uint8_t> rec(file.RecordLength());
      file.Read(record, rec);
      if (platform::GetInt16(rec.data() + offset) == steps) return;
      platform::PutInt16(rec.data() + offset, static_cast<int16_t>(steps));
      file.Write(record, rec);
    };
    {
      platform::RecordFile nam(t.Dir().Resolve(database::kShareCatalogue), database::kShareRecordLength);
      store(nam, s, kHoldingOffset, clear ? 0 : newHeld[0]);
    }
    if (count > 0) {
      platform::RecordFile file(t.Dir().Resolve(portfolio::kPortfolioHoldingFile), portfolio::kHoldingRecordLength);
      for (int p = 1; p <= count; ++p) store(file, portfolio::HoldingRecordNo(p, s), 0, clear ? 0 : newHeld[static_cast<size_t>(p)]);
    }
  };
  if (holdingUnit != u.holding) {
    storeHoldings(true);
    database::MoveShareCounts(t, s, holdingUnit, u.cost);
  }
  storeHoldings(false);
  if (signals) signals::RecomputeShareSignals(t, s);
  change.Commit("split");
  r.written = true;
  return r;
}

}  // namespace tlx::csv
