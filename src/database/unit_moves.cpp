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

// Every stored 16-bit value of a run of 2-byte records rescaled by `steps` units.
void RescaleRun(platform::RecordFile& file, int64_t first, int64_t count, int steps) {
  const int64_t n = RecordsOnFile(file, first, count);
  if (n <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
  file.ReadRun(first, bytes);
  for (int64_t i = 0; i < n; ++i) {
    uint8_t* p = bytes.data() + 2 * i;
    platform::PutInt16(p, RescaledSteps(platform::GetInt16(p), steps));
  }
  file.WriteRun(first, bytes);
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
  const int to = price < 0.0f ? -1 : FittingPriceUnit(price, unit + 1);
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

  {
    platform::RecordFile db(t.Dir().Resolve(kPriceFile), 2);
    RescaleRun(db, BlockRecordNo(share, 1), kPeriodsPerBlock, steps);
  }
  bool hasSignals = false;
  {
    signals::SignalFile file(t.Dir(), signals::SignalBlock(share));
    const int64_t first = signals::SignalRecordNo(share, 1);
    const platform::RecordFile probe(file.Path(), signals::kSignalRecordLength);
    const int64_t n = RecordsOnFile(probe, first, signals::kSignalPeriods);
    if (n > 0) {
      std::vector<signals::SignalRecord> records(static_cast<size_t>(n));
      file.ReadRun(first, records);
      for (size_t i = 0; i < records.size(); ++i) {
        if (static_cast<int>(i) < t.Period() && records[i][signals::Field::kCombined] != 0) hasSignals = true;
        for (int f : kPriceFields) records[i][f] = RescaledSteps(records[i][f], steps);
      }
      file.WriteRun(first, records);
    }
  }
  u.price = unit;
  units.Set(share, u);
  units.Save(t.Dir());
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

  auto rescale = [&](platform::RecordFile& file, int64_t record, int offset) {
    if (RecordsOnFile(file, record, 1) < 1) return;
    std::vector<uint8_t> buf(file.RecordLength());
    file.Read(record, buf);
    uint8_t* holding = buf.data() + offset;
    platform::PutInt16(holding, RescaledSteps(platform::GetInt16(holding), holdingSteps));
    platform::PutInt16(holding + 2, RescaledSteps(platform::GetInt16(holding + 2), costSteps));
    file.Write(record, buf);
  };
  {
    platform::RecordFile nam(t.Dir().Resolve(kShareCatalogue), kShareRecordLength);
    rescale(nam, share, 28);
  }
  const int count = portfolio::SubPortfolioCount(t);
  if (count > 0) {
    platform::RecordFile holdings(t.Dir().Resolve(portfolio::kPortfolioHoldingFile), portfolio::kHoldingRecordLength);
    for (int p = 1; p <= count; ++p) rescale(holdings, portfolio::HoldingRecordNo(p, share), 0);
  }
  u.holding = holdingUnit;
  u.cost = costUnit;
  units.Set(share, u);
  units.Save(t.Dir());
}

}  // namespace tlx::database
