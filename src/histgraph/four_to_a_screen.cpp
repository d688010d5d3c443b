#include "histgraph/historic_graph.h"

#include <algorithm>

#include "database/catalogue.h"
#include "graphs/graph_rows.h"
#include "graphs/multi_graph.h"
#include "platform/keyboard.h"
#include "core/tlx.h"

namespace tlx::histgraph {

namespace {

constexpr int kLastSector = 99;

// Whether subject k of the run is drawn: a share that is not suppressed (its catalogue record read), or a
// sector in use.
bool Kept(shell::Tlx& t, const GraphState& g, int k) {
  if (g.GraphSubject == kSubjectAllSectors) return database::ReadSectorRecordAt(t.Dir(), k).majorSector > 0;
  t.ShareNo = k;
  database::ReadShareRecord(t);
  return t.ShareIndexCode[static_cast<size_t>(k)] != 0.0f;
}

// Puts the count back and the text screen up however the run is left (Esc included), so that no later
// graph takes itself for a graph of a run.
struct RunEnd {
  shell::Tlx& t;
  ~RunEnd() {
    t.GraphCount() = 0;
    if (t.m.graphics.InGraphics()) {
      t.m.graphics.Clear();
      t.m.graphics.SetTextMode();
    }
    t.Out().Cls();
  }
};

}  // namespace

void FourToAScreen(shell::Tlx& t, GraphState& g) {
  t.Keys().KeysOff();
  g.GraphType = kTypeMulti;
  t.Out().Cls();
  RunEnd end{t};
  const bool sectors = g.GraphSubject == kSubjectAllSectors;
  const int last = sectors ? kLastSector : std::min(t.Shares(), shell::kMaxShares);
  // Whether the last screen drawn waits to be seen (not when its last graph was frozen and let go).
  bool toHold = false;
  for (int k = 1; k <= last; ++k) {
    if (!Kept(t, g, k)) continue;
    t.ShareNo = k;
    t.GraphCount() += 1;
    const bool first = t.GraphCount() <= 1.0f;
    if (first) {
      AskPeriod(t, g);
      AskHardCopy(t);
    }
    LoadGraphData(t, g);
    if (first) SwitchToGraphMode(t);

    graphs::MultiGraph m;
    m.price = t.PriceSeries;
    if (!sectors && g.FtseKnown) m.ftse = t.GraphSignals[graphs::GraphRow::kFtse];
    m.low = g.GraphLow;
    m.high = g.GraphHigh;
    m.lowAboveZero = g.GraphLowAboveZero;
    m.number = k;
    m.name = t.ShareName;
    m.sectors = sectors;
    m.periods = 50 + g.ExtraPeriods;
    m.firstPoint = g.FirstPoint;
    const graphs::MultiGraphEnd shown = graphs::ShowMultiGraph(t, m);
    if (shown == graphs::MultiGraphEnd::kQuit) return;
    toHold = shown == graphs::MultiGraphEnd::kNext;
  }
  if (toHold) graphs::HoldLastMultiGraphs(t);
}

}  // namespace tlx::histgraph
