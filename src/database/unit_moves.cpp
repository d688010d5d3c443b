#include "database/unit_moves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/number_format.h"
#include "portfolio/portfolio_files.h"
#include "shell/tlx.h"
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

// The 16-bit value at `at` rescaled by `steps` units.
void Rescale(uint8_t* at, int steps) { platform::PutInt16(at, RescaledSteps(platform::GetInt16(at), steps)); }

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

void MoveSharePrices(shell::Tlx& t, int share, int unit) {
  UnitTable units = UnitTable::Load(t.Dir());
  ShareUnits u = units.Of(share);
  const int steps = unit - u.price;
  if (steps <= 0 || share < 1 || share > shell::kMaxShares) return;

  // The share's price block, its signal records and UNITS.T change together (a run cut short is
  // finished at the next start), so its records are never read at the wrong unit.
  std::vector<platform::DataDir::FileChange> changes;
  {
    platform::RecordFile db(t.Dir().Resolve(kPriceFile), 2);
    RunBytes run = ReadRecords(db, BlockRecordNo(share, 1), kPeriodsPerBlock);
    for (size_t i = 0; i < run.bytes.size(); i += 2) Rescale(run.bytes.data() + i, steps);
    if (!run.bytes.empty()) changes.push_back(Change(kPriceFile, run));
  }
  bool hasSignals = false;
  {
    const std::string name = signals::SignalFileName(signals::SignalBlock(share));
    platform::RecordFile file(t.Dir().Resolve(name), signals::kSignalRecordLength);
    RunBytes run = ReadRecords(file, signals::SignalRecordNo(share, 1), signals::kSignalPeriods);
    for (size_t i = 0; i * signals::kSignalRecordLength < run.bytes.size(); ++i) {
      uint8_t* bytes = run.bytes.data() + i * signals::kSignalRecordLength;
      signals::SignalRecord record;
      signals::DecodeSignalRecord(bytes, record);
      if (static_cast<int>(i) < t.Period() && record[signals::Field::kCombined] != 0) hasSignals = true;
      for (int f : kPriceFields) record[f] = RescaledSteps(record[f], steps);
      signals::EncodeSignalRecord(record, bytes);
    }
    if (!run.bytes.empty()) changes.push_back(Change(name, run));
  }
  u.price = unit;
  units.Set(share, u);
  changes.push_back({kUnitFile, platform::DataDir::kWholeFile, units.Text()});
  t.Dir().CommitTogether(changes);
  if (hasSignals) signals::RecomputeShareSignals(t, share);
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
  if (share < 1 || share > shell::kMaxShares || holdingSteps < 0 || costSteps < 0) return;
  if (holdingSteps == 0 && costSteps == 0) return;

  // The share's catalogue record, its sub-portfolio records and UNITS.T change together.
  std::vector<platform::DataDir::FileChange> changes;
  auto rescale = [&](std::string_view name, platform::RecordFile& file, int64_t record, int offset) {
    RunBytes run = ReadRecords(file, record, 1);
    if (run.bytes.empty()) return;
    Rescale(run.bytes.data() + offset, holdingSteps);
    Rescale(run.bytes.data() + offset + 2, costSteps);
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

}  // namespace tlx::database
