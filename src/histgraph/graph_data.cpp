#include "histgraph/graph_data.h"

#include <algorithm>
#include <cmath>

#include "database/catalogue.h"
#include "database/price_db.h"
#include "graphs/graph_frame.h"
#include "graphs/graph_rows.h"
#include "core/tlx.h"
#include "signals/signal_file.h"
#include "signals/signal_levels.h"

namespace tlx::histgraph {

namespace {

constexpr int kMaxSector = 99;
namespace Field = signals::Field;
namespace GraphRow = graphs::GraphRow;

bool ShareSubject(int subject) { return subject == kSubjectShare || subject == kSubjectAllShares; }

// Positions first..last of `series` (indexed by window position) that hold 0 take the last value
// known before them; leading ones the first value known. False when none is known.
template <typename Get, typename Set>
bool FillFromLastKnown(int first, int last, Get get, Set set) {
  int known = 0;
  for (int i = first; i <= last && known == 0; ++i) {
    if (get(i) != 0.0f) known = i;
  }
  if (known == 0) return false;
  float value = get(known);
  for (int i = first; i <= last; ++i) {
    if (get(i) == 0.0f) {
      set(i, value);
    } else {
      value = get(i);
    }
  }
  return true;
}

// Every period on two neighbouring points: position m goes to 2m and 2m - 1.
void Widen(std::array<float, 101>& row) {
  for (int m = 50; m >= 1; --m) row[static_cast<size_t>(2 * m)] = row[static_cast<size_t>(m)];
  for (int m = 1; m <= 50; ++m) row[static_cast<size_t>(2 * m - 1)] = row[static_cast<size_t>(2 * m)];
}

void WidenPrices(shell::Tlx& t) {
  for (int m = 50; m >= 1; --m) t.PriceSeries[static_cast<size_t>(2 * m)] = t.PriceSeries[static_cast<size_t>(m)];
  for (int m = 1; m <= 50; ++m) {
    t.PriceSeries[static_cast<size_t>(2 * m - 1)] = t.PriceSeries[static_cast<size_t>(2 * m)];
  }
}

}  // namespace

int FirstPointOnFile(int current, int extraPeriods) {
  for (int p = 1; p <= graphs::kPoints; ++p) {
    if (graphs::PointPeriod(p, current, extraPeriods) >= 1) return p;
  }
  return graphs::kPoints + 1;
}

namespace {

// The graph window: positions 1 .. length show periods before + 1 .. before + length.
struct GraphWindow {
  int before = 0;  // the period of window position 0
  int length = 50;
};

// Share n's prices and the rows of its signal record's fields over the window (positions before period 1 hold 0), with
// the channel around the centre.
void LoadShareWindow(shell::Tlx& t, int n, const GraphWindow& w) {
  auto& sig = t.GraphSignals;
  const float width = t.ChannelWidth();
  database::PriceFile prices(t.Dir());
  signals::SignalChannel channel(t.Dir());
  signals::OpenSignalFile(channel, signals::SignalBlock(n));
  for (int i = 1; i <= w.length; ++i) {
    const int j = w.before + i;
    const auto c = static_cast<size_t>(i);
    if (j < 1) {
      t.PriceSeries[c] = 0.0f;
      for (int r = 1; r <= signals::kSignalFields; ++r) sig[static_cast<size_t>(r)][c] = 0.0f;
      continue;
    }
    const float price = prices.ReadPrice(n, j);
    t.PriceSeries[c] = price < 0.5f ? 0.0f : price;
    const signals::SignalRecord rec = channel.Read(n, j);
    for (int r = 1; r <= signals::kSignalFields; ++r) sig[static_cast<size_t>(r)][c] = channel.Value(n, rec, r);
    sig[Field::kCombined][c] = signals::LimitCombined(sig[Field::kCombined][c]);
    sig[GraphRow::kUpperBand][c] = sig[Field::kChannelCentre][c] * (1.0f + width / 100.0f);
    sig[GraphRow::kLowerBand][c] = sig[Field::kChannelCentre][c] * (1.0f - width / 100.0f);
  }
}

// Sector s's values over the window into the sector row: 0 before period 1, at least 1 after (1 for
// no sector); a graph of a sector itself takes them as its prices too, a gap filled from the last
// value known.
void LoadSectorSeries(shell::Tlx& t, const GraphState& g, int s, const GraphWindow& w) {
  auto& sig = t.GraphSignals;
  {
    database::SectorFile sectors(t.Dir());
    for (int i = 1; i <= w.length; ++i) {
      const int j = w.before + i;
      float v = 0.0f;
      if (j >= 1) {
        v = 1.0f;
        if (s >= 1 && s <= kMaxSector) v = std::max(1.0f, std::floor(sectors.ReadSectorValue(s, j)));
      }
      sig[GraphRow::kSector][static_cast<size_t>(i)] = v;
    }
  }
  if (ShareSubject(g.GraphSubject)) return;
  for (int i = 1; i <= w.length; ++i) {
    const float v = sig[GraphRow::kSector][static_cast<size_t>(i)];
    t.PriceSeries[static_cast<size_t>(i)] = v == 1.0f ? 0.0f : v;
  }
  FillFromLastKnown(
      g.FirstPosition, w.length, [&](int i) { return t.PriceSeries[static_cast<size_t>(i)]; },
      [&](int i, float v) { t.PriceSeries[static_cast<size_t>(i)] = v; });
  for (int i = g.FirstPosition; i <= w.length; ++i) {
    if (t.PriceSeries[static_cast<size_t>(i)] == 0.0f) t.PriceSeries[static_cast<size_t>(i)] = 1.0f;
  }
}

// The FTSE 100 over the window into FtseWindow, a gap filled from the last price known (whether any
// is, into FtseKnown); a later graph of a four-to-a-screen run reuses the series of the first.
void LoadFtseSeries(shell::Tlx& t, GraphState& g, const GraphWindow& w) {
  const bool laterOfRun = g.GraphType == kTypeMulti && t.GraphCount() != 1.0f;
  if (laterOfRun) return;
  database::PriceFile prices(t.Dir());
  for (int i = 1; i <= w.length; ++i) {
    const int j = w.before + i;
    t.FtseWindow[static_cast<size_t>(i)] = j >= 1 ? prices.ReadPrice(1, j) : 0.0f;
  }
  g.FtseKnown = FillFromLastKnown(
      g.FirstPosition, w.length, [&](int i) { return t.FtseWindow[static_cast<size_t>(i)]; },
      [&](int i, float v) { t.FtseWindow[static_cast<size_t>(i)] = v; });
}

// The sector and FTSE 100 series (also for all shares four to a screen, whose graphs draw the FTSE 100
// rebased to each share): the FTSE 100 row and the sector row (the FTSE 100 where there is no
// sector), and the base the sector is drawn from.
void LoadSeries(shell::Tlx& t, GraphState& g, int n, const GraphWindow& w) {
  auto& sig = t.GraphSignals;
  const int s = ShareSubject(g.GraphSubject) ? static_cast<int>(t.ShareSectorNo[static_cast<size_t>(std::clamp(n, 0, shell::kMaxShares))])
                                             : n;
  if (g.GraphSubject == kSubjectAllSectors && s >= 1 && s <= kMaxSector) {
    t.ShareName = database::ReadSectorRecordAt(t.Dir(), s).name.substr(0, 20);
  }
  LoadSectorSeries(t, g, s, w);
  LoadFtseSeries(t, g, w);
  for (int i = 1; i <= w.length; ++i) {
    const auto c = static_cast<size_t>(i);
    sig[GraphRow::kFtse][c] = t.FtseWindow[c];
    if (sig[GraphRow::kSector][c] == 1.0f) sig[GraphRow::kSector][c] = t.FtseWindow[c];
  }
  const auto first = static_cast<size_t>(g.FirstPosition);
  g.SectorBase = first <= static_cast<size_t>(w.length) && sig[GraphRow::kSector][first] > 1.0f
                     ? sig[GraphRow::kSector][first]
                     : t.FtseWindow[first];
}

}  // namespace

void LoadGraphData(shell::Tlx& t, GraphState& g) {
  const int k = t.Period();
  const int extra = g.ExtraPeriods == 50 ? 50 : 0;
  const GraphWindow w{k - 50 - extra, 50 + extra};
  const int n = t.ShareNo;
  auto& sig = t.GraphSignals;
  g.FirstPoint = FirstPointOnFile(k, extra);
  g.FirstPosition = std::max(1, 1 - w.before);

  const bool readShare = ShareSubject(g.GraphSubject) && !shell::InGraphPause(t.RunMode) && n >= 1 && n <= shell::kMaxShares;
  if (readShare) LoadShareWindow(t, n, w);
  const bool readSeries = !(g.GraphType == kTypePointFigure && g.GraphSubject == kSubjectShare);
  if (readSeries) LoadSeries(t, g, n, w);

  // The widening of a fifty-period window, of the arrays read here.
  if (extra == 0) {
    if (readShare || (readSeries && !ShareSubject(g.GraphSubject))) WidenPrices(t);
    if (readShare) {
      for (int r = 1; r <= signals::kSignalFields; ++r) {
        if (r != GraphRow::kFtse) Widen(sig[static_cast<size_t>(r)]);
      }
    }
    if (readSeries) {
      Widen(sig[GraphRow::kFtse]);
      Widen(sig[GraphRow::kSector]);
    }
  }
  // Points before period 1 hold nothing, whoever filled the arrays.
  for (int p = 1; p < g.FirstPoint && p <= graphs::kPoints; ++p) {
    t.PriceSeries[static_cast<size_t>(p)] = 0.0f;
    for (int r = 1; r <= GraphRow::kLast; ++r) sig[static_cast<size_t>(r)][static_cast<size_t>(p)] = 0.0f;
  }

  WorkOutScale(t, g);
}

void WorkOutScale(shell::Tlx& t, GraphState& g) {
  const float width = t.ChannelWidth();
  const auto& sig = t.GraphSignals;
  float low = 10000.0f;
  float high = -10000.0f;
  bool any = false;
  float aboveZero = 0.0f;
  auto lowest = [&](float v) {
    low = std::min(low, v);
    if (v > 0.0f && (aboveZero == 0.0f || v < aboveZero)) aboveZero = v;
  };
  auto both = [&](float v) {
    if (!std::isfinite(v)) return;
    lowest(v);
    high = std::max(high, v);
    any = true;
  };
  const bool share = ShareSubject(g.GraphSubject);
  // The rebased lines where the graph draws them: four to a screen draws the FTSE 100 for a share only.
  const bool multi = g.GraphType == kTypeMulti;
  const bool ftseLine = g.GraphType != kTypePointFigure && !(multi && !share);
  const bool sectorLine = share && g.GraphType != kTypePointFigure && !multi;
  const auto first = static_cast<size_t>(std::clamp(g.FirstPoint, 1, graphs::kPoints));
  const float p1 = t.PriceSeries[first];
  const float ftseBase = t.FtseWindow[static_cast<size_t>(std::clamp(g.FirstPosition, 1, 100))];
  for (int p = g.FirstPoint; p <= graphs::kPoints; ++p) {
    const auto i = static_cast<size_t>(p);
    if (share) {
      both(t.PriceSeries[i]);
      for (int r : {Field::kShortMav, Field::kLongMav, Field::kWeightedShort, Field::kWeightedLong}) {
        both(sig[static_cast<size_t>(r)][i]);
      }
      const float up = sig[Field::kChannelCentre][i] * (1.0f + width / 100.0f);
      const float down = sig[Field::kChannelCentre][i] * (1.0f - width / 100.0f);
      if (std::isfinite(up)) high = std::max(high, up);
      if (std::isfinite(down)) lowest(down);
    } else {
      both(t.PriceSeries[i]);
    }
    if (ftseLine && g.FtseKnown && ftseBase != 0.0f) both(sig[GraphRow::kFtse][i] * p1 / ftseBase);
    if (sectorLine && g.SectorBase != 0.0f) both(sig[GraphRow::kSector][i] * p1 / g.SectorBase);
  }
  if (!any) low = high = 0.0f;
  const graphs::ValueRange range = graphs::RoundRange(low, high);
  g.GraphLow = range.low;
  g.GraphHigh = range.high;
  g.GraphLowAboveZero = aboveZero;
}

}  // namespace tlx::histgraph
