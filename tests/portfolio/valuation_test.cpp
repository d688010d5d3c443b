// The valuation reports: the arithmetic of values and profits, the order of the listing, the report
// lines on the screen and on the printer, the comparison periods of the three variants.
#include "portfolio/valuation.h"

#include <gtest/gtest.h>

#include "database/units.h"
#include "portfolio/portfolio.h"
#include "database/portfolio_files.h"
#include "portfolio/portfolio_test_system.h"

namespace tlx::portfolio {
namespace {

using database::ShareUnits;
using database::UnitTable;

// Whether a printed line holds every text at its 1-based column.
bool HasLine(const std::string& printed, std::initializer_list<std::pair<int, std::string>> items) {
  size_t start = 0;
  while (start < printed.size()) {
    size_t end = printed.find("\r\n", start);
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(start, end - start);
    bool all = true;
    for (const auto& [col, text] : items) {
      if (line.size() < col - 1 + text.size() || line.compare(col - 1, text.size(), text) != 0) all = false;
    }
    if (all) return true;
    start = end + 2;
  }
  return false;
}

class ValuationTest : public PortfolioSystem {
 protected:
  bool Value(bool printed) { return Run("x", [&] { PortfolioValuation(t, printed, kPortfolioStyle); }); }

  // Share 2: 100 held at £40, stored 505 now, 490 a period ago, 400 a year ago; share 3: -50 held
  // at no cost, 100p throughout.
  void TwoHoldings() {
    MakeSystem(3, 60);
    SetStored(2, 60, 505);
    SetStored(2, 59, 490);
    SetStored(2, 8, 400);
    SetHolding(2, 100, 40);
    SetHolding(3, -50, 0);
  }
};

TEST_F(ValuationTest, ScreenReport) {
  TwoHoldings();
  t.UpdateDate = "22/12/26";
  ASSERT_TRUE(Value(false));
  EXPECT_EQ(Row(2), Cols({{3, "Week No.  60"}, {20, "No of"}, {29, "Current"}, {37, "Year's"}, {46, "Week's"},
                          {58, "Value"}, {68, "Profit   %"}}));
  EXPECT_EQ(Row(3), Cols({{3, "22/12/26"}, {20, "Shares"}, {29, "Price"}, {37, "Profit"}, {46, "Profit"},
                          {59, "Now"}, {70, "Overall"}}));
  // V = INT(50.5 x 100 / 100) = 50, L = 49, Y = 40, G = 10, 100 / 40 x 10 = 25 %.
  EXPECT_EQ(Row(4), Cols({{1, " 2"}, {6, "SHARE 002"}, {21, " 100"}, {28, " 50.5"}, {37, " 10"}, {46, " 1"},
                          {57, " 50"}, {68, " 10"}, {75, "  25.0"}}));
  // The oversold share is valued negative and listed by its overall profit, with no percentage.
  EXPECT_EQ(Row(5), Cols({{1, " 3"}, {6, "SHARE 003"}, {21, "-50"}, {28, " 100"}, {37, " 0"}, {46, " 0"},
                          {57, "-50"}, {68, "-50"}}));
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Row(7), Cols({{6, "Total"}, {28, " 40"}, {37, " 10"}, {46, " 1"}, {57, " 0"}, {68, "-40"},
                          {75, "-100.0"}}));
  EXPECT_EQ(Row(8), Cols({{25, "Press any Key to Continue"}}));
  EXPECT_TRUE(Printed().empty());
}

TEST_F(ValuationTest, AnUnchangedPriceGivesNoProfitAtAnyUnit) {
  struct Case {
    ShareUnits units;
    int16_t stored;     // the price at its unit
    float held, cost;   // shares and pounds
    float value;        // pounds
  };
  // 50,000 shares (in tens) at 1525p (in 1p steps) costing £762,500 (in hundreds), and others.
  for (const Case& c : {Case{ShareUnits{1, 1, 2}, 1525, 50000, 762500, 762500},
                        Case{ShareUnits{2, 2, 3}, 3001, 20000, 6000000, 6002000},
                        Case{ShareUnits{0, 1, 2}, 32767, 30010, 900000, 983337},
                        Case{ShareUnits{0, 0, 0}, 1525, 333, 500, 507}}) {
    SCOPED_TRACE(c.value);
    MakeSystem(3, 60);
    UnitTable units = UnitTable::Load(t.Dir());
    units.Set(2, c.units);
    units.Save(t.Dir());
    for (int p : {8, 59, 60}) SetStored(2, p, c.stored);
    database::ShareRecord r = Record(2);
    r.holding = c.held;
    r.cost = c.cost;
    database::WriteShareRecordAt(t.Dir(), 2, r);
    t.ShareNo = 2;
    database::ReadShareRecord(t);
    ASSERT_FLOAT_EQ(t.SharesHeld[2], c.held);
    const Figures f = PortfolioFigures(t, false);
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_FLOAT_EQ(f.lines[0].value, c.value);
    EXPECT_FLOAT_EQ(f.lines[0].lastPeriod, c.value);
    EXPECT_FLOAT_EQ(f.lines[0].yearAgo, c.value);
    EXPECT_FLOAT_EQ(f.value - f.lastPeriod, 0.0f);
  }
}

TEST_F(ValuationTest, TheScreenIsHeadedWithTheCurrentPeriodsDateWhenNoUpdateWasMade) {
  TwoHoldings();
  ASSERT_TRUE(t.UpdateDate.empty());
  ASSERT_TRUE(Value(false));
  EXPECT_EQ(At(3, 3, 10), StoredDateFor(60));
  // On a system with no period stored the heading is blank.
  MakeSystem(3, 0);
  SetHolding(2, 100, 40);
  ASSERT_TRUE(Value(false));
  EXPECT_EQ(At(3, 3, 17), std::string(17, ' '));
}

TEST_F(ValuationTest, PrintedReport) {
  TwoHoldings();
  ASSERT_TRUE(Value(true));
  const std::string want =
      "\x0f" + Cols({{20, "Portfolio Valuation"}}) + "\r\n\r\n" +
      Cols({{3, "Week No.  60 "}, {20, "No of"}, {29, "Cost"}, {37, "Current"}, {46, "Value"}, {55, "Year's"},
            {64, "Value"}, {73, "Week's"}, {85, "Value"}, {95, "Profit   %"}}) + "\r\n" +
      Cols({{3, StoredDateFor(60)}, {20, "Shares"}, {37, "Price"}, {46, "L Year"}, {55, "Profit"}, {64, "L Week"},
            {73, "Profit"}, {86, "Now"}, {97, "Overall"}}) + "\r\n\r\n" +
      Cols({{1, " 2 "}, {6, "SHARE 002      "}, {21, " 100 "}, {28, " 40 "}, {37, " 50.5 "}, {46, " 40 "},
            {55, " 10 "}, {64, " 49 "}, {73, " 1 "}, {84, " 50 "}, {95, " 10 "}, {102, "  25.0"}}) + "\r\n" +
      Cols({{1, " 3 "}, {6, "SHARE 003      "}, {21, "-50 "}, {28, " 0 "}, {37, " 100 "}, {46, "-50 "},
            {55, " 0 "}, {64, "-50 "}, {73, " 0 "}, {84, "-50 "}, {95, "-50 "}}) + "\r\n\r\n" +
      Cols({{6, "Total"}, {28, " 40 "}, {46, "-10 "}, {55, " 10 "}, {64, "-1 "}, {73, " 1 "}, {84, " 0 "},
            {95, "-40 "}, {102, "-100.0"}}) + "\r\n\x0c";
  EXPECT_EQ(Printed(), want);
  // The screen shows the report too, from the top (the printer reminder cleared the screen).
  EXPECT_EQ(At(1, 3, 12), "Week No.  60");
  EXPECT_EQ(At(3, 1, 2), " 2");
}

TEST_F(ValuationTest, EqualProfitsInShareNumberOrderAndVeryLargeLossesLeftOut) {
  MakeSystem(5, 60);
  SetHolding(4, 10, 0);  // G = 10
  SetHolding(2, 10, 0);  // G = 10
  SetHolding(5, 20, 0);  // G = 20
  SetStored(3, 60, 32767);
  SetHolding(3, -32768, 0);  // V = INT(3276.7 x -32768 / 100) = -1073710: not listed, not counted
  ASSERT_TRUE(Value(false));
  EXPECT_EQ(At(4, 1, 2), " 5");
  EXPECT_EQ(At(5, 1, 2), " 2");
  EXPECT_EQ(At(6, 1, 2), " 4");
  EXPECT_EQ(Row(7), "");
  EXPECT_EQ(Row(8), Cols({{6, "Total"}, {28, " 0"}, {37, " 0"}, {46, " 0"}, {57, " 40"}, {68, " 40"}}));
}

TEST_F(ValuationTest, NoHoldingsShowHeadingsAndAZeroTotal) {
  MakeSystem(3, 60);
  ASSERT_TRUE(Value(false));
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), Cols({{6, "Total"}, {28, " 0"}, {37, " 0"}, {46, " 0"}, {57, " 0"}, {68, " 0"}}));
  EXPECT_EQ(Row(6), Cols({{25, "Press any Key to Continue"}}));
}

TEST_F(ValuationTest, ComparisonBeforeAYearIsStoredUsesTheFirstPeriod) {
  MakeSystem(2, 1);
  SetStored(2, 1, 2000);
  SetHolding(2, 100, 100);
  ASSERT_TRUE(Value(true));
  // Now, the previous period and the year's comparison are all period 1: no profits but overall.
  EXPECT_EQ(Row(3), Cols({{1, " 2"}, {6, "SHARE 002"}, {21, " 100"}, {28, " 200"}, {37, " 0"}, {46, " 0"},
                          {57, " 200"}, {68, " 100"}, {75, " 100.0"}}));
}

// In daily mode the single report still compares with 52 periods earlier under the year labels;
// the sub and master reports compare with 60 under the three-month labels.
TEST_F(ValuationTest, DailyModeComparisons) {
  MakeSystem(2, 70, true);
  SetStored(2, 70 - 52, 500);  // year's comparison of the single report
  SetStored(2, 70 - 60, 800);  // three months' comparison of the sub and master reports
  SetHolding(2, 100, 0);
  {
    PortfolioFiles files(t.Dir());
    files.WriteName(1, "HOLDER");
    files.WriteHolding(1, 2, Holding{100, 0});
  }
  t.SysParam[19] = 1;

  ASSERT_TRUE(Value(true));
  EXPECT_EQ(At(1, 37, 6), "Year's");
  EXPECT_EQ(At(3, 37, 4), " 50 ");  // V - Y = 100 - 50
  EXPECT_TRUE(HasLine(Printed(), {{3, StoredDateFor(70)}, {20, "Shares"}, {37, "Price"}, {46, "L Year"}, {55, "Profit"},
                                 {64, "L Day "}}));
  EXPECT_TRUE(HasLine(Printed(), {{3, "Day  No.  70 "}, {20, "No of"}, {29, "Cost"}, {37, "Current"}, {46, "Value"},
                                 {55, "Year's"}, {64, "Value"}, {73, "Day 's"}}));

  size_t mark = Printed().size();
  ASSERT_TRUE(Run("x", [&] { SubPortfolioValuation(t, 1, true, false); }));
  EXPECT_EQ(Row(2), Cols({{20, "Valuation of Sub Portfolio 1 HOLDER"}}));
  EXPECT_EQ(At(3, 38, 5), "3 Mth");
  EXPECT_EQ(At(5, 37, 4), " 20 ");  // V - Y = 100 - 80
  const std::string sub = Printed().substr(mark);
  EXPECT_EQ(sub.substr(0, 1), " ");  // no condensed print for a sub report printed alone
  EXPECT_EQ(sub.back(), '\x0c');
  EXPECT_NE(sub.find(Cols({{30, "Sub Portfolio Valuation for 1 HOLDER"}}) + std::string(18, ' ') + "\r\n"),
            std::string::npos);
  EXPECT_TRUE(HasLine(sub, {{46, "3 Mth Ago"}, {55, "Profit"}, {64, "Yesterday"}}));
  EXPECT_TRUE(HasLine(sub, {{55, "3 Mth"}, {64, "Value"}}));

  mark = Printed().size();
  ASSERT_TRUE(Run("x", [&] { MasterPortfolioValuation(t, false, false); }));
  EXPECT_EQ(Row(2), Cols({{30, "Valuation of Master Portfolio"}}));
  EXPECT_EQ(At(3, 37, 5), "3 Mth");
  EXPECT_EQ(Row(5), "");  // the master report's empty line after the headings
  EXPECT_EQ(At(6, 37, 4), " 20 ");
  EXPECT_EQ(Printed().size(), mark);
}

TEST_F(ValuationTest, WeeklyMasterAndSubLabels) {
  MakeSystem(2, 60);
  t.SysParam[19] = 1;
  ASSERT_TRUE(Run("x", [&] { MasterPortfolioValuation(t, true, false); }));
  EXPECT_NE(Printed().find(Cols({{30, "Master Portfolio Valuation"}}) + "\r\n\r\n"), std::string::npos);
  EXPECT_TRUE(HasLine(Printed(), {{46, "L Year's"}, {55, "Profit"}, {64, "L Week"}}));
  EXPECT_EQ(At(3, 37, 6), "Year's");
  const size_t mark = Printed().size();
  ASSERT_TRUE(Run("x", [&] { SubPortfolioValuation(t, 1, true, false); }));
  EXPECT_TRUE(HasLine(Printed().substr(mark), {{46, "L Year "}, {55, "Profit"}, {64, "L Week"}}));
  EXPECT_EQ(At(3, 38, 6), "Year's");
}

}  // namespace
}  // namespace tlx::portfolio
