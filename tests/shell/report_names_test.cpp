// Print jobs are named after the report title they print, else after the routine that printed them.
#include "shell/report_names.h"

#include <gtest/gtest.h>

namespace tlx::shell {
namespace {

TEST(ReportNames, TheEarliestKnownTitleNamesTheJob) {
  struct Case {
    const char* text;
    int menuChoice;
    const char* name;
  };
  const Case cases[] = {
      {"Current Date & Time  12-24-2026\n  Summary Print of Current Status of All Shares on System\n", 1,
       "update-summary"},
      {"   Leaders & Laggards over Past Year at Week No  30 18/12/26\n", 1, "leaders-and-laggards"},
      {"  Complete Price History Print  12-24-2026\n Short MAV  COMPOSITE\n", 3, "signal-listing"},
      {"  Complete Price History Print  12-24-2026\n Wghted Short  Wghted Long\n", 3, "signal-values"},
      {"  Complete Price History Print  12-24-2026\nDate  FTSE\n", 3, "long-term-summary"},
      {"   Master Portfolio Valuation\n   Sub Portfolio Valuation for 1 GROWTH\n", 9, "master-portfolio-valuation"},
      {"   Sub Portfolio Valuation for 2 INCOME\n", 9, "sub-portfolio-valuation"},
      {"   Portfolio Valuation\n", 1, "portfolio-valuation"},
      {"  Earnings per share  Dividend\n 1 FTSE", 8, "share-details"},
      {"anything", 0, "print"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportName(c.text, c.menuChoice), c.name) << c.text;
}

}  // namespace
}  // namespace tlx::shell
