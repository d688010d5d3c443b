// The signal generation routine: the signal-system menu, the parameter dialogue, the first period
// and the share range, then for every share the history passes of the chosen system over its
// stored prices, filed in the signal files.
#pragma once

#include <memory>

#include "database/units.h"

namespace tlx::platform {
class DataDir;
class RecordFile;
}  // namespace tlx::platform

namespace tlx::shell {
struct Tlx;
}

namespace tlx::signals {

// SystemChoice of a function key of the signal-system menu: F1 0 (finish), F2 1, F3 2, F4 3, F5 4,
// F6 5, F7 7, F8 8, F9 6 (all indices); -1 for any other key.
int SystemChoiceOfKey(int key);

// Draws the signal-system menu.
void ShowSignalSystemMenu(shell::Tlx& t);

// The F4 path of the main menu after the graphics-mode probe: the menu with F1..F9 armed, then the
// routine with the chosen system. The keys stay armed while the routine runs, and a function key
// pressed then is ignored; they are disarmed when the routine is over.
void SignalSystemPath(shell::Tlx& t);

// The routine for SystemChoice: dialogue, first period, share range and the passes.
void RunSignalGeneration(shell::Tlx& t);

// The passes of `systemChoice` for shares firstShare..lastShare from the first period asked for
// (already raised above the windows), each share's signals filed before the next share is started.
// The keyboard is polled between shares, so Esc abandons the run there. Nothing is done when
// firstShare x lastShare = 0 or lastShare < firstShare.
void GenerateSignals(shell::Tlx& t, int systemChoice, float firstSignalPeriod, int firstShare, int lastShare);

// Share-name records read as ReadShareRecord reads them (ShareName and the per-share arrays of
// ShareNo), from NAM.T kept open for a whole run instead of opened for every share.
class ShareRecordReader {
 public:
  explicit ShareRecordReader(const platform::DataDir& dir);
  ~ShareRecordReader();
  void Read(shell::Tlx& t);

 private:
  std::unique_ptr<platform::RecordFile> file_;
  database::UnitTable units_;
};

// The printed length, in a progress line, of a price held as tenths of a penny (0 and more): the
// number text of tenths / 10 and its trailing blank.
int PrintedTenthsLength(int tenths);

// Share s's signal history recomputed as the signal generation does it for All Indices, from the
// first period the windows allow, without any screen: used when the share's records have moved to
// a coarser price unit.
void RecomputeShareSignals(shell::Tlx& t, int share);

}  // namespace tlx::signals
