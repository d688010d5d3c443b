// Sub-portfolios: the tpnam.T and TPORT.T layouts, creating and removing (with renumbering),
// purchases and sales per sub-portfolio, the master totals in NAM.T, and the print of all reports.
#include "portfolio/sub_portfolios.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "portfolio/portfolio.h"
#include "database/portfolio_files.h"
#include "portfolio/portfolio_test_system.h"
#include "support/file_bytes.h"

namespace tlx::portfolio {
namespace {

// Drives the sub-portfolio routines with scripted keystrokes and checks the results on the screen,
// in the name and holding files, in the saved parameters and in the catalogue. The fixture builds
// eight shares and 60 periods, then its helpers create, remove and amend sub-portfolios through
// the real routines, while Put and Get go straight to the holding file. Put leaves the catalogue
// totals alone, so a test sees them agree after an operation that rebuilds them or after
// RecomputeMasterHoldings. Names must have at most 24 characters when padded for comparison,
// because the blank count is unsigned and would wrap.
std::string Name24(const std::string& name) { return name + std::string(24 - name.size(), ' '); }

class SubPortfolioTest : public PortfolioSystem {
 protected:
  void SetUp() override { MakeSystem(8, 60); }

  // Each operation starts on a cleared screen, as after the menu's heading.
  bool Create(const std::string& name) {
    // The joined text is a temporary that lives until Run returns, so the string_view parameter
    // stays valid while the routine reads its keys. A false result means that the routine still
    // wanted input after the name.
    return Run(name + "<Enter>", [&] {
      t.Out().Cls();
      CreateSubPortfolio(t);
    });
  }
  // The script has to bring its own <Enter>, unlike Create, so a test can also pass an empty
  // script or extra keys for a message.
  bool Remove(std::string_view script) {
    return Run(script, [&] {
      t.Out().Cls();
      RemoveSubPortfolio(t);
    });
  }
  bool Amend(Amendment kind, std::string_view script) {
    return Run(script, [&] {
      t.Out().Cls();
      AmendSubHolding(t, kind);
    });
  }

  void Put(int p, int share, int16_t held, int16_t cost) {
    PortfolioFiles(t.Dir()).WriteHolding(p, share, Holding{static_cast<float>(held), static_cast<float>(cost)});
  }
  Holding Get(int p, int share) { return PortfolioFiles(t.Dir()).ReadHolding(p, share); }
  std::string Name(int p) { return PortfolioFiles(t.Dir()).ReadName(p); }
  std::string Bytes(const char* file) { return testing::FileBytes(t.Dir().Resolve(file)); }
  float SavedCount() { return testing::SavedParam(m.machine, 19); }
  void ThreeHolders() {
    ASSERT_TRUE(Create("ALICE"));
    ASSERT_TRUE(Create("BOB"));
    ASSERT_TRUE(Create("CAROL"));
  }
};

TEST_F(SubPortfolioTest, CreatingWritesTheNameAndAZeroBlock) {
  ASSERT_TRUE(Create("ALICE"));
  ASSERT_TRUE(Create("A HOLDER WITH A NAME LONGER THAN 24"));
  EXPECT_FLOAT_EQ(SavedCount(), 2);
  // Names lie end to end in 24-byte fields with no separator: a short one is blank-filled and a
  // long one is cut, here after "LON".
  EXPECT_EQ(Bytes(kPortfolioNameFile), Name24("ALICE") + "A HOLDER WITH A NAME LON");
  // A block has room for 128 shares at 4 bytes, however few the catalogue holds, so two
  // sub-portfolios take 2 x 128 x 4 = 1024 bytes.
  EXPECT_EQ(Bytes(kPortfolioHoldingFile), std::string(2 * 128 * 4, '\0'));
  // The second creation lists the first and announces the next number.
  EXPECT_EQ(Row(1), Cols({{10, " 1 "}, {15, "ALICE"}}));
  EXPECT_EQ(Row(20), Cols({{10, "This will be Portfolio No. 2"}}));
  // The screen keeps the whole name as typed; the cut to 24 shows up in the file alone.
  EXPECT_EQ(Row(22), Cols({{10, "What is name of Portfolio Holder ? A HOLDER WITH A NAME LONGER THAN 24"}}));
}

TEST_F(SubPortfolioTest, EmptyNameCreatesNothing) {
  ASSERT_TRUE(Create("ALICE"));
  const std::string names = Bytes(kPortfolioNameFile);
  // Two blanks count as an empty name. The file must stay at one name and one block of 512 bytes.
  ASSERT_TRUE(Create("  "));
  EXPECT_FLOAT_EQ(SavedCount(), 1);
  EXPECT_EQ(Bytes(kPortfolioNameFile), names);
  EXPECT_EQ(Bytes(kPortfolioHoldingFile).size(), 128u * 4);
}

TEST_F(SubPortfolioTest, RemovingTheFirstRenumbersTheOthersAndRebuildsTheMaster) {
  ThreeHolders();
  Put(1, 1, 10, 100);
  Put(2, 1, 20, 200);
  // Share 128 is the last slot of a block and lies outside the eight catalogued shares. It proves
  // that the whole block moves down, not just the part in use.
  Put(2, 128, 7, 70);
  Put(3, 2, 5, 50);
  SetHolding(3, 99, 99);  // left over from single-portfolio working
  ASSERT_TRUE(Remove("1<Enter>"));
  EXPECT_EQ(Row(22), "Portfolio 1 " + Name24("ALICE") + " will be removed.");
  EXPECT_FLOAT_EQ(SavedCount(), 2);
  EXPECT_EQ(Name(1), Name24("BOB"));
  EXPECT_EQ(Name(2), Name24("CAROL"));
  // The name slot that falls free is overwritten with blanks, in contrast to the holding block
  // checked below.
  EXPECT_EQ(Name(3), std::string(24, ' '));
  EXPECT_EQ(Get(1, 1).shares, 20);
  EXPECT_EQ(Get(1, 128).cost, 70);
  EXPECT_EQ(Get(2, 2).shares, 5);
  EXPECT_EQ(Get(3, 2).shares, 5);  // the block that fell out of use is left as it was
  // The master is the sum over the remaining holders: share 1 had 10 + 20, and without ALICE 20 is
  // left at a cost of 200.
  EXPECT_EQ(Record(1).holding, 20);
  EXPECT_EQ(Record(1).cost, 200);
  EXPECT_EQ(Record(2).holding, 5);
  EXPECT_EQ(Record(2).cost, 50);
  // No remaining holder has share 3, so the rebuild must set its 99 to zero and not just skip the
  // share.
  EXPECT_EQ(Record(3).holding, 0);
  EXPECT_EQ(Record(3).cost, 0);
  // Rebuilding rewrites catalogue records, so the fields that are not totals have to survive.
  EXPECT_EQ(Record(2).name, Name24("SHARE 002"));
  EXPECT_EQ(Record(2).indexCode, 1002);

  // The freed number is used again with a zeroed block.
  ASSERT_TRUE(Create("DAVID"));
  EXPECT_EQ(Name(3), Name24("DAVID"));
  // Block 3 starts at byte 2 x 128 x 4 = 1024. CAROL's old 5 of share 2 was still there, so
  // creation has to clear the block, or DAVID would inherit it.
  EXPECT_EQ(Bytes(kPortfolioHoldingFile).substr(2 * 128 * 4), std::string(128 * 4, '\0'));
}

TEST_F(SubPortfolioTest, RemovingTheHighestAndTheLast) {
  ThreeHolders();
  Put(1, 4, 10, 100);
  Put(3, 4, 30, 300);
  // Nothing lies above number 3, so no block has to move. The master for share 4 drops from 10 +
  // 30 to 10.
  ASSERT_TRUE(Remove("3<Enter>"));
  EXPECT_EQ(Name(3), std::string(24, ' '));
  EXPECT_EQ(Name(2), Name24("BOB"));
  EXPECT_EQ(Record(4).holding, 10);
  EXPECT_EQ(Record(4).cost, 100);
  ASSERT_TRUE(Remove("1<Enter>"));
  // BOB became number 1 when ALICE went, so the same answer now removes him.
  ASSERT_TRUE(Remove("1<Enter>"));
  EXPECT_FLOAT_EQ(SavedCount(), 0);
  EXPECT_EQ(Record(4).holding, 0);
  EXPECT_EQ(Record(4).cost, 0);
  // With none left, removal ends at once without asking.
  ASSERT_TRUE(Remove(""));
}

TEST_F(SubPortfolioTest, NumbersNamingNoSubPortfolioChangeNothing) {
  ThreeHolders();
  Put(2, 1, 20, 200);
  const std::string names = Bytes(kPortfolioNameFile);
  const std::string holdings = Bytes(kPortfolioHoldingFile);
  const std::string catalogue = Bytes(database::kShareCatalogue);
  // With three sub-portfolios these are the values just below and just above the range, and a
  // negative one.
  for (const char* answer : {"0", "4", "-1"}) {
    ASSERT_TRUE(Remove(std::string(answer) + "<Enter>")) << answer;
    ASSERT_TRUE(Amend(Amendment::kPurchase, std::string(answer) + "<Enter>")) << answer;
    // The sale names a valid sub-portfolio and a bad share. Since 4 is a real share among the
    // eight, 9 takes its place. The std::string makes this a comparison of text, not of pointers.
    ASSERT_TRUE(Amend(Amendment::kSale, "2<Enter>" + std::string(answer == std::string("4") ? "9" : answer) +
                                            "<Enter>"))
        << answer;  // a share number outside the catalogue
    EXPECT_FLOAT_EQ(SavedCount(), 3) << answer;
    EXPECT_EQ(Bytes(kPortfolioNameFile), names) << answer;
    EXPECT_EQ(Bytes(kPortfolioHoldingFile), holdings) << answer;
    EXPECT_EQ(Bytes(database::kShareCatalogue), catalogue) << answer;
  }
}

TEST_F(SubPortfolioTest, PurchaseIntoASecondPortfolioAddsToTheMaster) {
  ASSERT_TRUE(Create("ALICE"));
  ASSERT_TRUE(Create("BOB"));
  // ALICE's holding makes the master differ from BOB's record, so a routine that copied one into
  // the other would be caught.
  Put(1, 7, 100, 300);
  // The {screen} marks dump the screen at that point of the script, to be read back from Dumps()
  // in order. The last x answers the key prompt.
  ASSERT_TRUE(Amend(Amendment::kPurchase, "{screen list}2<Enter>{screen shares}7<Enter>200<Enter>500<Enter>x"));
  const std::string list = m.frontEnd.Dumps().at(0).text;
  EXPECT_EQ(list.substr(0, 28), "                    1 ALICE\n");
  EXPECT_NE(list.find("\n                    2 BOB"), std::string::npos);
  const std::string shares = m.frontEnd.Dumps().at(1).text;
  EXPECT_NE(shares.find("Share Names - Portfolio Revision Routines"), std::string::npos);
  EXPECT_NE(shares.find("What Share no. to Purchase ?"), std::string::npos);

  EXPECT_EQ(Row(5), Cols({{15, "Share Holding for Portfolio 2 BOB"}}));
  EXPECT_EQ(Row(6), Cols({{20, " in Share 7 SHARE 007"}}));
  EXPECT_EQ(Row(8), Cols({{7, "No of Shares currently held"}, {50, " 0"}}));
  EXPECT_EQ(Row(10), Cols({{7, "Cost of Holding"}, {50, " 0"}}));
  // With no shares held there is no average price paid, so the row stays empty.
  EXPECT_EQ(Row(12), "");
  EXPECT_EQ(Row(14), Cols({{7, "No of Shares to Add to Portfolio"}, {50, "? 200"}}));
  EXPECT_EQ(Row(15), Cols({{7, "Cost of Acquisition " + std::string(1, '\x9c')}, {50, "? 500"}}));
  // The price is in pence and the cost in pounds: 500 x 100 / 200 = 250.00.
  EXPECT_EQ(Row(16), Cols({{7, "Average Price (P)"}, {48, " 250.00"}}));
  EXPECT_EQ(Row(18), Cols({{7, "New Total of Shares Held"}, {50, " 200"}}));
  EXPECT_EQ(Row(19), Cols({{7, "New Cost of Holding"}, {50, " 500"}}));
  EXPECT_EQ(Row(20), Cols({{7, "Mean Price of Holding (P)"}, {48, " 250.00"}}));
  EXPECT_EQ(Row(22), Cols({{25, "Press any Key to Continue"}}));
  EXPECT_EQ(Get(2, 7).shares, 200);
  EXPECT_EQ(Get(2, 7).cost, 500);
  // The master adds both holders: 100 + 200 = 300 shares and 300 + 500 = 800 cost.
  EXPECT_EQ(Record(7).holding, 300);
  EXPECT_EQ(Record(7).cost, 800);
  // The in-memory fields are refreshed only when the share's record is read again.
  EXPECT_FLOAT_EQ(t.SharesHeld[7], 0);
}

TEST_F(SubPortfolioTest, SaleShowsTheAveragePriceLabelWithoutAValue) {
  ASSERT_TRUE(Create("ALICE"));
  Put(1, 3, 100, 300);
  ASSERT_TRUE(Amend(Amendment::kSale, "1<Enter>3<Enter>40<Enter>160<Enter>x"));
  EXPECT_EQ(Row(12), Cols({{7, "Average Price Paid (P)"}, {48, " 300.00"}}));
  EXPECT_EQ(Row(14), Cols({{7, "No of Shares to Sell from Portfolio"}, {50, "? 40"}}));
  EXPECT_EQ(Row(15), Cols({{7, "Proceeds of Sale " + std::string(1, '\x9c')}, {50, "? 160"}}));
  EXPECT_EQ(Row(16), Cols({{7, "Average Price (P)"}}));
  // Proceeds come off the cost: 300 - 160 = 140 for the 60 shares left, and 140 x 100 / 60 =
  // 233.33.
  EXPECT_EQ(Row(20), Cols({{7, "Mean Price of Holding (P)"}, {48, " 233.33"}}));
  EXPECT_EQ(Get(1, 3).shares, 60);
  EXPECT_EQ(Get(1, 3).cost, 140);
  EXPECT_EQ(Record(3).holding, 60);
}

TEST_F(SubPortfolioTest, QuantityZeroRewritesTheRecordAndRebuildsTheMaster) {
  ASSERT_TRUE(Create("ALICE"));
  Put(1, 5, 10, 20);
  ASSERT_TRUE(Amend(Amendment::kPurchase, "1<Enter>5<Enter>0<Enter>x"));
  // Quantity 0 skips the cost question, yet the closing key is still awaited. The catalogue held
  // nothing for share 5 before, so the 10 and 20 below can come just from the rebuild.
  EXPECT_EQ(Row(15), "");
  EXPECT_EQ(Get(1, 5).shares, 10);
  EXPECT_EQ(Record(5).holding, 10);
  EXPECT_EQ(Record(5).cost, 20);
}

// A record or a master total that would pass the 16-bit range is refused and asked again.
TEST_F(SubPortfolioTest, AmountsBeyondTheRecordOrTheMasterAreAskedAgain) {
  ASSERT_TRUE(Create("ALICE"));
  ASSERT_TRUE(Create("BOB"));
  Put(1, 1, 32000, 32000);
  ASSERT_TRUE(Amend(Amendment::kPurchase,
                    "2<Enter>1<Enter>1000<Enter>N{screen shares}700<Enter>800<Enter>N{screen cost}700<Enter>x"));
  EXPECT_NE(m.frontEnd.Dumps().at(0).text.find("Holding would go beyond -32768 to 32767. Try Again."),
            std::string::npos);
  EXPECT_NE(m.frontEnd.Dumps().at(1).text.find("Cost would go beyond -32768 to 32767. Try Again."),
            std::string::npos);
  EXPECT_EQ(Row(17), "");
  EXPECT_EQ(Get(2, 1).shares, 700);
  EXPECT_EQ(Get(2, 1).cost, 700);
  EXPECT_EQ(Record(1).holding, 32700);
  EXPECT_EQ(Record(1).cost, 32700);

  ASSERT_TRUE(Amend(Amendment::kSale, "2<Enter>1<Enter>33500<Enter>N{screen}1000<Enter>0<Enter>x"));
  EXPECT_NE(m.frontEnd.Dumps().at(2).text.find("Holding would go"), std::string::npos);
  EXPECT_EQ(Get(2, 1).shares, -300);
  EXPECT_EQ(Record(1).holding, 31700);
}

TEST_F(SubPortfolioTest, RemovalThatWouldOverflowTheMasterIsRefused) {
  ThreeHolders();
  // The negative holding keeps the total at 30000. Without it the other two make 60000, which no
  // 16-bit record can hold.
  Put(1, 2, -30000, 0);
  Put(2, 2, 30000, 0);
  Put(3, 2, 30000, 0);
  const std::string names = Bytes(kPortfolioNameFile);
  const std::string holdings = Bytes(kPortfolioHoldingFile);
  ASSERT_TRUE(Remove("1<Enter>{screen}x"));
  EXPECT_NE(m.frontEnd.Dumps().at(0).text.find("Portfolio cannot be removed"), std::string::npos);
  EXPECT_FLOAT_EQ(SavedCount(), 3);
  // Unchanged bytes show that the refusal comes before any name or block has moved.
  EXPECT_EQ(Bytes(kPortfolioNameFile), names);
  EXPECT_EQ(Bytes(kPortfolioHoldingFile), holdings);
}

TEST_F(SubPortfolioTest, PrintAllSendsOneCondensedByteAndOneFormFeed) {
  ASSERT_TRUE(Create("ALICE"));
  ASSERT_TRUE(Create("BOB"));
  Put(1, 2, 100, 50);
  Put(2, 3, 10, 5);
  // Put bypassed the master, so without this call the master report would find no holdings to
  // list.
  RecomputeMasterHoldings(t);
  // The empty script proves that printing all reports asks for no key.
  ASSERT_TRUE(Run("", [&] { PrintAllPortfolios(t); }));
  const std::string& out = Printed();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), '\x0f');
  EXPECT_EQ(out.back(), '\x0c');
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x0f'), 1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x0c'), 1);
  // Cols puts 29 blanks before the title, so the match begins at the start of the line. The checks
  // on the six bytes before a heading rely on this.
  const size_t master = out.find(Cols({{30, "Master Portfolio Valuation"}}));
  const size_t alice = out.find(Cols({{30, "Sub Portfolio Valuation for 1 " + Name24("ALICE")}}));
  const size_t bob = out.find(Cols({{30, "Sub Portfolio Valuation for 2 " + Name24("BOB")}}));
  ASSERT_NE(master, std::string::npos);
  ASSERT_NE(alice, std::string::npos);
  ASSERT_NE(bob, std::string::npos);
  EXPECT_LT(master, alice);
  EXPECT_LT(alice, bob);
  // Each report ends with its total line and three empty lines.
  EXPECT_EQ(out.substr(alice - 6, 6), "\r\n\r\n\r\n");
  EXPECT_EQ(out.substr(bob - 6, 6), "\r\n\r\n\r\n");
  EXPECT_EQ(out.substr(out.size() - 7), "\r\n\r\n\r\n\x0c");
  // The master lists both shares; each sub report only its own.
  const std::string masterPart = out.substr(master, alice - master);
  EXPECT_NE(masterPart.find("SHARE 002"), std::string::npos);
  EXPECT_NE(masterPart.find("SHARE 003"), std::string::npos);
  const std::string alicePart = out.substr(alice, bob - alice);
  EXPECT_NE(alicePart.find("SHARE 002"), std::string::npos);
  EXPECT_EQ(alicePart.find("SHARE 003"), std::string::npos);
}

// Reports printed alone from the menu send no condensed-print byte but end with a form feed each.
TEST_F(SubPortfolioTest, MenuPrintsTheMasterAndAChosenSubPortfolio) {
  ASSERT_TRUE(Create("ALICE"));
  ASSERT_TRUE(Create("BOB"));
  Put(2, 3, 10, 5);
  RecomputeMasterHoldings(t);
  // <F9> prints the master, <F4> a chosen sub-portfolio, and the 0 after <F5> picks none. <F1>
  // leaves the menu; without it PortfolioEntry would wait for more keys and Run would return
  // false.
  ASSERT_TRUE(Run("<F9>x<F4>{screen list}2<Enter>x<F5>{screen none}0<Enter><F1>", [&] { PortfolioEntry(t); }));
  const std::string& out = Printed();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x0f'), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x0c'), 2);
  const size_t master = out.find(Cols({{30, "Master Portfolio Valuation"}}));
  const size_t bob = out.find(Cols({{30, "Sub Portfolio Valuation for 2 " + Name24("BOB")}}));
  ASSERT_NE(master, std::string::npos);
  ASSERT_NE(bob, std::string::npos);
  EXPECT_LT(master, bob);
  // The search starts at BOB's heading because the master report lists SHARE 003 as well.
  EXPECT_NE(out.find("SHARE 003", bob), std::string::npos);
  const std::string list = m.frontEnd.Dumps().at(0).text;
  EXPECT_EQ(list.substr(0, 20), "          1   ALICE\n");  // the printer reminder cleared the screen
  EXPECT_NE(list.find("\n\n         What no Portfolio to print ?"), std::string::npos);
  const std::string none = m.frontEnd.Dumps().at(1).text;
  EXPECT_NE(none.find("                    2 SUB PORTFOLIOS HAVE BEEN SET UP."), std::string::npos);
}

}  // namespace
}  // namespace tlx::portfolio
