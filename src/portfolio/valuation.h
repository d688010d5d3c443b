// The portfolio valuation reports: each held share valued at the current period's price and
// compared with the previous period and with a year (or three months) earlier, listed in falling
// order of overall profit, with totals; on the screen, and on the printer as well when printed.
#pragma once

#include "core/text_kit.h"
#include "services/holding_values.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::portfolio {

// The single portfolio, or the master portfolio while sub-portfolios exist: the holdings in
// SharesHeld and HoldingCost, compared with 52 periods earlier. Opens DB.T itself; ends with
// "Press any Key to Continue" and a key. The price update runs it at the end of every update.
//
// Choices of this report (shared by the sub and master reports):
// - With fewer periods stored than the comparison needs (the current period k at most 52, or 60,
//   or k = 1 for the previous period), the comparison is made with period 1, the earliest price
//   stored, so the profit columns show the change since the first period rather than reading
//   into another share's block of DB.T. With no period stored at all, every price is 0.
// - The screen's date heading is UpdateDate when an update has been made in this run, and otherwise
//   the current period's date as filed (blank while no period is stored), as on the printed copy.
// - The values a period ago and a year ago are worked out as the value now is, from the same
//   holding, so a price that has not moved shows no profit whatever the holding's unit.
// `screen` is the colours of the caller's screen, which the printer reminder is drawn in.
void PortfolioValuation(shell::Tlx& t, bool printed, shell::TextStyle screen);

// Sub-portfolio p (1..count): the holdings from TPORT.T. In daily mode (slot 20 not 0) it compares
// with 60 periods earlier under the "3 Mth" labels. `all` (the print of all portfolios) ends with
// three empty printed lines instead of the form feed and the key.
void SubPortfolioValuation(shell::Tlx& t, int portfolio, bool printed, bool all);

// The master portfolio: the holdings in SharesHeld and HoldingCost, compared as the sub report.
void MasterPortfolioValuation(shell::Tlx& t, bool printed, bool all);

}  // namespace tlx::portfolio
