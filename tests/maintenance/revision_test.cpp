// The revision routines: the menu and its hidden keys, the paged grid of the price revision for
// shares and sectors, the details revision, the sector catalogue routine and the catalogue prints.
#include "maintenance/revision.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "demo/demo_system.h"
#include "database/price_db.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "support/headless_machine.h"
#include "support/routine_system.h"
#include "support/text_lines.h"

namespace tlx::database {
namespace {

using testing::DateFor;
using testing::HeadlessMachine;

class RevisionTest : public ::testing::Test {
 protected:
  // `shares` shares priced 100 + share number in every period, `periods` dated periods, and sectors
  // 1..3 with major sector numbers 1, 0 (not in use) and 5 and values 1000 x sector + period.
  void MakeSystem(int shares, int periods) {
    testing::RoutineSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.params = {{39, 1}};  // printer reminder already shown
    sys.share = [](int s) {
      char name[32];
      std::snprintf(name, sizeof name, "SHARE %03d", s);
      return ShareRecord{name, 4, static_cast<int16_t>(1000 + s), 300, 450};
    };
    sys.price = [](int s, int) { return 100.0f + static_cast<float>(s); };
    testing::MakeRoutineSystem(t, sys);
    SectorFile values(t.Dir());
    const int16_t majors[] = {1, 0, 5};
    for (int k = 1; k <= 3; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "SECTOR NAME NUMBER %d", k);
      WriteSectorRecordAt(t.Dir(), k, SectorRecord{name, majors[k - 1]});
      for (int p = 1; p <= periods; ++p) values.WriteSectorValue(k, p, static_cast<float>(1000 * k + p));
    }
  }

  // Runs the revision routine of `choice` (or the menu for choice -1, as the main menu's dispatch
  // runs it, with the fundamental analysis of its hidden keys) on the script; true when it returned
  // before the script ran out.
  bool Run(int choice, std::string_view script) {
    return m.Run(script, [&] {
      if (choice < 0) {
        shell::RunMenuRoutine(t, shell::MenuChoice::kRevision);
      } else {
        t.RevisionChoice = choice;
        RevisionRoutine(t);
      }
    });
  }

  std::vector<std::string> Screen() {
    std::string all;
    for (int r = 0; r < 25; ++r) all += m.Row(r) + "\n";
    return testing::PaddedLines(all);
  }
  std::vector<std::string> Dump(size_t i) { return testing::PaddedLines(m.frontEnd.Dumps().at(i).text); }
  static bool Has(const std::vector<std::string>& lines, std::string_view text) {
    for (const auto& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }

  HeadlessMachine m;
  shell::Tlx& t = m.t;
};

TEST_F(RevisionTest, PageTwoShowsPeriods53To104InFourColumnsOf13) {
  MakeSystem(3, 120);
  ASSERT_TRUE(Run(2, "2<Enter><Enter>{screen}<Enter><Enter>"));
  auto page = Dump(0);
  EXPECT_EQ(page[1].substr(31, 14), " 2 SHARE 002  ");
  struct Cell {
    int row, col, period;
  };
  for (Cell c : {Cell{4, 1, 53}, Cell{16, 1, 65}, Cell{4, 21, 66}, Cell{4, 41, 79}, Cell{4, 61, 92},
                 Cell{16, 61, 104}}) {
    char want[32];
    std::snprintf(want, sizeof want, " %d %s 102 ", c.period, DateFor(c.period).c_str());
    EXPECT_EQ(page[static_cast<size_t>(c.row)].substr(static_cast<size_t>(c.col), std::strlen(want)), want) << c.period;
    EXPECT_EQ(page[static_cast<size_t>(c.row)][static_cast<size_t>(c.col - 1)], ' ') << c.period;
  }
  EXPECT_EQ(page[17].substr(0, 80), std::string(80, ' '));
  EXPECT_FALSE(Has(page, " 52 "));
  EXPECT_TRUE(Has(page, "   Enter Week No for which Prices are to be modified or"));
}

TEST_F(RevisionTest, SectorGridStartsAtPageTwoYetAPeriodOnPageOneCanBeRevised) {
  MakeSystem(2, 60);
  ASSERT_TRUE(Run(4, "3<Enter>{screen}5<Enter>{screen revise}777<Enter>n"));
  auto page = Dump(0);
  EXPECT_EQ(page[4].substr(1, 18), " 53 " + DateFor(53) + " 3053 ");
  EXPECT_EQ(page[10].substr(1, 18), " 59 " + DateFor(59) + " 3059 ");
  EXPECT_EQ(page[1].substr(31, 22), " 3 SECTOR NAME NUM    ");
  EXPECT_TRUE(Has(Dump(1), "Sector to Revise 3 SECTOR NAME NUM"));
  EXPECT_FLOAT_EQ(SectorFile(t.Dir()).ReadSectorValue(3, 5), 777);
  EXPECT_FLOAT_EQ(SectorFile(t.Dir()).ReadSectorValue(3, 6), 3006);
  auto end = Screen();
  EXPECT_TRUE(Has(end, "Revision Complete"));
  EXPECT_TRUE(Has(end, "Return to Main Menu"));
}

TEST_F(RevisionTest, NoughtAtTheFirstPromptEndsTheRevision) {
  for (int choice : {2, 4}) {
    MakeSystem(2, 10);
    ASSERT_TRUE(Run(choice, "0<Enter>")) << choice;
    auto end = Screen();
    EXPECT_TRUE(Has(end, "Revision Complete")) << choice;
    EXPECT_TRUE(Has(end, "Return to Main Menu")) << choice;
  }
}

TEST_F(RevisionTest, RevisedShareValueIsStoredAndThePageRedrawnOnYes) {
  MakeSystem(2, 10);
  ASSERT_TRUE(Run(2, "1<Enter>4<Enter>123.45<Enter>y{screen}<Enter>"));
  EXPECT_FLOAT_EQ(PriceFile(t.Dir()).ReadPrice(1, 4), 123.4f);
  EXPECT_EQ(Dump(0)[7].substr(1, 16), " 4 " + DateFor(4) + " 123 ");
}

TEST_F(RevisionTest, ValuesThatDoNotFitTheirRecordsAreAskedAgain) {
  struct Case {
    int choice;
    std::string script;
    float stored;
    const char* message;
  };
  const Case cases[] = {
      // N at the question of a coarser unit asks again and leaves the unit as it was.
      {2, "2<Enter>3<Enter>3276.8<Enter>N3276.7<Enter>n", 3276.7f,
       "Price 3276.8 does not fit the prices of share 2, kept in steps of 0.1p."},
      // A negative price is refused as share addition refuses it (it was stored as -50 for -5).
      {2, "2<Enter>3<Enter>-5<Enter>-0.01<Enter>45<Enter>n", 45, "Price too big. Try Again."},
      {4, "1<Enter>3<Enter>32768<Enter>-32769<Enter>32767<Enter>n", 32767, nullptr},
      // A period beyond the last or before the first, and a share number beyond the catalogue.
      {2, "129<Enter>2<Enter>11<Enter>-1<Enter>3<Enter>55<Enter>n", 55, "   Week No Wrong. Try Again"},
  };
  for (const auto& c : cases) {
    MakeSystem(2, 10);
    ASSERT_TRUE(Run(c.choice, c.script)) << c.script;
    float v = c.choice == 2 ? PriceFile(t.Dir()).ReadPrice(2, 3) : SectorFile(t.Dir()).ReadSectorValue(1, 3);
    EXPECT_FLOAT_EQ(v, c.stored) << c.script;
    if (c.message) {
      EXPECT_TRUE(Has(Screen(), c.message)) << c.script;
    }
  }
}

TEST_F(RevisionTest, HiddenKeysF6AndF7StartTheFundamentalAnalysis) {
  const std::pair<const char*, const char*> cases[] = {
      {"<F6>", "Fundamental Analysis Share Input Routine"},
      {"<F7>", "Choose Analysis Type"},
  };
  for (const auto& [key, title] : cases) {
    MakeSystem(2, 10);
    EXPECT_FALSE(Run(-1, key)) << key;  // the analysis waits for its first answer
    EXPECT_EQ(t.RevisionChoice, key[2] - '0');
    EXPECT_TRUE(Has(Screen(), title)) << key;
    EXPECT_FALSE(Has(Screen(), "Revision Complete")) << key;
  }
  // The menu does not show the two keys.
  MakeSystem(2, 10);
  EXPECT_FALSE(Run(-1, ""));
  auto menu = Screen();
  EXPECT_EQ(menu[6].substr(20, 31), "Share & Sector Revision Routine");
  EXPECT_EQ(menu[8].substr(8, 9), "To Finish");
  EXPECT_EQ(menu[16].substr(60, 2), "F5");
  EXPECT_FALSE(Has(menu, "F6"));
}

TEST_F(RevisionTest, MenuKeysRunTheirRoutines) {
  MakeSystem(2, 10);
  ASSERT_TRUE(Run(-1, "<F1>"));
  EXPECT_EQ(t.RevisionChoice, 0);
  EXPECT_TRUE(Has(Screen(), "Revision Complete"));
  ASSERT_TRUE(Run(-1, "<F2>{screen}0<Enter>"));
  EXPECT_TRUE(Has(Dump(m.frontEnd.Dumps().size() - 1), "Share Names - Price Revision Routine"));
}

TEST_F(RevisionTest, DetailsRevisionKeepsHoldingAndCostAndIndexNoughtSuppresses) {
  MakeSystem(3, 10);
  ASSERT_TRUE(Run(3, "2<Enter>NEW NAME<Enter>0<Enter>7<Enter>{screen}40000<Enter>{screen}0<Enter>{screen}0<Enter>n"));
  ShareRecord r = ReadShareRecordAt(t.Dir(), 2);
  EXPECT_EQ(r.name, "NEW NAME" + std::string(16, ' '));
  EXPECT_EQ(r.sectorNo, 7);
  EXPECT_EQ(r.indexCode, 0);
  EXPECT_EQ(r.holding, 300);
  EXPECT_EQ(r.cost, 450);
  EXPECT_TRUE(IsSuppressed(t, 2));
  EXPECT_TRUE(Has(Dump(0), "Must be >0. Try again"));
  EXPECT_TRUE(Has(Dump(1), "Value too big. Try Again."));  // index code 40000, asked again
  EXPECT_TRUE(Has(Dump(2), " 2  NEW NAME"));  // the revision's list includes suppressed shares
  EXPECT_TRUE(Has(Screen(), "For Hard Copy of Share Catalogue, enter Y. Otherwise enter N."));
  EXPECT_FALSE(Has(Screen(), "Revision Complete"));
  EXPECT_TRUE(m.machine.printer.Printed().empty());
}

TEST_F(RevisionTest, ShareCataloguePrintGoesToThePrinterCondensed) {
  MakeSystem(2, 10);
  {
    platform::RecordFile betas(t.Dir().Resolve("\\T\\BETA.T"), 12);
    std::vector<uint8_t> rec(12);
    platform::PutFloat(rec.data(), 0.5f);
    platform::PutFloat(rec.data() + 4, 1.25f);
    platform::PutFloat(rec.data() + 8, -2.0f);
    betas.Write(1, rec);
  }
  ASSERT_TRUE(Run(3, "0<Enter>Y"));
  const std::string& printed = m.machine.printer.Printed();
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.front(), '\x0f');
  EXPECT_EQ(printed.back(), '\x0c');
  EXPECT_NE(printed.find("12-22-2026         Current Catalogue of Shares\r\n\r\n"), std::string::npos);
  std::string line1 = " 1 SHARE 001" + std::string(17, ' ') + " 4  1001 " + std::string(11, ' ') +
                      "     0.50       1.25      -2.00  ";
  EXPECT_NE(printed.find(line1), std::string::npos);
  EXPECT_NE(printed.find(" 450  300 \r\n"), std::string::npos);
  // Share 2 has no BETA.T record: zeros.
  EXPECT_NE(printed.find("     0.00       0.00       0.00  "), std::string::npos);
}

// A stored beta that is not a number prints as 0 (the print showed %NaN and %Inf).
TEST_F(RevisionTest, BetasThatAreNotNumbersReadAsZero) {
  MakeSystem(1, 10);
  {
    platform::RecordFile betas(t.Dir().Resolve("\\T\\BETA.T"), 12);
    std::vector<uint8_t> rec(12);
    platform::PutFloat(rec.data(), std::numeric_limits<float>::quiet_NaN());
    platform::PutFloat(rec.data() + 4, std::numeric_limits<float>::infinity());
    platform::PutFloat(rec.data() + 8, -std::numeric_limits<float>::infinity());
    betas.Write(1, rec);
  }
  ASSERT_TRUE(Run(3, "0<Enter>Y"));
  const std::string& printed = m.machine.printer.Printed();
  EXPECT_NE(printed.find("     0.00       0.00       0.00  "), std::string::npos) << printed;
  EXPECT_EQ(printed.find('%'), std::string::npos) << printed;
  EXPECT_FALSE(Has(Screen(), "NaN"));
  EXPECT_FALSE(Has(Screen(), "Inf"));
  EXPECT_EQ(t.SysParam[31], 0.0f);
}

TEST_F(RevisionTest, MissingBetaFileReadsAsZerosAndIsNotCreated) {
  MakeSystem(1, 5);
  ASSERT_TRUE(Run(3, "0<Enter>n"));
  EXPECT_FALSE(t.Dir().Exists("\\T\\BETA.T"));
  EXPECT_TRUE(Has(Screen(), " 1 SHARE 001" + std::string(12, ' ') + " 4  1001  0 " + std::string(11, ' ') + " 0 "));
}

TEST_F(RevisionTest, SectorNotInUseIsHiddenFromTheListAndThePrint) {
  MakeSystem(1, 5);
  ASSERT_TRUE(Run(5, "{screen}<Enter>Y"));
  auto list = Dump(0);
  EXPECT_EQ(list[1].substr(19, 33), "Routine to Revise or Add Sectors.");
  EXPECT_EQ(list[3].substr(0, 22), " 1 SECTOR NAME NUM 1  ");
  EXPECT_EQ(list[4].substr(0, 22), " 3 SECTOR NAME NUM 5  ");
  EXPECT_FALSE(Has(list, " 2 SECTOR"));
  const std::string& printed = m.machine.printer.Printed();
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.front(), '\x0f');
  EXPECT_EQ(printed.back(), '\x0c');
  EXPECT_NE(printed.find("Current Sector Catalogue"), std::string::npos);
  EXPECT_NE(printed.find(" 1            SECTOR NAME NUMBER 1" + std::string(2, ' ')), std::string::npos);
  EXPECT_NE(printed.find(" 3 "), std::string::npos);
  EXPECT_EQ(printed.find("SECTOR NAME NUMBER 2"), std::string::npos);
  EXPECT_TRUE(Has(Screen(), "Revision Complete"));
}

TEST_F(RevisionTest, SectorCatalogueAddsASectorAndRefusesNumbersOutOfRange) {
  MakeSystem(1, 5);
  ASSERT_TRUE(Run(5, "100<Enter>2<Enter>BUILDING<Enter>100<Enter>40000<Enter>7<Enter>n{screen}n"));
  SectorRecord r = ReadSectorRecordAt(t.Dir(), 2);
  EXPECT_EQ(r.name, "BUILDING" + std::string(16, ' '));
  EXPECT_EQ(r.majorSector, 7);
  EXPECT_TRUE(Has(Dump(0), "Sector nos. are in range 1-99. Try again."));
  EXPECT_TRUE(Has(Dump(0), "Current Name is SECTOR NAME NUM"));
  EXPECT_TRUE(m.machine.printer.Printed().empty());
}

// Whole sessions: the revision menu reached from the main menu and left back to it.
TEST(RevisionSessionTest, MainMenuF6RevisesAPriceAndTheHiddenF7LeadsToTheFundamentalAnalysis) {
  testing::TempDir dir;
  DemoOptions o;
  o.seed = 5;
  o.shares = 6;
  o.periods = 30;
  o.lastDate = {2026, 6, 12, 0, 0, 0};
  WriteDemoSystem(dir.Path(), o);
  program::HeadlessOptions options;
  options.clock = platform::DateTime{2026, 6, 12, 9, 0, 0};
  program::SessionResult r = program::RunHeadlessSession(
      dir.Path(), "x<F6>{screen revision}<F2>3<Enter>4<Enter>250<Enter>n{screen main}<F6><F7>{screen fundamentals}0<Enter>"
      "{screen again}", options);
  ASSERT_TRUE(r.scriptExhausted);
  ASSERT_EQ(r.dumps.size(), 4u);
  EXPECT_NE(r.dumps[0].text.find("Share & Sector Revision Routine"), std::string::npos);
  EXPECT_NE(r.dumps[1].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  EXPECT_NE(r.dumps[2].text.find("Choose Analysis Type"), std::string::npos);
  EXPECT_NE(r.dumps[3].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  EXPECT_FLOAT_EQ(PriceFile(platform::DataDir(dir.Path())).ReadPrice(3, 4), 250.0f);
}

}  // namespace
}  // namespace tlx::database
