// The routines the main menu starts, one entry per choice. Each subsystem's routine is called from
// here; a choice whose routine is not part of the program yet returns to the main menu at once.
#pragma once

namespace tlx::shell {

struct Tlx;

// MenuChoice 1: the price update with its graph pauses.
void RunUpdateCycle(Tlx& t);
// MenuChoice 6 after the mode probe: the signal-system menu and the signal generation.
void RunSignalPath(Tlx& t);
// MenuChoice 3, 5, 7, 8, 9, 10, 11.
void RunMenuRoutine(Tlx& t, int menuChoice);
// Loads the share-name records of shares 1..last into the per-share arrays (read in one step), as
// reading each with ShareNo set to it in turn would.
void ReadShareRecordsHook(Tlx& t, int last);

// Whether the routine of a main-menu choice is part of the program yet.
bool MenuRoutineBuilt(int menuChoice);

}  // namespace tlx::shell
