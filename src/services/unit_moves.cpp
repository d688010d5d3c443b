#include "services/unit_moves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/locations.h"
#include "platform/number_format.h"
#include "database/portfolio_files.h"
#include "core/tlx.h"
#include "signals/signal_file.h"
#include "signals/signal_generation.h"

namespace tlx::database {

namespace {

constexpr int kPriceFields[] = {signals::Field::kShortMav,      signals::Field::kLongMav,
                                signals::Field::kChannelCentre, signals::Field::kTrendUp,
                                signals::Field::kTrendDown,     signals::Field::kWeightedShort,
                                signals::Field::kWeightedLong};

// The records first .. first + count - 1 of a file that exist (none past its end).
int64_t RecordsOnFile(const platform::RecordFile& file, int64_t first, int64_t count) {
  return std::clamp<int64_t>(file.RecordCount() - first + 1, 0, count);
}

// The bytes of records first .. first + count - 1 of a file that exist, and where they lie.
struct RunBytes {
  int64_t offset = 0;
  std::vector<uint8_t> bytes;
};
RunBytes ReadRecords(platform::RecordFile& file, int64_t first, int64_t count) {
  RunBytes run;
  run.offset = (first - 1) * static_cast<int64_t>(file.RecordLength());
  const int64_t n = RecordsOnFile(file, first, count);
  if (n <= 0) return run;
  run.bytes.resize(static_cast<size_t>(n) * file.RecordLength());
  file.ReadRun(first, run.bytes);
  return run;
}

// A file's change for DataDir::CommitTogether: `run` written back where it was read.
platform::DataDir::FileChange Change(std::string_view systemName, const RunBytes& run) {
  return {std::string(systemName), run.offset, std::string(run.bytes.begin(), run.bytes.end())};
}

std::string PriceText(float price) { return platform::NumberText(price); }

}  // namespace

bool AskCoarserUnit(shell::Tlx& t, int share, std::string_view value, std::string_view what, std::string_view from,
                    std::string_view to) {
  auto& out = t.Out();
  const std::string s = platform::NumberText(static_cast<float>(share));
  out.Color(14, 1);
  out.Text(value).Text(" does not fit the ").Text(what).Text(" of share").Text(s).Text(", kept in steps of ");
  out.Text(from).Line(".");
  out.Text("Y moves them to steps of ").Text(to).Text(", rounding those on file; N to retype.  Y or N ");
  out.Color(15, 1);
  return platform::AskYes(t.Keys());
}

UnitOffer OfferPrice(shell::Tlx& t, int share, float price) {
  const int unit = UnitTable::Load(t.Dir()).Of(share).price;
  if (price >= 0.0f && PriceFits(price, unit)) return UnitOffer::kFits;
  // A negative price means nothing; it is refused as one too big, whatever the unit.
  return OfferPriceUnit(t, share, price, price < 0.0f ? -1 : FittingPriceUnit(price, unit + 1));
}

UnitOffer OfferPriceUnit(shell::Tlx& t, int share, float price, int to) {
  const int unit = UnitTable::Load(t.Dir()).Of(share).price;
  if (to < 0) {
    t.Out().Line("Price too big. Try Again.");
    return UnitOffer::kRefused;
  }
  if (!AskCoarserUnit(t, share, "Price" + PriceText(price), "prices", PriceUnitName(unit), PriceUnitName(to))) {
    t.Out().NewLine();
    return UnitOffer::kRefused;
  }
  t.Out().NewLine();
  MoveSharePrices(t, share, to);
  return UnitOffer::kMoved;
}

namespace {

// Location reported for a stored value that a finer unit cannot hold.
constexpr int kLocFinerUnit = platform::Location::kFinerUnit;

// A stored value moved by `steps` units: coarser (steps > 0) divided by 10 per step, halves to even;
// finer (steps < 0) multiplied by 10 per step, an overflow when it does not fit. With `saturate` a
// finer value that does not fit is kept as the nearest that does (for fields recomputed afterwards).
int16_t Moved(int16_t stored, int steps, bool saturate = false) {
  if (steps >= 0) return RescaledSteps(stored, steps);
  int64_t v = stored;
  for (int i = 0; i < -steps; ++i) v *= 10;
  if (v < -32768 || v > 32767) {
    if (!saturate) throw platform::RunError(platform::ErrorNumber::kOverflow, kLocFinerUnit, "overflow");
    v = std::clamp<int64_t>(v, -32768, 32767);
  }
  return static_cast<int16_t>(v);
}

void MoveAt(uint8_t* at, int steps) { platform::PutInt16(at, Moved(platform::GetInt16(at), steps)); }

// A share's signal records as they stand on file, and whether they hold signals of the periods in use.
struct SignalRun {
  std::string name;
  RunBytes run;
  bool hasSignals = false;
};
SignalRun ReadSignalRun(shell::Tlx& t, int share) {
  SignalRun s;
  s.name = signals::SignalFileName(signals::SignalBlock(share));
  platform::RecordFile file(t.Dir().Resolve(s.name), signals::kSignalRecordLength, platform::RecordFile::ReadOnly{});
  s.run = ReadRecords(file, signals::SignalRecordNo(share, 1), signals::kSignalPeriods);
  for (size_t i = 0; i * signals::kSignalRecordLength < s.run.bytes.size(); ++i) {
    signals::SignalRecord record;
    signals::DecodeSignalRecord(s.run.bytes.data() + i * signals::kSignalRecordLength, record);
    if (static_cast<int>(i) < t.Period() && record[signals::Field::kCombined] != 0) s.hasSignals = true;
  }
  return s;
}

RunBytes ReadPriceBlock(shell::Tlx& t, int share) {
  platform::RecordFile db(t.Dir().Resolve(kPriceFile), 2, platform::RecordFile::ReadOnly{});
  return ReadRecords(db, BlockRecordNo(share, 1), kPeriodsPerBlock);
}

}  // namespace

int FinestPriceUnit(shell::Tlx& t, int share, const TenthsByPeriod& replacing) {
  if (share < 1 || share > shell::kMaxShares) return 0;
  const int factor = PriceStepFactor(UnitTable::Load(t.Dir()).Of(share).price);
  int finest = 0;
  auto need = [&finest](int64_t tenths) {
    const int u = FinestUnitOfTenths(tenths);
    finest = std::max(finest, u < 0 ? kCoarsestPriceUnit : u);
  };
  const RunBytes prices = ReadPriceBlock(t, share);
  for (size_t i = 0; i < prices.bytes.size(); i += 2) {
    if (replacing.count(static_cast<int>(i / 2) + 1) == 0) need(int64_t{platform::GetInt16(prices.bytes.data() + i)} * factor);
  }
  for (const auto& [p, v] : replacing) need(v);
  const SignalRun sig = ReadSignalRun(t, share);
  if (!sig.hasSignals) {
    for (size_t i = 0; i * signals::kSignalRecordLength < sig.run.bytes.size(); ++i) {
      signals::SignalRecord record;
      signals::DecodeSignalRecord(sig.run.bytes.data() + i * signals::kSignalRecordLength, record);
      for (int f : kPriceFields) need(int64_t{record[f]} * factor);
    }
  }
  return finest;
}

void MoveSharePrices(shell::Tlx& t, int share, int unit, const TenthsByPeriod& replacing) {
  UnitTable units = UnitTable::Load(t.Dir());
  ShareUnits u = units.Of(share);
  const int steps = unit - u.price;
  if (steps == 0 || unit < 0 || unit > kCoarsestPriceUnit || share < 1 || share > shell::kMaxShares) return;

  // The share's price block, its signal records and UNITS.T change together (a run cut short is
  // finished at the next start), so its records are never read at the wrong unit.
  std::vector<platform::DataDir::FileChange> changes;
  {
    RunBytes run = ReadPriceBlock(t, share);
    for (size_t i = 0; i < run.bytes.size(); i += 2) {
      auto it = replacing.find(static_cast<int>(i / 2) + 1);
      if (it == replacing.end()) {
        MoveAt(run.bytes.data() + i, steps);
      } else {
        platform::PutInt16(run.bytes.data() + i,
                           StoredSteps(static_cast<float>(DivideHalfEven(it->second, PriceStepFactor(unit))), kLocFinerUnit));
      }
    }
    if (!run.bytes.empty()) changes.push_back(Change(kPriceFile, run));
  }
  SignalRun sig = ReadSignalRun(t, share);
  for (size_t i = 0; i * signals::kSignalRecordLength < sig.run.bytes.size(); ++i) {
    uint8_t* bytes = sig.run.bytes.data() + i * signals::kSignalRecordLength;
    signals::SignalRecord record;
    signals::DecodeSignalRecord(bytes, record);
    for (int f : kPriceFields) record[f] = Moved(record[f], steps, sig.hasSignals);
    signals::EncodeSignalRecord(record, bytes);
  }
  if (!sig.run.bytes.empty()) changes.push_back(Change(sig.name, sig.run));
  u.price = unit;
  units.Set(share, u);
  changes.push_back({kUnitFile, platform::DataDir::kWholeFile, units.Text()});
  t.Dir().CommitTogether(changes);
  if (sig.hasSignals) signals::RecomputeShareSignals(t, share);
}

UnitOffer OfferCounts(shell::Tlx& t, int share, float holding, float cost) {
  const ShareUnits u = UnitTable::Load(t.Dir()).Of(share);
  const bool holdingFits = CountFits(holding, u.holding);
  const bool costFits = CountFits(cost, u.cost);
  if (holdingFits && costFits) return UnitOffer::kFits;
  const int toHolding = holdingFits ? u.holding : FittingCountUnit(holding, u.holding + 1);
  const int toCost = costFits ? u.cost : FittingCountUnit(cost, u.cost + 1);
  if (toHolding < 0 || toCost < 0) return UnitOffer::kRefused;
  if (!holdingFits && !AskCoarserUnit(t, share, "Holding" + platform::NumberText(holding), "holdings",
                                      CountUnitName(u.holding), CountUnitName(toHolding))) {
    return UnitOffer::kRefused;
  }
  if (!costFits && !AskCoarserUnit(t, share, "Cost \x9c" + platform::NumberTextBare(cost), "costs",
                                   "\x9c" + CountUnitName(u.cost), "\x9c" + CountUnitName(toCost))) {
    return UnitOffer::kRefused;
  }
  MoveShareCounts(t, share, toHolding, toCost);
  return UnitOffer::kMoved;
}

void MoveShareCounts(shell::Tlx& t, int share, int holdingUnit, int costUnit) {
  UnitTable units = UnitTable::Load(t.Dir());
  ShareUnits u = units.Of(share);
  const int holdingSteps = holdingUnit - u.holding;
  const int costSteps = costUnit - u.cost;
  if (share < 1 || share > shell::kMaxShares || holdingUnit < 0 || holdingUnit > kCoarsestCountUnit ||
      costUnit < 0 || costUnit > kCoarsestCountUnit) {
    return;
  }
  if (holdingSteps == 0 && costSteps == 0) return;

  // The share's catalogue record, its sub-portfolio records and UNITS.T change together.
  std::vector<platform::DataDir::FileChange> changes;
  auto rescale = [&](std::string_view name, platform::RecordFile& file, int64_t record, int offset) {
    RunBytes run = ReadRecords(file, record, 1);
    if (run.bytes.empty()) return;
    MoveAt(run.bytes.data() + offset, holdingSteps);
    MoveAt(run.bytes.data() + offset + 2, costSteps);
    changes.push_back(Change(name, run));
  };
  {
    platform::RecordFile nam(t.Dir().Resolve(kShareCatalogue), kShareRecordLength);
    rescale(kShareCatalogue, nam, share, 28);
  }
  const int count = portfolio::SubPortfolioCount(t);
  if (count > 0) {
    platform::RecordFile holdings(t.Dir().Resolve(portfolio::kPortfolioHoldingFile), portfolio::kHoldingRecordLength);
    for (int p = 1; p <= count; ++p) rescale(portfolio::kPortfolioHoldingFile, holdings, portfolio::HoldingRecordNo(p, share), 0);
  }
  u.holding = holdingUnit;
  u.cost = costUnit;
  units.Set(share, u);
  changes.push_back({kUnitFile, platform::DataDir::kWholeFile, units.Text()});
  t.Dir().CommitTogether(changes);
}

CountUnits FinestCountUnits(shell::Tlx& t, int share) {
  CountUnits finest;
  if (share < 1 || share > shell::kMaxShares) return finest;
  const ShareUnits u = UnitTable::Load(t.Dir()).Of(share);
  auto need = [&](const RunBytes& run, int offset) {
    if (run.bytes.empty()) return;
    const int64_t holding = int64_t{platform::GetInt16(run.bytes.data() + offset)} * static_cast<int64_t>(CountStep(u.holding));
    const int64_t cost = int64_t{platform::GetInt16(run.bytes.data() + offset + 2)} * static_cast<int64_t>(CountStep(u.cost));
    finest.holding = std::max(finest.holding, std::max(FinestUnitOfCount(holding), 0));
    finest.cost = std::max(finest.cost, std::max(FinestUnitOfCount(cost), 0));
  };
  {
    platform::RecordFile nam(t.Dir().Resolve(kShareCatalogue), kShareRecordLength, platform::RecordFile::ReadOnly{});
    need(ReadRecords(nam, share, 1), 28);
  }
  const int count = portfolio::SubPortfolioCount(t);
  if (count > 0) {
    platform::RecordFile holdings(t.Dir().Resolve(portfolio::kPortfolioHoldingFile), portfolio::kHoldingRecordLength,
                                  platform::RecordFile::ReadOnly{});
    for (int p = 1; p <= count; ++p) need(ReadRecords(holdings, portfolio::HoldingRecordNo(p, share), 1), 0);
  }
  return finest;
}

UnitChange MoveToFinestUnits(shell::Tlx& t, int share) {
  UnitChange change;
  change.before = UnitTable::Load(t.Dir()).Of(share);
  const int price = FinestPriceUnit(t, share);
  if (price < change.before.price) MoveSharePrices(t, share, price);
  const CountUnits counts = FinestCountUnits(t, share);
  const int holding = std::min(counts.holding, change.before.holding);
  const int cost = std::min(counts.cost, change.before.cost);
  if (holding < change.before.holding || cost < change.before.cost) MoveShareCounts(t, share, holding, cost);
  change.after = UnitTable::Load(t.Dir()).Of(share);
  return change;
}

}  // namespace tlx::database
