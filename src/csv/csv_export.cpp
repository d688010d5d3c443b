#include "csv/csv_export.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "core/csv_text.h"
#include "core/csv_values.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "database/units.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/locations.h"
#include "platform/number_format.h"
#include "services/holding_values.h"
#include "core/tlx.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"

namespace tlx::csv {

namespace {

constexpr int kLocExport = platform::Location::kCsvExport;

std::string Num(float v) { return platform::NumberTextBare(v); }

struct Periods {
  int first, last;
};

Periods PeriodsOf(shell::Tlx& t, const Range& r) {
  const int n = std::clamp(t.Period(), 0, shell::kMaxPeriods);
  // Periods after the current one hold nothing yet: a range reaching past it ends there.
  Periods p{r.firstPeriod > 0 ? r.firstPeriod : 1, r.lastPeriod > 0 ? std::min(r.lastPeriod, n) : n};
  if (p.last > shell::kMaxPeriods || p.first > p.last + 1) {
    throw platform::RunError(platform::ErrorNumber::kIllegalFunctionCall, kLocExport,
                             "periods " + std::to_string(p.first) + " to " + std::to_string(p.last) +
                                 " are not periods of the system (1 to 520)");
  }
  return p;
}

// The first three cells of a period's row.
void PeriodCells(database::PeriodCalendar& calendar, int p, std::vector<std::string>& row) {
  const std::string stored = calendar.Read(p);
  row.push_back(std::to_string(p));
  row.push_back(NameText(stored));
  auto day = DayOfPeriodDate(stored);
  row.push_back(day ? IsoText(*day) : "");
}

// The heading row, then a row per period: its number, its dates and what `cells` appends.
std::string PeriodRows(shell::Tlx& t, const Periods& p, const std::vector<std::string>& heading,
                       const std::function<void(int period, std::vector<std::string>& row)>& cells) {
  database::PeriodCalendar calendar(t.Dir());
  std::string out;
  AppendRecord(out, heading);
  std::vector<std::string> row;
  for (int period = p.first; period <= p.last; ++period) {
    row.clear();
    PeriodCells(calendar, period, row);
    cells(period, row);
    AppendRecord(out, row);
  }
  return out;
}

bool InUse(const database::ShareRecord& r) { return static_cast<uint8_t>(r.name[0]) >= 'A' && r.indexCode != 0; }

}  // namespace

std::string NameText(const std::string& cp437) { return platform::Cp437ToUtf8(Trimmed(cp437)); }

std::string ShareHeading(int indexCode, const std::string& cp437Name) {
  return std::to_string(indexCode) + " " + NameText(cp437Name);
}

std::string ExportPrices(shell::Tlx& t, const Range& range) {
  const Periods p = PeriodsOf(t, range);
  const int count = std::clamp(t.Shares(), 0, shell::kMaxShares);
  const int first = std::max(range.first, 1), last = range.last > 0 ? std::min(range.last, count) : count;
  auto records = database::ReadShareRecordsAt(t.Dir(), 1, count);
  std::vector<int> shares;
  std::vector<std::string> heading = {kPeriodHeading, kDateHeading, kIsoHeading};
  for (int s = first; s <= last; ++s) {
    const auto& r = records[static_cast<size_t>(s - 1)];
    if (!InUse(r)) continue;
    shares.push_back(s);
    heading.push_back(ShareHeading(r.indexCode, r.name));
  }
  database::PriceFile prices(t.Dir());
  // Every column's stored values read in one step per share.
  const int periods = std::max(p.last - p.first + 1, 0);
  std::vector<std::vector<int16_t>> stored(shares.size(), std::vector<int16_t>(static_cast<size_t>(periods)));
  for (size_t c = 0; c < shares.size(); ++c) {
    if (periods > 0) prices.ReadStoredRun(shares[c], p.first, stored[c]);
  }
  return PeriodRows(t, p, heading, [&](int period, std::vector<std::string>& row) {
    for (size_t c = 0; c < shares.size(); ++c) {
      const int64_t v = static_cast<int64_t>(stored[c][static_cast<size_t>(period - p.first)]) *
                        database::PriceStepFactor(prices.PriceUnit(shares[c]));
      row.push_back(v == 0 ? "" : TenthsText(v));
    }
  });
}

std::string ExportSectors(shell::Tlx& t, const Range& range) {
  const Periods p = PeriodsOf(t, range);
  const int first = std::max(range.first, 1), last = range.last > 0 ? std::min(range.last, 99) : 99;
  auto records = database::ReadSectorRecordsAt(t.Dir(), 1, 99);
  std::vector<int> sectors;
  std::vector<std::string> heading = {kPeriodHeading, kDateHeading, kIsoHeading};
  for (int k = first; k <= last; ++k) {
    const auto& r = records[static_cast<size_t>(k - 1)];
    if (r.majorSector <= 0) continue;
    sectors.push_back(k);
    heading.push_back(std::to_string(k) + " " + NameText(r.name));
  }
  database::SectorFile values(t.Dir());
  return PeriodRows(t, p, heading, [&](int period, std::vector<std::string>& row) {
    for (int k : sectors) row.push_back(Num(values.ReadSectorValue(k, period)));
  });
}

std::string ExportSignals(shell::Tlx& t, int share, const Range& range) {
  const Periods p = PeriodsOf(t, range);
  if (share < 1 || share > std::clamp(t.Shares(), 0, shell::kMaxShares)) {
    throw platform::RunError(platform::ErrorNumber::kIllegalFunctionCall, kLocExport,
                             "there is no share " + std::to_string(share) + " (the system has " +
                                 std::to_string(t.Shares()) + ")");
  }
  static const char* const kNames[signals::kSignalFields] = {
      "short_average", "long_average", "channel_direction", "channel_centre", "trend_up",      "trend_down",
      "trend_index",   "rsi",          "combined",          "weighted_short", "weighted_long"};
  std::vector<std::string> heading = {kPeriodHeading, kDateHeading, kIsoHeading};
  for (const char* n : kNames) heading.push_back(n);
  heading.push_back("level");
  signals::SignalFile file(t.Dir(), signals::SignalBlock(share), platform::RecordFile::ReadOnly{});
  const int unit = database::UnitTable::Load(t.Dir()).Of(share).price;
  return PeriodRows(t, p, heading, [&](int period, std::vector<std::string>& row) {
    const signals::SignalRecord r = file.Read(signals::SignalRecordNo(share, period));
    for (int f = 1; f <= signals::kSignalFields; ++f) row.push_back(Num(r.Value(f, unit)));
    row.push_back(Trimmed(signals::CombinedSignalName(static_cast<float>(r[signals::Field::kCombined]))));
  });
}

std::string ExportCatalogue(shell::Tlx& t) {
  const int count = std::clamp(t.Shares(), 0, shell::kMaxShares);
  auto records = database::ReadShareRecordsAt(t.Dir(), 1, count);
  const database::UnitTable units = database::UnitTable::Load(t.Dir());
  std::string out;
  AppendRecord(out, {"number", "name", "sector", "code", "holding", "cost", "price_unit", "holding_unit", "cost_unit"});
  for (int s = 1; s <= count; ++s) {
    const auto& r = records[static_cast<size_t>(s - 1)];
    if (static_cast<uint8_t>(r.name[0]) < 'A') continue;
    const auto& u = units.Of(s);
    AppendRecord(out, {std::to_string(s), NameText(r.name), std::to_string(r.sectorNo), std::to_string(r.indexCode),
                       Num(r.holding), Num(r.cost), database::PriceUnitName(u.price),
                       database::CountUnitName(u.holding), database::CountUnitName(u.cost)});
  }
  return out;
}

std::string ExportPortfolio(shell::Tlx& t) {
  const bool master = t.SubPortfolios() > 0;
  const portfolio::Figures f = portfolio::PortfolioFigures(t, master);
  const std::string back = f.threeMonths ? "3_month_profit" : "year_profit";
  std::string out;
  AppendRecord(out, {"share", "name", "shares", "cost", "price", back, "period_profit", "value", "profit", "percent"});
  auto percent = [](float cost, float v) { return cost > 0 ? platform::FormatUsing("####.#", v) : std::string(); };
  auto strip = [](std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
  };
  for (const auto& s : f.lines) {
    AppendRecord(out, {std::to_string(s.share), NameText(s.name), Num(s.shares), Num(s.cost), Num(s.price),
                       Num(s.value - s.yearAgo), Num(s.value - s.lastPeriod), Num(s.value), Num(s.profit),
                       strip(percent(s.cost, s.percent))});
  }
  AppendRecord(out, {"", "Total", "", Num(f.cost), "", Num(f.value - f.yearAgo), Num(f.value - f.lastPeriod),
                     Num(f.value), Num(f.profit), strip(percent(f.cost, f.percent))});
  return out;
}

}  // namespace tlx::csv
