// The multi graphs: many shares, or many sector indices, four to a screen. Each call draws one graph into
// the next quarter of the screen (graph number SysParam slot 29, counted by the caller): 1 upper left,
// 2 lower left, 3 upper right, 4 lower right, 5 upper left again, and so on. Drawing a graph clears only
// its own quarter, so the screen always shows the last four graphs.
//
// A share's graph has its price line, bars at every fourth point and the FTSE 100 rebased to the share's
// first price; a sector's graph has its index line only (sectors have no signal records, so there is no
// channel of theirs to draw). From the fourth graph on the keyboard is looked at without waiting: Q quits
// the walk, any other key freezes the display until the next key (Q quits then too). The last screen
// of a walk is held frozen until a key, so that it can be seen however few graphs it has.
//
// So that the graphs of a walk can be followed and frozen, each stands on the screen at least
// kMultiGraphSeconds before the keyboard is looked at and the next is drawn.
#pragma once

#include <span>
#include <string_view>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::graphs {

inline constexpr double kMultiGraphSeconds = 0.3;

// The place of graph number `count` on the screen.
struct MultiQuarter {
  int q = 1;          // count - 4 INT(count / 4): 1 upper left, 2 lower left, 3 upper right, 0 lower right
  int a = 0;          // column of the screen: 0 left, 1 right
  int b = 1;          // row of the screen: 1 upper, 0 lower
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the graph window that puts the plot in the quarter
  int labelRow = 12;  // the name label's text row and column (1-based)
  int labelCol = 15;
};
MultiQuarter QuarterOf(int count);

struct MultiGraph {
  // P(1..100), index 0 unused.
  std::span<const float> price;
  // Shares: the FTSE 100 F(1..100), index 0 unused; empty when no FTSE series is known (no line then).
  std::span<const float> ftse;
  float low = 0.0f;
  float high = 0.0f;
  float lowAboveZero = 0.0f;  // the smallest value above 0 of the graph's values
  int number = 0;
  std::string_view name;
  bool sectors = false;
  int periods = 50;    // 50 + extra periods
  int firstPoint = 1;  // the first point with a value (points before it lie before the first period)
};

// kHeld: the display was frozen and a key let it go on.
enum class MultiGraphEnd { kNext, kQuit, kHeld };

// Draws one multi graph in the quarter of SysParam slot 29 on the graphics screen (already in its mode),
// in the scale of slot 21 (2 semi-log, otherwise natural). On kQuit the screen is cleared, the text mode
// is back and slot 29 is 0.
MultiGraphEnd ShowMultiGraph(shell::Tlx& t, const MultiGraph& graph);

// The end of a walk: the last screen stays, frozen under "Q to Quit.      Any Other Key to Continue.",
// until a key (any key ends the walk).
void HoldLastMultiGraphs(shell::Tlx& t);

}  // namespace tlx::graphs
