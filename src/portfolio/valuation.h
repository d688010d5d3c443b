// The portfolio valuation reports: each held share valued at the current period's price and
// compared with the previous period and with a year (or three months) earlier, listed in falling
// order of overall profit, with totals; on the screen, and on the printer as well when printed.
#pragma once

#include <string>
#include <vector>

#include "core/text_kit.h"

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

// One held share of a valuation in the numbers the report shows: the value now, a year (or three
// months) ago and a period ago in pounds, the current price in pence, the overall profit and its
// percentage of the cost (0 when the cost is not above 0).
struct ValuedShare {
  int share = 0;
  std::string name;  // as the report shows it (the first 15 characters)
  float shares = 0, cost = 0, price = 0, yearAgo = 0, lastPeriod = 0, value = 0, profit = 0, percent = 0;
};
struct Figures {
  std::vector<ValuedShare> lines;  // in the report's order
  float cost = 0, yearAgo = 0, lastPeriod = 0, value = 0, profit = 0, percent = 0;  // the totals
  bool threeMonths = false;  // compared with 60 periods earlier (the "3 Mth" columns)
  int distance = 52;
};

// The figures of the single portfolio, or of the master portfolio (`master`), as their reports
// compute them (the per-share arrays and PriceSeries are used as the reports use them).
Figures PortfolioFigures(shell::Tlx& t, bool master);

}  // namespace tlx::portfolio
