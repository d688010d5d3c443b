// The routines the main menu starts, one entry per choice. Each subsystem's routine is called from
// here; a choice whose routine is not part of the program yet returns to the main menu at once.
#pragma once

#include "core/tlx.h"

namespace tlx::shell {

// Hands the state the calls by which one routine runs another's work (core/routine_calls.h); done
// once, when the state is made.
void HandInRoutineCalls(Tlx& t);
// The price update (MenuChoice::kPriceUpdate) with its graph pauses.
void RunUpdateCycle(Tlx& t);
// MenuChoice::kSignals after the mode probe: the signal-system menu and the signal generation.
void RunSignalPath(Tlx& t);
// Every other choice of the main menu.
void RunMenuRoutine(Tlx& t, MenuChoice menuChoice);
// Loads the share-name records of shares 1..last into the per-share arrays (read in one step), as
// reading each with ShareNo set to it in turn would.
void ReadShareRecordsHook(Tlx& t, int last);

}  // namespace tlx::shell
