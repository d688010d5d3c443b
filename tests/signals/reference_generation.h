// A plain signal generation run, to hold the routine's results against: every price read as a
// record of its own, every progress line drawn, every sum formed afresh for its period, and every
// signal record read, changed and written back on its own, pass after pass.
#pragma once

namespace tlx::shell {
struct Tlx;
}

namespace tlx::signals::reference {

void ReferenceGenerateSignals(shell::Tlx& t, int systemChoice, float firstSignalPeriod, int firstShare,
                              int lastShare);

}  // namespace tlx::signals::reference
