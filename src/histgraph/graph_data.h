// The data of a historic graph: the choices that steer the historic graph routine and LoadGraphData,
// which fills PriceSeries, GraphSignals and FtseWindow for one share or sector over the graph window
// and works out the vertical scale.
//
// The window is the last 50 + ExtraPeriods periods up to the current period (slot 2); a fifty-period
// window is widened to 100 points, each period on two neighbouring points. Points whose period lies
// before period 1 (a system with fewer periods than the window) hold no value: every array is 0
// there, the scale leaves them out, and the displays start their lines and the cursor at FirstPoint.
#pragma once

#include <string>

#include "graphs/graph_type.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::histgraph {

// GraphSubject codes.
inline constexpr int kSubjectFinish = 0;
inline constexpr int kSubjectShare = 2;
inline constexpr int kSubjectSector = 3;
inline constexpr int kSubjectAllShares = 4;
inline constexpr int kSubjectAllSectors = 5;

// The graph menus' codes that choose no graph: the second menu, and leaving it.
inline constexpr int kTypeSecondMenu = 8;
inline constexpr int kTypeQuit = 99;
// The graph types with a meaning of their own to the routine.
inline constexpr graphs::GraphType kTypeCoppock = graphs::GraphType::kCoppock;
inline constexpr graphs::GraphType kTypePointFigure = graphs::GraphType::kPointFigure;
inline constexpr graphs::GraphType kTypeMulti = graphs::GraphType::kMulti;

struct GraphState {
  int GraphSubject = kSubjectShare;
  graphs::GraphType GraphType = graphs::GraphType::kNone;
  int ExtraPeriods = 0;    // 0: fifty periods, 50: a hundred
  int GraphsFromLoad = 0;  // graphs drawn from the data now loaded; 0: read again
  int RepeatMode = 0;      // -1 at the historic menu, 10 after F10 until that graph is drawn
  float GraphLow = 0.0f;
  float GraphHigh = 0.0f;
  // The smallest value above 0 of those the scale was worked out from (0: none), the bottom of a
  // semi-log axis whose GraphLow is 0.
  float GraphLowAboveZero = 0.0f;
  float SectorBase = 0.0f;
  std::string SectorName;
  // The first of points 1..100 whose period is on file (1 when the window lies wholly on file).
  int FirstPoint = 1;
  // The window position (1..50 + ExtraPeriods) of FtseWindow's first period on file.
  int FirstPosition = 1;
  // Whether the window holds an FTSE 100 value anywhere (otherwise the FTSE and sector lines cannot
  // be rebased and are left out).
  bool FtseKnown = true;
};

// The first point 1..100 whose period (current period `current`, extra periods 0 or 50) is 1 or
// later; 101 when none is.
int FirstPointOnFile(int current, int extraPeriods);

// Reads what the subject needs (the share's prices and signal rows only for a share subject and
// RunMode below 7; the sector and FTSE series unless the graph does not use them), widens a
// fifty-period window and sets GraphLow .. GraphHigh, SectorBase and ShareName (all sectors four to
// a screen).
//
// Beyond the plain reading:
//   - FTSE 100 values of 0 (no price) take the last value known before them, leading ones the first
//     value known, so the rebasing of the FTSE line never divides by 0;
//   - a sector subject's own series takes, where the sector has no value, its last value known
//     (leading ones the first known), instead of 1;
//   - only the arrays read by this call are widened: data the price update left (already widened)
//     are never widened twice.
//   - all shares four to a screen read the FTSE 100 too (their graphs draw it), once for the run, and
//     their scale takes in the rebased FTSE line (not the sector line, which they do not draw); all
//     sectors four to a screen draw no rebased line, and their scale takes in none.
void LoadGraphData(shell::Tlx& t, GraphState& g);

// The scale range of the loaded arrays (the scale rule applied once), from points FirstPoint..100.
void WorkOutScale(shell::Tlx& t, GraphState& g);

}  // namespace tlx::histgraph
