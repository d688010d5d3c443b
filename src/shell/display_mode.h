// Finding the best graphics mode the display offers.
#pragma once

namespace tlx::shell {

struct Tlx;

// Tries modes 2, 8 and 9 and records the highest that works in slot 18 (2 when none works). On a
// first run (slot 17 not 1) it ends with the installation screen and the end of the program;
// otherwise it saves the parameters and returns, and the caller goes on to the signal-system menu.
void DetectGraphMode(Tlx& t);

// The installation-complete screen; ends the program.
[[noreturn]] void ShowInstallComplete(Tlx& t);

}  // namespace tlx::shell
