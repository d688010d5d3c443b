// The graphs of one share or one sector index: prices and moving averages (1), relative strength to
// the FTSE 100 (2), the long-term channel (3), weighted moving averages (4), relative strength index
// (5), trend movement index (6), prices and combined signals (7), the split screen (9), the relative
// price with beta (11), the high / low barrier (12), the Coppock index (15); 13, 14 and 17 show only
// the common title, date line, axis figures and price legend; 16 the point-and-figure chart.
//
// A graph reads PriceSeries(1..100), the GraphSignals rows of graph_rows.h (the FTSE 100 and the sector
// among them) and the state in GraphInput; it runs until the key that ends it. The screen must already be in the
// graph's graphics mode.
//
// Points before `firstPoint` hold no value: no line, bar or cursor reaches them, and a verdict that
// needs the point one step back gets none (a blank) when that point has no value.
#pragma once

#include <string>
#include <vector>

#include "graphs/graph_frame.h"
#include "graphs/graph_labels.h"
#include "graphs/graph_type.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::graphs {

struct GraphInput {
  GraphType type = GraphType::kMovingAverages;
  bool index = false;      // a sector index, not a share
  int extraPeriods = 0;    // 0: fifty periods, 50: a hundred
  float low = 0.0f;        // GraphLow .. GraphHigh
  float high = 0.0f;
  float lowAboveZero = 0.0f;  // the smallest value above 0 of the window (GraphLowAboveZero)
  float sectorBase = 0.0f; // the sector value at the first point, which the sector line is rebased from
  int firstPoint = 1;
  std::string name;        // the share's (or index's) name
  std::string sectorName;  // the share's sector name (type 11)
};

// The title line: "Price.   " + periods + PeriodUnit + title + " Graph of Coy No." + number + name, or
// for an index "Value." + periods + PeriodUnit + " Graph of FTSE & Sector Index No." + number + name.
std::string GraphTitle(const shell::Tlx& t, const GraphInput& in);
// The title of a graph type (" Moving Averages", ...).
std::string TypeTitle(GraphType type);

// The cursor readout of types 1..7 at point i with cursor step s: the values from column 30 and the
// verdict for column 70 ("" where a rule needs point i - s and that point has no value).
std::vector<ReadoutItem> ReadoutValues(const shell::Tlx& t, GraphType type, int i);
std::string ReadoutVerdict(const shell::Tlx& t, GraphType type, int i, int s, int firstPoint);
// The channel verdict alone, from the price, centre and bands at i and i - s (pp, cp: the values at
// i - s; `back` false when i - s has no value), r = 1 + channel width / 100.
std::string ChannelVerdict(float p, float pp, float c, float cp, float upper, float lower, float r, bool back);

// The high / low barriers of type 12 over a window of n points: low(i), high(i) for i in n + 1 ..
// 100 (the lowest and highest of P(i - n) .. P(i - 1)), defined only where all those points hold a
// value.
struct Barriers {
  std::array<float, 101> low{};
  std::array<float, 101> high{};
  std::array<bool, 101> defined{};
};
Barriers HighLowBarriers(const shell::Tlx& t, int n, int firstPoint);
std::string BarrierVerdict(const shell::Tlx& t, const Barriers& b, int i, int step);

// Coppock's index of the last 160 periods of a share: M(k), k = 1..40, the 4-period sums of periods
// current - 160 + 4(k - 1) + 1 .. current - 160 + 4k; ROC(k) = M(k) / M(k - 13) x 100 - 100; K(k) the
// 10-term weighted average of ROC(k - 9) .. ROC(k) with weights 1..10 / 55. A value whose periods lie
// before the first, or whose divisor M(k - 13) is 0, is not defined, nor is any K that needs it.
struct Coppock {
  std::array<float, 41> m{};
  std::array<bool, 41> mOk{};
  std::array<float, 41> roc{};
  std::array<bool, 41> rocOk{};
  std::array<float, 41> k{};
  std::array<bool, 41> kOk{};
  float scale = 0.0f;  // the largest |K(29..40)| defined, 0 when none
};
// `price(period)` gives a period's price (periods 1..current).
Coppock CoppockIndex(int current, const std::function<float(int)>& price);

// Draws the graph and runs it until its end key.
void ShowSingleGraph(shell::Tlx& t, const GraphInput& in);

// Clears a graphics screen and its text.
void ClearGraphScreen(shell::Tlx& t);

}  // namespace tlx::graphs
