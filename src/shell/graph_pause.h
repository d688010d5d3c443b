// The main module's side of the update's graph pauses: the update cycle that calls the update with
// RunMode kFreshStart, shows each analysed share's graph (or waits for a key) and resumes it with
// RunMode kResume.
#pragma once

namespace tlx::shell {
struct Tlx;
}

namespace tlx::update {

// Fills PriceSeries(1..100) with the prices of periods P - 49 .. P (P = SysParam slot 2), each
// period twice; every source price is read before any is overwritten, and a period before the first
// gives 0.
void BuildGraphWindow(shell::Tlx& t);

// The whole update cycle from the main menu; returns with RunMode kIdle after showing the main menu.
void UpdateCycle(shell::Tlx& t);

}  // namespace tlx::update
