// The kinds of graph the graph routines draw, numbered as the graph menus choose them.
#pragma once

namespace tlx::graphs {

enum class GraphType {
  kNone = 0,                // none chosen yet
  kMovingAverages = 1,      // prices and moving averages
  kRelativeStrength = 2,    // prices and relative strength to the FTSE 100 and the sector
  kChannel = 3,             // prices and the long-term channel
  kWeightedAverages = 4,    // prices and weighted moving averages
  kStrengthIndex = 5,       // the relative strength index
  kTrendMovement = 6,       // the trend movement index
  kCombinedSignals = 7,     // prices and the combined signals
  kSplitScreen = 9,         // four graphs of one share on a split screen
  kRelativeWithBeta = 11,   // the price relative to the FTSE 100 and the sector, with beta
  kHighLowBarrier = 12,     // the high / low barriers
  kNotReady13 = 13,         // second-menu keys armed but not shown: the common frame alone
  kNotReady14 = 14,
  kCoppock = 15,            // Coppock's index
  kPointFigure = 16,        // the point-and-figure chart
  kNotReady17 = 17,
  kMulti = 20,              // the graphs of all shares or all sectors four to a screen
};

// The graph a menu code chooses: the graph menus' codes 1..7, 9 and 11..17 are the types' numbers.
constexpr GraphType GraphTypeOfChoice(int choice) { return static_cast<GraphType>(choice); }

// Whether a graph is one of the first menu's (1..9): its title names the axis ("Log" or "Nat").
constexpr bool OfFirstMenu(GraphType type) { return static_cast<int>(type) < 10; }

}  // namespace tlx::graphs
