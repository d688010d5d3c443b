// The signal generation routine: the signal-system menu, the parameter dialogue, the first period
// and the share range, then for every share the history passes of the chosen system over its
// stored prices, filed in the signal files.
#pragma once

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
//
// The shares are computed by `threads` threads (SignalThreads of the run's work when 0) ahead of
// the filing, which stays on the calling thread in share order: the screen, the program state and
// the files end up byte for byte as a run on one thread leaves them, and an Esc leaves nothing filed
// for the shares after the one it follows. Each signal file is written whole, through a temporary
// file and a rename, once the run has filed its block's shares (or is ended by Esc or a failure),
// so a run cut short leaves each file as it was or as the run made it.
void GenerateSignals(shell::Tlx& t, int systemChoice, float firstSignalPeriod, int firstShare, int lastShare,
                     int threads = 0);

// For tests: every helper thread of the later runs waits `microseconds` before each share it
// computes, as a helper on a processor that has to wake first does, so that the filing thread takes
// its shares over (0, the default, for none).
void SetSignalHelperDelay(int microseconds);

// The number of threads that compute a signal generation run of `shares` shares over `periods`
// periods (the main thread among them): one for each 16 shares of 520 periods of work, at most one
// per CPU of `cpus` (by default those the process may run on, its affinity, that the machine's
// other work leaves free) and at most 8, at least 1.
int SignalThreads(int shares = 128, int periods = 520, int cpus = 0);

// The printed length, in a progress line, of a price held as tenths of a penny (0 and more): the
// number text of tenths / 10 and its trailing blank.
inline int PrintedTenthsLength(int tenths) {
  // A blank, the whole pence (none below one penny, "0" for nothing), the point and the tenth when
  // there is one, a blank.
  const int whole = static_cast<int>(tenths == 0) + static_cast<int>(tenths >= 10) + static_cast<int>(tenths >= 100) +
                    static_cast<int>(tenths >= 1000) + static_cast<int>(tenths >= 10000) +
                    static_cast<int>(tenths >= 100000) + static_cast<int>(tenths >= 1000000);
  return 2 + whole + 2 * static_cast<int>(tenths % 10 != 0);
}

// Share s's signal history recomputed as the signal generation computes and files it for All
// Indices, from the first period the windows allow, without any screen: used when the share's
// records have moved to a coarser price unit.
void RecomputeShareSignals(shell::Tlx& t, int share);

}  // namespace tlx::signals
