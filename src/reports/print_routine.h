// The price and signal print routine (main menu F3): the menu of listings, the period and share
// range dialogue, the common start of every listing and the two signal listings (prices with the
// component signals and the composite signal, and in addition the stored signal values).
#pragma once

#include <array>

#include "signals/signal_file.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::reports {

// Option codes, kept in SysParam slot 25.
enum PrintOption { kFinish = 1, kPricesOnly = 2, kPricesAndSignals = 3, kSignalValues = 4, kSectorIndex = 5 };

// What a listing reads for one share and period: the price (below 0.5 taken as 0) and the eleven
// signal values v(1) .. v(11) of the period's signal record (index 0 unused).
struct PeriodValues {
  float price = 0;
  signals::FieldValues v{};
};

// The component signal of the listing for one indicator slot (a voting field, Field::kVoting) from the values
// of a period and of the one before it: +1 buy, -1 sell, 0 hold. `width` is the channel width in
// per cent (SysParam slot 7).
int ListingSignal(int slot, const PeriodValues& now, const PeriodValues& before, float width);

// The routine of main-menu choice 3. Ends with "return to main menu"; every file it opened is
// closed again.
void PriceSignalPrintRoutine(shell::Tlx& t);

}  // namespace tlx::reports
