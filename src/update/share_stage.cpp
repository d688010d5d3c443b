// The share stage of the update: for one share, the reference data and working window, the price of
// period n with its plausibility check, the indicators and signals of the period, the analysis
// screen and the graph data for the pause that follows.
#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "graphs/graph_rows.h"
#include "services/unit_moves.h"
#include "platform/console.h"
#include "platform/data_dir.h"
#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "platform/number_format.h"
#include "platform/rounding.h"
#include "core/tlx.h"
#include "signals/indicators.h"
#include "signals/latest_period.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"
#include "update/price_update.h"

namespace tlx::update {

namespace {

constexpr int kWindow = 60;
constexpr int kGraphPeriods = 50;
constexpr int kPriceRow = 2;
constexpr int kPriceCol = 66;

int16_t Rounded(float v) { return signals::StoreRounded(v); }

// What is read before the price is typed.
struct ShareReference {
  float y = 0;          // the price one reference interval back
  float sectorNow = 0;  // the share's sector index at the period being added
  float sectorRef = 0;  // the sector index one reference interval back (a year weekly, 60 days daily)
  float last = 0;       // the share's last price before the period being added (0: none in the window)
  float sumShort = 0;
  float sumLong = 0;
};

// The share's prices of periods 1 .. n - 1, read in one step; a price below half a penny is 0.
struct StoredPrices {
  StoredPrices(database::PriceFile& prices, int share, int n) : last(std::min(n - 1, shell::kMaxPeriods)) {
    if (last >= 1) prices.ReadPrices(share, 1, std::span<float>(price.data() + 1, static_cast<size_t>(last)));
  }
  float At(int period) const {
    if (period < 1 || period > last) return 0;
    const float p = price[static_cast<size_t>(period)];
    return p < 0.5f ? 0.0f : p;
  }
  int last;
  std::array<float, shell::kMaxPeriods + 1> price{};
};

float SectorAtPeriod(database::SectorFile& sectors, int sector, int period) {
  if (period < 1 || sector < 1 || sector > 99) return 0;
  return sectors.ReadSectorValue(sector, period);
}

// Reads Y and the sector values, loads the working window n - 60 .. n - 1 into PriceSeries (periods
// before the first hold 0) with the two sums, and finds L.
//
// The slot of period n - 60 holds that period's own price, and when the averages, the trend windows
// or the relative strength index reach further back than 60 periods the window is loaded that much
// longer, so every window of the indicators reads the prices of the periods it names.
ShareReference ReadReference(shell::Tlx& t, int s, const StoredPrices& prices, int priceUnit,
                             database::SectorFile& sectors, platform::RecordFile& scratch) {
  const int n = t.Update.period;
  const int interval = t.Daily() ? 60 : 52;
  ShareReference r;
  r.y = prices.At(n - interval);
  scratch.WriteInt16(ScratchRow(s, kScratchReferenceRow), ScratchPriceRow(r.y, priceUnit));
  if (s == 1) t.Update.ftseReference = r.y;
  const int sector = static_cast<int>(t.ShareSectorNo[static_cast<size_t>(s)]);
  r.sectorNow = SectorAtPeriod(sectors, sector, n);
  r.sectorRef = SectorAtPeriod(sectors, sector, n - interval);

  const signals::SignalParams params = signals::SignalParamsFrom(t.SysParam);
  const int shortLength = signals::WindowPeriods(params.shortMav);
  const int longLength = signals::WindowPeriods(params.longMav);
  const int reach =
      std::max({kWindow, shortLength, longLength, signals::WindowPeriods(params.rsiPeriods),
                signals::WindowPeriods(params.backLook) + std::max(signals::WindowPeriods(params.forwardLook), 0)});
  t.PriceSeries[0] = 0;
  for (int q = std::max(n - reach, 0); q <= n - 1; ++q) {
    float p = prices.At(q);
    t.PriceSeries[static_cast<size_t>(q)] = p;
    if (s == 1 && q >= n - (kGraphPeriods - 1)) t.FtseWindow[static_cast<size_t>(q - n + kGraphPeriods)] = p;
    if (q >= n - longLength) r.sumLong += p;
    if (q >= n - shortLength) r.sumShort += p;
  }
  if (s == 1) {
    for (int q = n - (kGraphPeriods - 1); q < 0; ++q) t.FtseWindow[static_cast<size_t>(q - n + kGraphPeriods)] = 0;
  }
  // When none of the window's periods holds a price the last price is 0.
  for (int q = n - 1; q >= n - kWindow && q >= 1; --q) {
    if (t.PriceSeries[static_cast<size_t>(q)] > 0.0f) {
      r.last = t.PriceSeries[static_cast<size_t>(q)];
      break;
    }
  }
  return r;
}

// One step of the graph data: the stored signal record of period q into GraphSignals columns 2i - 1
// and 2i, i = q - n + 50.
void PrepareGraphPeriod(shell::Tlx& t, const signals::ShareSignals& records, int q) {
  const int n = t.Update.period;
  const auto i = static_cast<size_t>(q - n + kGraphPeriods);
  const signals::SignalRecord record = q >= 1 ? records.At(q) : signals::SignalRecord{};
  for (int k = 1; k <= signals::kSignalFields; ++k) {
    if (k == graphs::GraphRow::kUpperBand || k == graphs::GraphRow::kLowerBand) continue;
    float v = record.Value(k, records.PriceUnit());
    if (k == signals::Field::kCombined) v = signals::LimitCombined(v);
    t.GraphSignals[static_cast<size_t>(k)][2 * i] = v;
    t.GraphSignals[static_cast<size_t>(k)][2 * i - 1] = v;
  }
  const float width = t.ChannelWidth();
  const float centre = t.GraphSignals[signals::Field::kChannelCentre][2 * i];
  for (size_t c : {2 * i, 2 * i - 1}) {
    t.GraphSignals[graphs::GraphRow::kUpperBand][c] = centre * (1 + width / 100);
    t.GraphSignals[graphs::GraphRow::kLowerBand][c] = centre * (1 - width / 100);
  }
}

// The share's stored data the stage works from: its prices and signal records up to period n - 1,
// each read in one step. Nothing of them changes while the share is worked on, unless it moves to a
// coarser unit; then they are read again.
struct ShareInputs {
  ShareInputs(database::PriceFile& prices, signals::SignalChannel& channel, int s, int n)
      : stored(prices, s, n), records(std::make_unique<signals::ShareSignals>()) {
    records->Load(channel, s);
  }
  void Reload(database::PriceFile& prices, signals::SignalChannel& channel, int s, int n) {
    stored = StoredPrices(prices, s, n);
    records->Load(channel, s);
  }
  StoredPrices stored;
  std::unique_ptr<signals::ShareSignals> records;
};

// The price of period n as it is taken, with what was read for it.
struct TakenPrice {
  float price = 0;
  ShareReference reference;
};

// The indicators and signals of period n and the record to file. A trend index range beyond the 520
// periods a share can hold is taken as 520: the periods it would add lie before the first and hold no
// components, so the index is the same.
signals::LatestPeriodResult LatestPeriod(const shell::Tlx& t, float price, const ShareReference& r,
                                         const signals::ShareSignals& records) {
  signals::SignalParams params = signals::SignalParamsFrom(t.SysParam);
  params.trendIndexRange = std::min(params.trendIndexRange, static_cast<float>(signals::kSignalPeriods));
  const signals::LatestPeriodInput in{&t.PriceSeries, t.Update.period, price,         r.last,
                                      r.sumShort,     r.sumLong,       records.PriceUnit()};
  const signals::SignalReader reader = [&records](int q) { return records.At(q); };
  return signals::ComputeLatestPeriod(params, in, reader);
}

// Said on row 3 until a key is pressed; the price is then asked again.
void RefusePrice(shell::Tlx& t) {
  auto& out = t.Out();
  out.Locate(3, 1);
  out.Color(14, 1);
  out.Line("Price too big. Try Again.");
  out.Color(15, 1);
  t.Keys().WaitAny();
}

// The two rows below the entry, where warnings stand and the analysis starts.
void ClearWarningRows(platform::ScreenConsole& out) {
  for (int row : {3, 4}) {
    out.Locate(row, 1);
    out.Spaces(79);
  }
}

enum class PriceCheck { kAccepted, kRejected };

// The checks of a typed price against the last one; may change `price` (nothing typed = L).
PriceCheck CheckPrice(shell::Tlx& t, float& price, float last) {
  auto& out = t.Out();
  if (price == 0.0f) {
    price = last;
    out.Locate(kPriceRow, kPriceCol);
    out.Num(last);
    return PriceCheck::kAccepted;
  }
  if (price < 0.0f) {
    // A negative price is no price: it is refused and asked again, as share addition does. (A price
    // no unit can hold has been refused before the checks.)
    RefusePrice(t);
    return PriceCheck::kRejected;
  }
  if (0.7f * last < price && price < 1.3f * last) return PriceCheck::kAccepted;
  // The warning stands on the two lines below the entry, where the analysis starts afterwards.
  out.Locate(3, 1);
  out.Color(14, 1);
  if (price < 0.7f * last) out.Text("The price has fallen by more than 30 % this ").Text(t.PeriodUnit).Line(".");
  if (price > 1.3f * last) out.Text("The price has risen by more than 30 % this ").Text(t.PeriodUnit).Line(".");
  out.Line("Confirm that input is correct. Y for OK. N for error.");
  out.Color(15, 1);
  if (!platform::AskYes(t.Keys())) return PriceCheck::kRejected;
  ClearWarningRows(out);
  return PriceCheck::kAccepted;
}

void PriceHeading(shell::Tlx& t, int s) {
  auto& out = t.Out();
  const auto& u = t.Update;
  out.Cls();
  out.Tab(20).Text("Share Price for ").Text(t.PeriodUnit).Num(static_cast<float>(u.period)).Text(u.dateText).NewLine();
  if (u.replication) return;
  out.Tab(10).Text("Enter Current Value for Share No ");
  out.Color(12, 1);
  out.Num(static_cast<float>(s)).Text(t.ShareName).Text("?");
}

// The typed price; while no key waits, the graph data of periods n - 49 .. n - 1 are prepared.
float TypePrice(shell::Tlx& t, const signals::ShareSignals& records) {
  const int n = t.Update.period;
  int q = n - (kGraphPeriods - 1);
  const float price = EnterValue(t, kPriceRow, kPriceCol, [&] {
    if (q > n - 1) return false;
    PrepareGraphPeriod(t, records, q++);
    return q <= n - 1;
  });
  t.Out().Color(15, 1);
  return price;
}

// The price of period n: typed (or, in a replication, the last one) with its checks, and the offer to
// move the share to a coarser unit when its records cannot hold it; asked again until one is taken.
// The reference and the working window are read before each asking, and again after a move.
TakenPrice TakePrice(shell::Tlx& t, int s, ShareInputs& in, database::PriceFile& prices,
                     signals::SignalChannel& channel, database::SectorFile& sectors, platform::RecordFile& scratch) {
  auto& out = t.Out();
  const int n = t.Update.period;
  for (;;) {
    PriceHeading(t, s);
    TakenPrice taken{0, ReadReference(t, s, in.stored, prices.PriceUnit(s), sectors, scratch)};
    if (t.Update.replication) {
      taken.price = taken.reference.last;
      return taken;
    }
    taken.price = TypePrice(t, *in.records);
    const bool fits = !(taken.price > 0.0f) || prices.Fits(s, taken.price);
    if (!fits && database::FittingPriceUnit(taken.price, prices.PriceUnit(s) + 1) < 0) {
      // A price no unit holds is refused and asked again.
      RefusePrice(t);
      continue;
    }
    // The plausibility check comes first: a typing slip that the check catches must not have moved
    // the share's history to a coarser unit already.
    if (CheckPrice(t, taken.price, taken.reference.last) != PriceCheck::kAccepted) continue;
    if (fits) return taken;
    // A price the share's records cannot hold: the share may move to a coarser unit that holds it.
    ClearWarningRows(out);
    out.Locate(3, 1);
    if (database::OfferPrice(t, s, taken.price) != database::UnitOffer::kMoved) continue;
    prices.ReloadUnits();
    channel.ReloadUnits();
    ClearWarningRows(out);
    // The window and the graph data again, from the records as they now stand.
    in.Reload(prices, channel, s, n);
    taken.reference = ReadReference(t, s, in.stored, prices.PriceUnit(s), sectors, scratch);
    for (int q = n - (kGraphPeriods - 1); q <= n - 1; ++q) PrepareGraphPeriod(t, *in.records, q);
    return taken;
  }
}

// The scratch rows of the component signals, the level and the price in one step.
void WriteScratchRows(platform::RecordFile& scratch, int s, const signals::LatestPeriodResult& result,
                      float price, int priceUnit) {
  std::array<uint8_t, 2 * kScratchRowsWritten> rows{};
  auto put = [&](int row, int16_t v) { platform::PutInt16(rows.data() + 2 * (row - 1), v); };
  for (int k = 1; k <= signals::kSignalFields; ++k) {
    put(ScratchSignalRow(k), Rounded(result.componentSignal[static_cast<size_t>(k)]));
  }
  put(kScratchLevelRow, Rounded(result.indicatorValue[signals::Field::kCombined]));
  put(kScratchPriceRow, ScratchPriceRow(price, priceUnit));
  scratch.WriteRun(ScratchRow(s, 1), rows);
}

// What period n holds once filed.
struct FiledPeriod {
  float price = 0;
  signals::LatestPeriodResult indicators;
};

// Files period n: the price (at the finest unit as typed; at a coarser one the price its record
// holds, which is all the history will know of it), the signal record and the scratch rows.
FiledPeriod FilePeriod(shell::Tlx& t, int s, const TakenPrice& taken, const ShareInputs& in,
                       database::PriceFile& prices, signals::SignalChannel& channel, platform::RecordFile& scratch) {
  const int n = t.Update.period;
  FiledPeriod filed;
  float price = taken.price;
  if (prices.PriceUnit(s) > 0) price = prices.PriceOfStored(s, database::StoredPriceAt(price, prices.PriceUnit(s), 0));
  filed.price = price;
  if (s == 1) {
    t.Update.ftseNow = price;
    t.FtseWindow[kGraphPeriods] = price;
  }
  prices.WritePrice(s, n, price);
  t.PriceSeries[static_cast<size_t>(n)] = price;
  filed.indicators = LatestPeriod(t, price, taken.reference, *in.records);
  channel.Write(s, n, filed.indicators.record);
  WriteScratchRows(scratch, s, filed.indicators, price, prices.PriceUnit(s));
  return filed;
}

// The graph's last two points: period n's indicators, the channel around the centre.
void GraphLatestPeriod(shell::Tlx& t, const signals::FieldValues& indicatorValue) {
  const size_t last = t.GraphSignals[0].size() - 1;  // the last point
  for (int k = 1; k <= signals::kSignalFields; ++k) {
    t.GraphSignals[static_cast<size_t>(k)][last - 1] = indicatorValue[static_cast<size_t>(k)];
    t.GraphSignals[static_cast<size_t>(k)][last] = indicatorValue[static_cast<size_t>(k)];
  }
  const float width = t.ChannelWidth();
  const float centre = t.GraphSignals[signals::Field::kChannelCentre][last];
  for (size_t c : {last - 1, last}) {
    t.GraphSignals[graphs::GraphRow::kUpperBand][c] = centre * (1 + width / 100);
    t.GraphSignals[graphs::GraphRow::kLowerBand][c] = centre * (1 - width / 100);
  }
}

// What the analysis screen shows of a share.
struct ShareAnalysis {
  std::string name;
  bool daily = false;
  float price = 0;
  ShareReference reference;
  float weekAgo = 0, monthAgo = 0, threeMonthsAgo = 0;  // the prices 5, 20, 60 days or -, 4, 12 weeks back
  float ftseReference = 0, ftseNow = 0;
  signals::FieldValues componentSignal{};
  float level = 0;  // the combined field's value
  float held = 0;
  bool heldNotice = false;  // the shares held and the graph notice
};

ShareAnalysis AnalysisOf(const shell::Tlx& t, int s, const ShareReference& r, const FiledPeriod& filed) {
  const int n = t.Update.period;
  auto p = [&](int m) { return n - m >= 0 ? t.PriceSeries[static_cast<size_t>(n - m)] : 0.0f; };
  ShareAnalysis a;
  a.name = t.ShareName;
  a.daily = t.Daily();
  a.price = filed.price;
  a.reference = r;
  a.weekAgo = a.daily ? p(5) : r.last;
  a.monthAgo = a.daily ? p(20) : p(4);
  a.threeMonthsAgo = a.daily ? p(60) : p(12);
  a.ftseReference = t.Update.ftseReference;
  a.ftseNow = t.Update.ftseNow;
  a.componentSignal = filed.indicators.componentSignal;
  a.level = filed.indicators.indicatorValue[signals::Field::kCombined];
  a.held = t.SharesHeld[static_cast<size_t>(s)];
  a.heldNotice = s == 1 || !t.QuickUpdate() || a.held != 0.0f;
  return a;
}

void PriceTableLine(platform::ScreenConsole& out, const char* label, float reference, float price) {
  out.Tab(10).Text(label).Zone();
  if (reference > 0.0f)
    out.Using("######.#  ", {reference, price - reference, (price - reference) * 100.0f / reference});
  out.NewLine();
}

// The prices back and the relative strengths: against the sector over three months (daily), or
// against the FTSE 100 and the sector over the past year (weekly).
void ShowPriceTable(platform::ScreenConsole& out, const ShareAnalysis& a) {
  const ShareReference& r = a.reference;
  const float price = a.price;
  out.Locate(3, 1);
  out.Tab(6).Text(a.name).Tab(32).Line("Price   Movement   % Movement");
  out.Tab(10).Text("Current Price     ").Zone().Using("######.#  ", price).NewLine();
  if (a.daily) {
    PriceTableLine(out, "Price Yesterday   ", r.last, price);
    PriceTableLine(out, "Price Last Week   ", a.weekAgo, price);
    PriceTableLine(out, "Price Last Month  ", a.monthAgo, price);
    PriceTableLine(out, "Price 3 Months Ago", a.threeMonthsAgo, price);
    out.Tab(10).Text("% Relative Strength v Sector over Past 3 Months");
    if (a.threeMonthsAgo > 1 && r.sectorNow > 1 && r.sectorRef > 1)
      out.Using("#####.#  ", 100.0f / (a.threeMonthsAgo * r.sectorNow) * price * r.sectorRef);
    out.NewLine().NewLine();
    return;
  }
  PriceTableLine(out, "Price Last Week   ", a.weekAgo, price);
  PriceTableLine(out, "Price Last Month  ", a.monthAgo, price);
  PriceTableLine(out, "Price 3 Months Ago", a.threeMonthsAgo, price);
  PriceTableLine(out, "Price Last Year   ", r.y, price);
  out.NewLine();
  const float fy = a.ftseReference, fp = a.ftseNow;
  out.Tab(10).Text("% Relative Strength v FTSE100 over Past Year");
  // Without an FTSE 100 price of either period there is nothing to compare with.
  if (r.y > 0 && fy > 0 && fp > 0) out.Using("#####.#  ", 100.0f / (r.y * fp) * price * fy);
  out.NewLine();
  out.Tab(10).Text("% Relative Strength v Sector  over Past Year");
  if (r.y > 1 && r.sectorNow > 1 && r.sectorRef > 1)
    out.Using("#####.#  ", 100.0f / (r.y * r.sectorNow) * price * r.sectorRef);
  out.NewLine().NewLine();
}

void ShowSignalTable(platform::ScreenConsole& out, const ShareAnalysis& a) {
  namespace Field = signals::Field;
  struct SignalLine {
    int field;
    const char* label;
  };
  static constexpr SignalLine kSignalLines[] = {
      {Field::kShortMav, "Short Moving Ave. Signal            "},
      {Field::kLongMav, "Long Moving Ave. Signal             "},
      {Field::kChannelCentre, "Channel Reversal Signal             "},
      {Field::kTrendIndex, "Trend Movement Signal               "},
      {Field::kRsi, "Relative Strength Index Signal      "},
      {Field::kWeightedShort, "Weighted MAV Signal                 "},
  };
  for (const auto& line : kSignalLines) {
    float signal = a.componentSignal[static_cast<size_t>(line.field)];
    out.Tab(10).Text(line.label).Tab(57);
    if (signal < 0) {
      out.Color(0, 4);
      out.Text("      Sell      ");
    } else if (signal > 0) {
      out.Color(1, 7);
      out.Text("      Buy       ");
    } else {
      out.Color(15, 1);
      out.Text("      Hold      ");
    }
    out.Color(15, 1);
    out.Tab(73).NewLine();
  }
  out.Tab(10).Text("COMBINED SIGNAL").Tab(57);
  out.Color(16, 6);
  out.Text(signals::CentredSignalName(a.level));
  out.Color(15, 1);
  out.NewLine().NewLine();
}

void ShowHeldNotice(platform::ScreenConsole& out, float held) {
  out.Locate(21, 9);
  out.Color(0, 3);
  out.Num(held).Text("Shares Held.");
  out.Locate(21, 28);
  out.Color(1, 14);
  out.Text("GRAPH IS BEING COMPILED.");
  out.Spaces(80 - out.Column());
  out.NewLine();
  // The notice keeps its colours to its last line.
  out.Line(" AFTER the graph displays, press Shft-PrtSC key to print hard copy of graph.   ");
  out.Line(" OR use Left & Right Cursor keys to view previous values and signals below.    ");
  out.Tab(24).Text("PRESS ANY KEY TO VIEW THE GRAPH");
  out.Color(15, 1);
}

void ShowAnalysis(platform::ScreenConsole& out, const ShareAnalysis& a) {
  ShowPriceTable(out, a);
  ShowSignalTable(out, a);
  if (a.heldNotice) ShowHeldNotice(out, a.held);
}

// Takes share s into the state (its name) and opens the signal block that holds it.
void TakeShare(shell::Tlx& t, int s, signals::SignalChannel& channel) {
  const auto& u = t.Update;
  t.ShareNo = s;
  if (static_cast<size_t>(s) < u.shareNames.size()) {
    t.ShareName = u.shareNames[static_cast<size_t>(s)];
  } else {
    database::ReadShareRecord(t);
  }
  if (channel.OpenBlock() != signals::SignalBlock(s)) signals::OpenSignalFile(channel, signals::SignalBlock(s));
}

}  // namespace

int16_t ScratchPriceRow(float price, int priceUnit) {
  return Rounded(priceUnit >= database::kCoarsestPriceUnit ? price / 10.0f : price);
}

float ScratchPriceOf(int16_t row, int priceUnit) {
  return static_cast<float>(row) * (priceUnit >= database::kCoarsestPriceUnit ? 10.0f : 1.0f);
}

bool ShareStage(shell::Tlx& t, int s, platform::RecordFile& scratch, signals::SignalChannel& channel) {
  const int n = t.Update.period;
  TakeShare(t, s, channel);
  database::PriceFile prices(t.Dir());
  if (t.ShareIndexCode[static_cast<size_t>(s)] == 0.0f) {
    // The stored value itself is carried forward.
    prices.File().WriteInt16(database::BlockRecordNo(s, n), n >= 2 ? prices.ReadStored(s, n - 1) : int16_t{0});
    return false;
  }
  ShareInputs in(prices, channel, s, n);
  database::SectorFile sectors(t.Dir());
  const TakenPrice taken = TakePrice(t, s, in, prices, channel, sectors, scratch);
  const FiledPeriod filed = FilePeriod(t, s, taken, in, prices, channel, scratch);
  signals::KeepLatestPeriod(t, filed.indicators);
  if (t.Update.replication) return false;
  GraphLatestPeriod(t, filed.indicators.indicatorValue);
  ShowAnalysis(t.Out(), AnalysisOf(t, s, taken.reference, filed));
  return true;
}

}  // namespace tlx::update
