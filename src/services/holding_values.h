// The figures of a portfolio valuation: each held share valued at the current period's price and
// compared with the previous period and with a year (or three months) earlier, in falling order of
// overall profit, with totals. The valuation reports show them; tlx_csv exports them.
#pragma once

#include <string>
#include <vector>

namespace tlx::shell {
struct Tlx;
}

namespace tlx::portfolio {

class PortfolioFiles;

// The periods a year's comparison reaches back (weekly), and the days of a three months' one (daily).
constexpr int kYearPeriods = 52;
constexpr int kThreeMonthDays = 60;

// Whose holdings are valued: the single portfolio's, a sub-portfolio's (from TPORT.T) or the master
// portfolio's.
enum class Holdings { kSingle, kSub, kMaster };

// What a valuation compares: the holdings (sub-portfolio `portfolio`, 1..count, for kSub) and how far
// back the comparison reaches.
struct ValuationBasis {
  Holdings variant = Holdings::kSingle;
  int portfolio = 0;
  bool threeMonths = false;  // sub and master reports in daily mode
  int distance = kYearPeriods;
};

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

// The figures of a valuation: the held shares in falling order of overall profit (equal profits in
// share-number order), each share's name record read into the state as it is listed (PriceSeries
// holds the sort keys), and the totals. `files` is TPORT.T, needed for a sub-portfolio only.
Figures ValueHoldings(shell::Tlx& t, const ValuationBasis& basis, PortfolioFiles* files);

}  // namespace tlx::portfolio
