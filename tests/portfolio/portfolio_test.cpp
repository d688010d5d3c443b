// The single portfolio: purchases and sales in memory and in NAM.T, refusals of values that do not
// fit the 16-bit fields, and the menu that follows the number of sub-portfolios.
#include "portfolio/portfolio.h"

#include <gtest/gtest.h>

#include <sstream>

#include "demo/demo_system.h"
#include "database/portfolio_files.h"
#include "portfolio/portfolio_test_system.h"
#include "program/headless_session.h"
#include "portfolio/sub_portfolios.h"
#include "support/file_bytes.h"

namespace tlx::portfolio {
namespace {

// Drives the amendment and menu routines with scripted keys, then checks the outcome in three
// places: the text screen, the arrays held in memory and the share records on disk. The fixtures
// build a small generated system for each test, so a holding set or bought in one test does not
// reach the next. Within a test, runs share that state, which lets a sale follow a purchase. The
// last test goes through a whole headless session instead and compares the files before and after
// it. Screen dumps requested inside a script catch views that later output replaces.
const std::string kPound(1, static_cast<char>(156));

// The first argument of MakeSystem is the number of shares, so share numbers 1 to 8 are valid here
// and 9 is the first one refused.
class SinglePortfolioTest : public PortfolioSystem {
 protected:
  void SetUp() override { MakeSystem(8, 10); }
  bool Buy(std::string_view script) { return Run(script, [&] { AmendSingleHolding(t, Amendment::kPurchase); }); }
  bool Sell(std::string_view script) { return Run(script, [&] { AmendSingleHolding(t, Amendment::kSale); }); }
};

// A purchase of a number of shares that rounds to none has no average price: nothing is shown where
// "%Inf" stood (1E-38 shares for 30000 pounds).
TEST_F(SinglePortfolioTest, HoldingThatRoundsToNoShareHasNoAveragePrice) {
  ASSERT_TRUE(Buy("3<Enter>1E-38<Enter>30000<Enter>x"));
  EXPECT_EQ(Row(15), Cols({{7, "Average Price (P)"}}));
  EXPECT_EQ(Row(18), Cols({{7, "Mean Price of Holding(P)"}}));
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(Row(row).find("Inf"), std::string::npos) << row;
    EXPECT_EQ(Row(row).find("NaN"), std::string::npos) << row;
  }
  EXPECT_EQ(Record(3).holding, 0);
}

// Prices are in pence while costs are in pounds: 250 pounds for 100 shares gives 250 * 100 / 100 =
// 250.00. The closing x in the script answers the "Press any Key" prompt.
TEST_F(SinglePortfolioTest, PurchaseOnAnEmptyHoldingThenASale) {
  ASSERT_TRUE(Buy("{screen list}3<Enter>100<Enter>250<Enter>x"));
  // The share list has to come from the dump, because the rows checked below belong to the holding
  // screen that takes its place.
  const std::string list = m.frontEnd.Dumps().at(0).text;
  EXPECT_NE(list.find("Share Names - Portfolio Revision Routine"), std::string::npos);
  EXPECT_NE(list.find(" 3  SHARE 003"), std::string::npos);
  EXPECT_EQ(Row(5), Cols({{25, "Share Holding for  3 SHARE 003"}}));
  EXPECT_EQ(Row(8), Cols({{7, "No of Shares Currently Held"}, {50, " 0"}}));
  EXPECT_EQ(Row(9), Cols({{7, "Cost of Holding " + kPound}, {50, " 0"}}));
  EXPECT_EQ(Row(10), "");  // no average price without a holding
  EXPECT_EQ(Row(12), Cols({{7, "No of Shares to Add to Portfolio"}, {50, "? 100"}}));
  EXPECT_EQ(Row(14), Cols({{7, "Cost of Acquisition " + kPound}, {50, "? 250"}}));
  EXPECT_EQ(Row(15), Cols({{7, "Average Price (P)"}, {48, " 250.00"}}));
  EXPECT_EQ(Row(16), Cols({{7, "New Total of Shares Held"}, {50, " 100"}}));
  EXPECT_EQ(Row(17), Cols({{7, "New Cost of Holding"}, {50, " 250"}}));
  EXPECT_EQ(Row(18), Cols({{7, "Mean Price of Holding(P)"}, {48, " 250.00"}}));
  EXPECT_EQ(Row(21), Cols({{25, "Press any Key to Continue"}}));
  EXPECT_FLOAT_EQ(t.SharesHeld[3], 100);
  EXPECT_FLOAT_EQ(t.HoldingCost[3], 250);
  database::ShareRecord r = Record(3);
  EXPECT_EQ(r.holding, 100);
  EXPECT_EQ(r.cost, 250);
  // An amendment rewrites the record, so the fields it does not concern must come through intact.
  // The name stays padded with blanks to 24 characters.
  EXPECT_EQ(r.name, "SHARE 003" + std::string(15, ' '));
  EXPECT_EQ(r.sectorNo, 4);
  EXPECT_EQ(r.indexCode, 1003);

  // Works on the 100 shares bought above. The proceeds are taken off the cost in full: 250 - 120 =
  // 130 for the remaining 60 shares, not the 150 they would cost at the old average. The new mean
  // is 130 * 100 / 60 = 216.67.
  ASSERT_TRUE(Sell("3<Enter>40<Enter>120<Enter>x"));
  EXPECT_EQ(Row(10), Cols({{7, "Average Price Paid (P)"}, {48, " 250.00"}}));
  EXPECT_EQ(Row(12), Cols({{7, "No of Shares to Sell from Portfolio"}, {50, "? 40"}}));
  EXPECT_EQ(Row(14), Cols({{7, "Proceeds of Sale " + kPound}, {50, "? 120"}}));
  EXPECT_EQ(Row(15), Cols({{7, "Average Price (P)"}, {48, " 300.00"}}));
  EXPECT_EQ(Row(16), Cols({{7, "New Total of Shares Held"}, {50, " 60"}}));
  EXPECT_EQ(Row(17), Cols({{7, "New Cost of Holding"}, {50, " 130"}}));
  EXPECT_EQ(Row(18), Cols({{7, "Mean Price of Holding(P)"}, {48, " 216.67"}}));
  EXPECT_EQ(Record(3).holding, 60);
  EXPECT_EQ(Record(3).cost, 130);
}

// 10 - 60 = -50 shares and 50 - 90 = -40 pounds. Dividing the two would give a plausible 80 pence,
// so the blank row 18 shows that the mean depends on the holding being positive.
TEST_F(SinglePortfolioTest, SaleBeyondTheHoldingLeavesItNegativeWithoutAveragePrices) {
  SetHolding(2, 10, 50);
  ASSERT_TRUE(Sell("2<Enter>60<Enter>90<Enter>x"));
  EXPECT_EQ(Row(16), Cols({{7, "New Total of Shares Held"}, {50, "-50"}}));
  EXPECT_EQ(Row(17), Cols({{7, "New Cost of Holding"}, {50, "-40"}}));
  EXPECT_EQ(Row(18), "");
  EXPECT_EQ(Record(2).holding, -50);
  EXPECT_EQ(Record(2).cost, -40);
  EXPECT_FLOAT_EQ(t.SharesHeld[2], -50);
}

TEST_F(SinglePortfolioTest, StoredCostIsWholePoundsWhileMemoryKeepsTheFraction) {
  ASSERT_TRUE(Buy("5<Enter>3<Enter>10.5<Enter>x"));
  EXPECT_EQ(Row(15), Cols({{7, "Average Price (P)"}, {48, " 350.00"}}));
  EXPECT_FLOAT_EQ(t.HoldingCost[5], 10.5f);
  EXPECT_EQ(Record(5).cost, 10);  // nearest, halves to even
}

// An empty answer counts as 0 and is turned away like the others. No key follows the Enter, unlike
// in the scripts of completed amendments.
TEST_F(SinglePortfolioTest, ShareNumberOutsideTheCatalogueChangesNothing) {
  for (const char* answer : {"0", "9", "-1", ""}) {
    const std::string before = testing::FileBytes(m.dir.Path() / "NAM.T");
    ASSERT_TRUE(Buy(std::string(answer) + "<Enter>")) << answer;
    EXPECT_EQ(testing::FileBytes(m.dir.Path() / "NAM.T"), before) << answer;
    // Trailing blanks are not part of the row text, so the blank after the question mark is
    // expected only when an answer follows it.
    EXPECT_EQ(Row(24), std::string("   What Share No for Purchase?") + (*answer ? " " : "") + answer) << answer;
  }
}

// The empty second answer means quantity 0, and the x then goes straight to the closing key
// prompt. Comparing the whole file also shows that no other record was touched.
TEST_F(SinglePortfolioTest, QuantityZeroSkipsTheMoneyAndRewritesTheRecordUnchanged) {
  SetHolding(4, 20, 80);
  const std::string before = testing::FileBytes(m.dir.Path() / "NAM.T");
  ASSERT_TRUE(Buy("4<Enter><Enter>x"));
  EXPECT_EQ(Row(10), Cols({{7, "Average Price Paid (P)"}, {48, " 400.00"}}));
  EXPECT_EQ(Row(14), "");
  EXPECT_EQ(Row(16), Cols({{7, "New Total of Shares Held"}, {50, " 20"}}));
  EXPECT_EQ(testing::FileBytes(m.dir.Path() / "NAM.T"), before);
}

// Values beyond the 16-bit fields are refused and asked again; nothing that does not fit reaches
// NAM.T.
TEST_F(SinglePortfolioTest, QuantitiesAndAmountsBeyondTheFieldsAreAskedAgain) {
  struct Case {
    const char* name;
    bool purchase;
    int16_t held, cost;
    const char* script;
    const char* refusal;
    int16_t wantHeld, wantCost;
  };
  const Case cases[] = {
      {"shares", true, 32000, 100, "1<Enter>800<Enter>N{screen}767<Enter>5<Enter>x", "Holding would go", 32767, 105},
      {"cost", true, 0, 32000, "1<Enter>10<Enter>1000<Enter>N{screen}700<Enter>x", "Cost would go", 10, 32700},
      {"sale", false, -32000, 0, "1<Enter>769<Enter>N{screen}768<Enter>5<Enter>x", "Holding would go", -32768, -5},
      {"proceeds", false, 10, -32000, "1<Enter>5<Enter>1e9<Enter>{screen}768<Enter>x", "Cost would go", 5, -32768},
  };
  for (const auto& c : cases) {
    SetHolding(1, c.held, c.cost);
    const size_t dumps = m.frontEnd.Dumps().size();
    ASSERT_TRUE(Run(c.script, [&] {
      AmendSingleHolding(t, c.purchase ? Amendment::kPurchase : Amendment::kSale);
    })) << c.name;
    const std::string refused = m.frontEnd.Dumps().at(dumps).text;
    EXPECT_NE(refused.find(c.refusal), std::string::npos) << c.name;
    EXPECT_EQ(Record(1).holding, c.wantHeld) << c.name;
    EXPECT_EQ(Record(1).cost, c.wantCost) << c.name;
    EXPECT_EQ(Row(13), "") << c.name;  // the refusal is gone once an answer fits
  }
}

class PortfolioEntryTest : public PortfolioSystem {
 protected:
  void SetUp() override { MakeSystem(3, 5); }
  bool Entry(std::string_view script) { return Run(script, [&] { PortfolioEntry(t); }); }
};

TEST_F(PortfolioEntryTest, SingleMenuWhileNoSubPortfolioExists) {
  ASSERT_TRUE(Entry("{screen}<F1>"));
  const std::string menu = m.frontEnd.Dumps().at(0).text;
  for (const char* text : {"Single Portfolio Analysis Routine", "To Finish", "Add Share Purchase to Single Portfolio",
                           "Subtract Share Sale from Single Portfolio", "Print Single Portfolio Summary",
                           "Screen Display Single Portfolio Summary", "To Access Multi Portfolio Routines"}) {
    EXPECT_NE(menu.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(At(5, 16, 33), "Single Portfolio Analysis Routine");
  EXPECT_EQ(At(5, 61, 3), "Key");
  EXPECT_EQ(At(19, 61, 2), "F6");
  EXPECT_EQ(m.machine.screen.At(4, 15).attr, 0x1F);
  EXPECT_EQ(m.machine.screen.At(18, 60).attr, 0x1E);
  EXPECT_EQ(t.PeriodDate, StoredDateFor(5));
}

TEST_F(PortfolioEntryTest, F6LeadsToTheMultiMenuWithNoSubPortfolios) {
  // F5 of the multi menu shows the count 0 in its heading; after it the single menu is back.
  ASSERT_TRUE(Entry("<F6>{screen multi}<F5>{screen heading}0<Enter>{screen back}<F1>"));
  const auto& dumps = m.frontEnd.Dumps();
  EXPECT_NE(dumps.at(0).text.find("Multi Portfolio Analysis Routine"), std::string::npos);
  EXPECT_NE(dumps.at(1).text.find("                    0 SUB PORTFOLIOS HAVE BEEN SET UP."), std::string::npos);
  EXPECT_NE(dumps.at(2).text.find("Single Portfolio Analysis Routine"), std::string::npos);
}

// The first F6 opens the multi menu and the second one there sets up a sub-portfolio. Slot 19 of
// SysParam holds their number.
TEST_F(PortfolioEntryTest, MultiMenuDirectlyOnceASubPortfolioExists) {
  ASSERT_TRUE(Entry("<F6><F6>ALICE<Enter>{screen}<F1>"));
  EXPECT_FLOAT_EQ(t.SysParam[19], 1);
  const std::string menu = m.frontEnd.Dumps().at(0).text;
  EXPECT_NE(menu.find("Multi Portfolio Analysis Routine"), std::string::npos);
  EXPECT_EQ(At(24, 71, 3), "F10");
  EXPECT_EQ(At(24, 16, 48), "Screen Display only the Master Portfolio Summary");
}

}  // namespace
}  // namespace tlx::portfolio

namespace tlx::portfolio {
namespace {

// A whole session: F7 of the main menu, a purchase, a first sub-portfolio, and back.
TEST(PortfolioSessionTest, MainMenuF7BuysSharesCreatesASubPortfolioAndReturns) {
  testing::TempDir dir;
  database::DemoOptions o;
  o.seed = 5;
  o.shares = 6;
  o.periods = 30;
  o.lastDate = {2026, 6, 12, 0, 0, 0};
  database::WriteDemoSystem(dir.Path(), o);
  platform::DataDir data(dir.Path());
  const database::ShareRecord before = database::ReadShareRecordAt(data, 3);
  program::HeadlessOptions options;
  options.clock = platform::DateTime{2026, 6, 12, 9, 0, 0};
  program::SessionResult r = program::RunHeadlessSession(
      dir.Path(),
      "x<F7>{screen single}<F2>3<Enter>10<Enter>20<Enter>x{screen again}<F6><F6>ALICE<Enter>{screen multi}<F1>"
      "{screen main}",
      options);
  ASSERT_TRUE(r.scriptExhausted);
  ASSERT_EQ(r.dumps.size(), 4u);
  EXPECT_NE(r.dumps[0].text.find("Single Portfolio Analysis Routine"), std::string::npos);
  EXPECT_NE(r.dumps[1].text.find("Single Portfolio Analysis Routine"), std::string::npos);
  EXPECT_NE(r.dumps[2].text.find("Multi Portfolio Analysis Routine"), std::string::npos);
  EXPECT_NE(r.dumps[3].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  const database::ShareRecord after = database::ReadShareRecordAt(data, 3);
  EXPECT_EQ(after.holding, before.holding + 10);
  EXPECT_EQ(after.cost, before.cost + 20);
  EXPECT_EQ(PortfolioFiles(data).ReadName(1), "ALICE" + std::string(19, ' '));
  std::istringstream params(*data.ReadAll("\\T\\PARAM.T"));
  std::string line;
  for (int slot = 1; slot <= 19; ++slot) std::getline(params, line);
  EXPECT_EQ(line.substr(0, 1), "1");  // slot 19: one sub-portfolio
}

}  // namespace
}  // namespace tlx::portfolio
