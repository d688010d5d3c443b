// The historic graph plotting routine (main menu F10): the historic menu, the choice of a share or a
// sector, the graph option menus, the period and hard-copy questions, the wait screen, the loading and
// the display; and its second half, ShowSubjectGraphs, which the price update's graph pause also
// enters (RunMode 7) to show the graph of the share it has just analysed.
#pragma once

#include "histgraph/graph_data.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::histgraph {

// The least time the wait screen stands before a graph, in seconds.
inline constexpr double kWaitScreenSeconds = 2.0;

void HistoricGraphRoutine(shell::Tlx& t);

// The graph option menu, period, hard copy, wait screen, loading and display for the subject in `g`
// (ShareNo, ShareName and g.SectorName set). Returns when the user leaves the graph option menu, after
// a sector's graph, or when the share asked for after F10 is refused.
//
// With RunMode 7 (the update's graph pause, GraphSubject 2, the combined signals graph, ExtraPeriods 0) the share's
// widened prices and signal rows are already in the arrays: no menu and no wait screen come first, a
// key shows the graph (RunMode then becomes 8), and the share's own rows are never read. During the
// pause F10 (the same graph for another share) does nothing, and F6 (point and figure) draws from the
// fifty periods on hand.
void ShowSubjectGraphs(shell::Tlx& t, GraphState& g);

// Asks for a share as the historic routine does ("What Share No. ? " at row 24, column 10, after the
// share list); true with ShareNo, ShareName and g.SectorName set, false for a number out of range or a
// suppressed share.
bool ChooseShare(shell::Tlx& t, GraphState& g);

// The period question ("For Fifty ... Enter F" / "For Hundred ... Enter H"): ExtraPeriods 0 or 50.
void AskPeriod(shell::Tlx& t, GraphState& g);
// The hard-copy question (not asked when the graph mode is 2): slot 22 = 1 (with the printer reminder)
// for H or h, else 2.
void AskHardCopy(shell::Tlx& t);
// The graph's screen mode: slot 18, or mode 2 for a hard copy (unless the mode is 3); foreground 14 in the
// colour modes.
void SwitchToGraphMode(shell::Tlx& t);

// The first 15 (share's sector) or 20 (chosen sector) characters of a sector's name.
std::string SectorNameOf(shell::Tlx& t, int sector, size_t length);

// The run of all shares (suppressed ones passed over) or all sectors in use four to a screen (historic
// menu F4..F7): the period and hard-copy questions once before the first graph, then each subject's
// data loaded and drawn in the next quarter of the screen, until the last or until the user quits.
// Slot 29 counts the graphs and is 0 again however the run ends.
void FourToAScreen(shell::Tlx& t, GraphState& g);

}  // namespace tlx::histgraph
