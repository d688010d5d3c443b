// The weekly (or daily) price update: the date of the new period, the sector index values, each
// share's price with its checks, the analysis of each share as its price arrives, and the summary
// with the filing of the new period. The run pauses after each analysed share so that the main
// module can show the share's graph; RunMode carries the protocol (kFreshStart, kResume, kPause,
// kOver).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tlx::platform {
class RecordFile;
}

namespace tlx::signals {
class SignalChannel;
}

namespace tlx::shell {
struct Tlx;
}

namespace tlx::update {

inline constexpr const char* kScratchFile = "\\T\\ttemp.t";

// The scratch file holds 14 two-byte rows a share, share s's at records 14s + 1 .. 14s + 14: rows
// 1..11 its component signals, 12 its combined level, 13 its price of the period, 14 its price one
// reference interval back. Rows 1..13 are written in one step.
inline constexpr int kScratchRowsPerShare = 14;
inline constexpr int kScratchLevelRow = 12;
inline constexpr int kScratchPriceRow = 13;
inline constexpr int kScratchReferenceRow = 14;
inline constexpr int kScratchRowsWritten = kScratchPriceRow;
// The record number of share s's scratch row `row` (1..14).
constexpr int ScratchRow(int share, int row) { return kScratchRowsPerShare * share + row; }
// The scratch row of the component signal of signal record field `field` (1..11): the field's own number.
constexpr int ScratchSignalRow(int field) { return field; }

// The scratch rows of a share's price and its reference price hold whole pence; for a share kept in
// steps of ten pence they hold tens of pence (its prices are whole tens, and beyond 32767p fit only
// so).
int16_t ScratchPriceRow(float price, int priceUnit);
float ScratchPriceOf(int16_t row, int priceUnit);

// Thrown where the update run ends at once (an Esc that the global trap did not take, an unexpected
// key at the leaders-and-laggards hard-copy question); PriceUpdateRun catches it and returns with
// RunMode::kOver.
struct UpdateEnded {};

// The update routine, called by the main module with RunMode kFreshStart or kResume (after a
// pause); returns with RunMode kPause (pause for the graph of ShareNo), kOver, or kFreshStart (E at
// the first question, nothing written).
void PriceUpdateRun(shell::Tlx& t);

// The keystroke value entry: digits and "." are taken, Backspace takes one back, Enter ends, and the
// entry ends by itself after 50 keystrokes. The text is echoed at (row, col + 1); the value (0 for
// nothing or zero) is shown at (row, col) in number style. While no key is waiting, `idleStep` (when
// given) is called once per poll until it returns false, and is run to its end before returning.
// An Esc reaching the entry throws UpdateEnded.
float EnterValue(shell::Tlx& t, int row, int col, const std::function<bool()>& idleStep);

// The numeric value of a typed text: its leading digits with at most one decimal point.
float TypedValue(const std::string& text);

// The stages, in the order of a run (exposed for the tests).
// The date dialogue; false when the user chose E.
bool DateDialogue(shell::Tlx& t);
// The sectors typed in a period, highest change over the reference interval first (equal changes in
// the order they were typed); a sector without a value one reference interval back is not ranked.
struct RankedSector {
  int sector = 0;
  float change = 0;  // per cent
};
using SectorRanking = std::vector<RankedSector>;
// The sector index values of period n and the leaders and laggards; returns the ranking they show.
SectorRanking SectorStage(shell::Tlx& t);
// Q or F: SysParam slot 24.
void ProcedureChoice(shell::Tlx& t);
// Share s: its price of period n, the analysis and the signal record. True when the share ends with
// a graph pause (a share analysed in normal mode).
bool ShareStage(shell::Tlx& t, int share, platform::RecordFile& scratch, signals::SignalChannel& signals);
// The summary, the filing question and what follows filing.
void SummaryAndFiling(shell::Tlx& t);

}  // namespace tlx::update
