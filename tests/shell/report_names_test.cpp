// Print jobs are named after the report title they print, else after the routine that printed them.
#include "shell/report_names.h"

#include <gtest/gtest.h>

#include "core/tlx.h"

namespace tlx::shell {
namespace {

TEST(ReportNames, TheEarliestKnownTitleNamesTheJob) {
  struct Case {
    const char* text;
    MenuChoice menuChoice;
    const char* name;
  };
  const Case cases[] = {
      {"Current Date & Time  12-24-2026\n  Summary Print of Current Status of All Shares on System\n", MenuChoice::kPriceUpdate,
       "update-summary"},
      {"   Leaders & Laggards over Past Year at Week No  30 18/12/26\n", MenuChoice::kPriceUpdate, "leaders-and-laggards"},
      {"  Complete Price History Print  12-24-2026\n Short MAV  COMPOSITE\n", MenuChoice::kPrintRoutine, "signal-listing"},
      {"  Complete Price History Print  12-24-2026\n Wghted Short  Wghted Long\n", MenuChoice::kPrintRoutine, "signal-values"},
      // The values listing (prices, signal values and signals) holds both the signals and the values.
      {"  Complete Price History Print  12-24-2026\n Short MAV  COMPOSITE\n Wghted Short  Wghted Long\n",
       MenuChoice::kPrintRoutine, "signal-values"},
      // The values listing abandoned before its first share's values: its opening line names it.
      {"  Complete Price History Print  12-24-2026\nTrend Measures or RSI's in range -400 to 400 are weak signals either way.\n"
       " Short MAV  COMPOSITE\n",
       MenuChoice::kPrintRoutine, "signal-values"},
      {"  Complete Price History Print  12-24-2026\nDate  FTSE\n", MenuChoice::kPrintRoutine, "long-term-summary"},
      {"   Master Portfolio Valuation\n   Sub Portfolio Valuation for 1 GROWTH\n", MenuChoice::kPortfolio, "master-portfolio-valuation"},
      {"   Sub Portfolio Valuation for 2 INCOME\n", MenuChoice::kPortfolio, "sub-portfolio-valuation"},
      {"   Portfolio Valuation\n", MenuChoice::kPriceUpdate, "portfolio-valuation"},
      {"  Earnings per share  Dividend\n 1 FTSE", MenuChoice::kRevision, "share-details"},
      // The list of all shares' fundamentals has only its column headings.
      {"\n        HISTORIC P/E    EPS HISTORIC (P)PROSPECTIVE PE  1 YEAR PEG\n 1 FTSE", MenuChoice::kRevision,
       "fundamental-analysis"},
      {"anything", MenuChoice::kNone, "print"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportName(c.text, c.menuChoice), c.name) << c.text;
}

}  // namespace
}  // namespace tlx::shell
