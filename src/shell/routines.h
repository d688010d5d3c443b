// The routines the main menu starts, one entry per choice. Each subsystem's routine is called from
// here; a choice whose routine is not part of the program yet returns to the main menu at once.
#pragma once

#include "shell/tlx.h"

namespace tlx::shell {

// The price update (MenuChoice::kPriceUpdate) with its graph pauses.
void RunUpdateCycle(Tlx& t);
// MenuChoice::kSignals after the mode probe: the signal-system menu and the signal generation.
void RunSignalPath(Tlx& t);
// Every other choice of the main menu.
void RunMenuRoutine(Tlx& t, MenuChoice menuChoice);
// Loads the share-name record of ShareNo into the per-share arrays.
void ReadShareRecordHook(Tlx& t);

// Whether the routine of a main-menu choice is part of the program yet.
bool MenuRoutineBuilt(MenuChoice menuChoice);

}  // namespace tlx::shell
