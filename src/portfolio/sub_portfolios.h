// Sub-portfolios, one per portfolio holder, kept in tpnam.T (names) and TPORT.T (holdings), and the
// master portfolio: their sum, kept in the holding and cost fields of NAM.T so that every valuation
// of the whole portfolio sees the total.
#pragma once

#include "portfolio/holding_entry.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::portfolio {

// The multi-portfolio menu: F1 to F10. Returns false for "To Finish", true after an operation.
//
// Choices of these routines:
// - Only 1..count name a sub-portfolio: at the portfolio-number prompts a number outside that
//   range (taken to the nearest whole number) ends the operation without changing any file, as 0.
// - A quantity or amount that would take the sub-portfolio's holding record, or the master total of
//   the share in NAM.T, beyond the 16-bit range is refused and asked again.
// - A removal that would take a master total beyond the 16-bit range (the portfolio removed held a
//   negative holding that kept the others' sum in range) is refused with a message and a key,
//   leaving every file as it was.
bool MultiPortfolioMenu(shell::Tlx& t);

void CreateSubPortfolio(shell::Tlx& t);
void RemoveSubPortfolio(shell::Tlx& t);
void AmendSubHolding(shell::Tlx& t, Amendment kind);
// The master portfolio and every sub-portfolio, printed one after the other between one condensed-
// print byte and one form feed.
void PrintAllPortfolios(shell::Tlx& t);

// Rebuilds the holding and cost fields of NAM.T, shares 1..slot 1, as the sums over the
// sub-portfolios 1..count of TPORT.T (0 with no sub-portfolio). SharesHeld and HoldingCost in
// memory are left alone. A sum beyond the 16-bit range (only possible with files the routines did
// not write) is stored as the nearest value that fits.
void RecomputeMasterHoldings(shell::Tlx& t);

}  // namespace tlx::portfolio
