// Share addition: the block size and its limits, each new share's details and prices, the back
// history, and the parameters and files it leaves behind.
#include "maintenance/share_addition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "demo/demo_system.h"
#include "database/price_db.h"
#include "database/units.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/number_format.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "support/headless_machine.h"
#include "support/routine_system.h"
#include "support/text_lines.h"

namespace tlx::database {
namespace {

using testing::DateFor;
using testing::HasLine;
using testing::HeadlessMachine;
using testing::Lines;

// Characters of a dumped screen line (right-trimmed in the dump), padded back to 80 columns.
std::string Field(const std::vector<std::string>& lines, int row, int col, size_t length) {
  std::string line = lines.at(static_cast<size_t>(row));
  line.resize(80, ' ');
  return line.substr(static_cast<size_t>(col), length);
}

class ShareAdditionTest : public ::testing::Test {
 protected:
  // A system of `shares` shares (each priced 100 + share number in every period) and `periods`
  // dated periods.
  void MakeSystem(int shares, int periods, bool daily = false) {
    testing::RoutineSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.daily = daily;
    sys.params = {{17, 1}, {18, 9}};
    sys.share = [](int s) {
      char name[32];
      std::snprintf(name, sizeof name, "OLD SHARE %03d", s);
      return ShareRecord{name, 5, static_cast<int16_t>(1000 + s), 0, 0};
    };
    sys.price = [](int s, int) { return 100.0f + static_cast<float>(s); };
    testing::MakeRoutineSystem(t, sys);
  }

  // Runs the routine on the script; true when it returned (false when the script ran out first).
  bool Run(std::string_view script) {
    return m.Run(script, [&] { AddNewShares(t); });
  }

  float SavedSlot(int slot) { return testing::SavedParam(m.machine, slot); }
  float Price(int share, int period) { return PriceFile(t.Dir()).ReadPrice(share, period); }
  std::string At(int row, int col, size_t length) { return m.Row(row).substr(static_cast<size_t>(col), length); }
  std::vector<std::string> Dump(size_t i) { return Lines(m.frontEnd.Dumps().at(i).text); }

  // The answers for one new share's details.
  static std::string Details(const std::string& name, const std::string& sector, const std::string& code,
                             const std::string& price) {
    return name + "<Enter>" + sector + "<Enter>" + code + "<Enter>" + price + "<Enter>";
  }

  HeadlessMachine m;
  shell::Tlx& t = m.t;
};

TEST_F(ShareAdditionTest, BlockOfNoSharesReturnsAtOnceAfterSavingTheParameters) {
  for (const char* answer : {"0", "", "-3"}) {
    MakeSystem(3, 4);
    // A PARAM.T in a form the program would not write: saving rewrites it.
    std::string odd = " 3 \r\n";
    for (int i = 2; i <= 60; ++i) odd += "0\r\n";
    t.Dir().WriteAllAtomic("\\T\\PARAM.T", odd);
    m.machine.screen.Fill(' ', 0x07);
    ASSERT_TRUE(Run(std::string(answer) + "<Enter>")) << answer;
    EXPECT_EQ(t.Dir().ReadAll("\\T\\PARAM.T")->substr(0, 3), "3\r\n") << answer;
    EXPECT_FLOAT_EQ(t.SysParam[1], 3);
    EXPECT_EQ(At(3, 29, 22), "Share Addition Routine");
    EXPECT_EQ(At(5, 19, 36), "Current No of Shares on System =  3 ");
    EXPECT_EQ(At(7, 19, 23), "Maximum Allowable =  0 ");  // slot 16 of this PARAM.T
  }
}

TEST_F(ShareAdditionTest, OpeningScreen) {
  MakeSystem(3, 4);
  ASSERT_TRUE(Run("0<Enter>"));
  EXPECT_EQ(At(3, 29, 22), "Share Addition Routine");
  EXPECT_EQ(At(5, 19, 36), "Current No of Shares on System =  3 ");
  EXPECT_EQ(At(7, 19, 25), "Maximum Allowable =  128 ");
  EXPECT_EQ(At(9, 9, 50), "How many new shares to be input in this block ? 0 ");
  EXPECT_EQ(At(10, 0, 80), std::string(80, ' '));
  EXPECT_EQ(m.machine.screen.At(3, 29).attr, 0x1E);  // yellow on blue
}

TEST_F(ShareAdditionTest, BlockBeyondTheCapacityIsRefusedAndAskedAgain) {
  MakeSystem(127, 2);
  ASSERT_TRUE(Run("2<Enter>{screen refused}x{screen again}0<Enter>"));
  auto refused = Dump(0);
  EXPECT_EQ(Field(refused, 19, 29, 25), "Press Any Key to Continue");
  auto again = Dump(1);
  EXPECT_EQ(Field(again, 5, 19, 38), "Current No of Shares on System =  127 ");
  EXPECT_EQ(Field(again, 19, 29, 25), std::string(25, ' '));  // the screen was cleared
  EXPECT_EQ(Field(again, 9, 9, 48), "How many new shares to be input in this block ? ");
  EXPECT_FLOAT_EQ(SavedSlot(1), 127);
}

TEST_F(ShareAdditionTest, LastFreeNumberIsAccepted) {
  MakeSystem(127, 2);
  ASSERT_TRUE(Run("1<Enter>" + Details("LAST ONE", "9", "9999", "2999.9") + "NN"));
  EXPECT_FLOAT_EQ(SavedSlot(1), 128);
  EXPECT_FLOAT_EQ(Price(128, 2), 2999.9f);
  EXPECT_EQ(ReadShareRecordAt(t.Dir(), 128).indexCode, 9999);
}

TEST_F(ShareAdditionTest, NewShareGetsItsDetailsAndTodaysPriceForEveryPeriod) {
  MakeSystem(2, 5);
  std::string script =
      "1<Enter>"
      "{screen}NEW SHARE PLC<Enter>"
      "0<Enter>100<Enter>{screen sector}22<Enter>"
      "999<Enter>10000<Enter>1234<Enter>"
      "310000<Enter>3100<Enter>N3500<Enter>N150.55<Enter>"
      "{screen details}N{screen more}N";
  ASSERT_TRUE(Run(script));

  ShareRecord r = ReadShareRecordAt(t.Dir(), 3);
  EXPECT_EQ(r.name, "NEW SHARE PLC" + std::string(11, ' '));
  EXPECT_EQ(r.sectorNo, 22);
  EXPECT_EQ(r.indexCode, 1234);
  EXPECT_EQ(r.holding, 0);
  EXPECT_EQ(r.cost, 0);
  EXPECT_FLOAT_EQ(t.ShareSectorNo[3], 22);
  EXPECT_FLOAT_EQ(t.ShareIndexCode[3], 1234);
  for (int p = 1; p <= 5; ++p) EXPECT_FLOAT_EQ(Price(3, p), 150.6f) << p;  // 1505.5 rounds to 1506
  EXPECT_EQ(std::filesystem::file_size(m.dir / "DB.T"), (520u * 2 + 5) * 2);  // period 6 not written
  EXPECT_FLOAT_EQ(Price(2, 5), 102.0f);
  EXPECT_FLOAT_EQ(SavedSlot(1), 3);

  auto first = Dump(0);
  EXPECT_TRUE(HasLine(first, "                             Share Addition Routine"));
  EXPECT_TRUE(HasLine(first, "   New Share No is  3  What is New Share's Name?"));
  auto sector = Dump(1);
  for (const char* line : {
           "   Allocate an FT Actuarial Share Index appropriate to the share.",
           "   FT Actuaries Indices are listed in the financial press.",
           "   In particular, they are in the Financial Times on a Saturday.",
           "   What is the FT Actuarial Sector Index No associated with this share? 0",
           "   What is the FT Actuarial Sector Index No associated with this share? 100",
           "Sector Index Nos are in range 1-99. Try again.",
           "   What is the FT Actuarial Sector Index No associated with this share?",
       }) {
    EXPECT_TRUE(HasLine(sector, line)) << line;
  }
  auto details = Dump(2);
  for (const char* line : {
           "   Share Index Codes are listed with share prices in much of the quality press.",
           "   What is the Share's Index Code No  ? 10000",
           "Index Codes are in range 1000-9999. Try again.",
           "   What is Today's Share Price ? 310000",
           "Price too big. Try Again.",
           "   What is Today's Share Price ? 3100",
           "Price 3100 does not fit the prices of share 3, kept in steps of 0.1p.",
           "   What is Today's Share Price ? 3500",
           "Price 3500 does not fit the prices of share 3, kept in steps of 0.1p.",
           "   What is Today's Share Price ? 150.55",
           "   Is the Share's Back History to be Input ? Y for Yes N for No.",
       }) {
    EXPECT_TRUE(HasLine(details, line)) << line;
  }
  auto more = Dump(3);
  EXPECT_TRUE(HasLine(more, "   Any other Blocks of Shares to be Added ? Y for Yes N for No"));
  EXPECT_TRUE(HasLine(Lines(m.machine.screen.ToUtf8()), "         Additions Complete.   Return to Main Menu."));
}

TEST_F(ShareAdditionTest, APriceAboveTheLimitOfItsUnitIsOfferedTheFinestCoarserUnitThatTakesIt) {
  // The limit is 3000 in the unit's own steps: 3000p at 0.1p, 30,000p at 1p, 300,000p at 10p.
  struct Case {
    const char* price;
    int unit;  // the unit offered (and taken on Y); -1: too big; 0: taken as it is
    float stored;
  };
  for (const Case& c : {Case{"3000", 0, 3000.0f}, Case{"3000.1", 1, 3000.0f}, Case{"3100", 1, 3100.0f},
                        Case{"3500", 1, 3500.0f}, Case{"30000", 1, 30000.0f}, Case{"30001", 2, 30000.0f},
                        Case{"32000", 2, 32000.0f}, Case{"300000", 2, 300000.0f}, Case{"300001", -1, 0.0f}}) {
    SCOPED_TRACE(c.price);
    MakeSystem(2, 3);
    const std::string offered = c.unit > 0 ? "Y" : "";
    const std::string answer = c.unit < 0 ? "{screen refused}50<Enter>" : "";
    ASSERT_TRUE(Run("1<Enter>" + Details("NEW", "1", "1001", c.price) + offered + answer + "NN"));
    const bool tooBig = c.unit < 0;
    EXPECT_EQ(UnitTable::Load(t.Dir()).Of(3).price, tooBig ? 0 : c.unit);
    EXPECT_FLOAT_EQ(Price(3, 3), tooBig ? 50.0f : c.stored);
    if (tooBig) {
      EXPECT_TRUE(HasLine(Dump(0), "Price too big. Try Again."));
    } else {
      EXPECT_EQ(m.machine.screen.ToUtf8().find("Price too big."), std::string::npos);
    }
  }
  // In the back history the share's own unit counts: at 1p steps, 31,000p is offered 10p steps.
  MakeSystem(1, 3);
  ASSERT_TRUE(Run("1<Enter>" + Details("NEW", "1", "1001", "3500") + "Y" + "Y3<Enter>31000<Enter>Y" + "N"));
  EXPECT_EQ(UnitTable::Load(t.Dir()).Of(2).price, 2);
  EXPECT_FLOAT_EQ(Price(2, 3), 31000.0f);
  EXPECT_FLOAT_EQ(Price(2, 2), 31000.0f);
  EXPECT_TRUE(HasLine(Lines(m.machine.screen.ToUtf8()), "Price 31000 does not fit the prices of share 2, kept in steps of 1p."));
}

TEST_F(ShareAdditionTest, ANewSystemsFirstShareIsSaidToBeTheFtse100Index) {
  const std::string first = "   Share 1 is the FTSE 100 index, which every share is compared with: name it so";
  // Said before share 1's name is asked, and for no other share.
  MakeSystem(0, 0);
  ASSERT_TRUE(Run("2<Enter>{screen}" + Details("FTSE 100 INDEX", "1", "1000", "8100") + "Y" +
                  Details("ALPHA", "1", "1001", "50") + "NN"));
  const auto s = Dump(0);
  size_t row = 0;
  while (row < s.size() && s[row].rfind(first, 0) != 0) ++row;
  ASSERT_LT(row + 2, s.size()) << m.frontEnd.Dumps().at(0).text;
  EXPECT_TRUE(HasLine({s[row + 1]}, "   (FTSE 100 INDEX, say) and give the index's level as its price."));
  EXPECT_EQ(s[row + 2].rfind("   New Share No is  1  What is New Share's Name?", 0), 0u) << s[row + 2];
  EXPECT_EQ(ReadShareRecordAt(t.Dir(), 1).name.substr(0, 14), "FTSE 100 INDEX");
  EXPECT_EQ(m.machine.screen.ToUtf8().find("Share 1 is the FTSE 100 index"), std::string::npos);
  MakeSystem(3, 2);
  ASSERT_TRUE(Run("1<Enter>{screen}" + Details("BETA", "1", "1002", "50") + "NN"));
  EXPECT_EQ(m.frontEnd.Dumps().at(1).text.find("Share 1 is"), std::string::npos);
}

TEST_F(ShareAdditionTest, NumbersAreReservedBeforeTheDetailsAreAsked) {
  MakeSystem(4, 3);
  EXPECT_FALSE(Run("3<Enter>FIRST NEW<Enter>"));  // abandoned at the sector question
  EXPECT_FLOAT_EQ(SavedSlot(1), 7);
  EXPECT_EQ(std::filesystem::file_size(m.dir / "NAM.T"), 4u * 32);  // no record before its details
}

TEST_F(ShareAdditionTest, LongNameIsCutTo24Characters) {
  MakeSystem(1, 1);
  ASSERT_TRUE(Run("1<Enter>" + Details("THE VERY LONG NAMED COMPANY PLC", "1", "1000", "1") + "NN"));
  EXPECT_EQ(ReadShareRecordAt(t.Dir(), 2).name, "THE VERY LONG NAMED COMP");
  t.ShareNo = 2;
  ReadShareRecord(t);
  EXPECT_EQ(t.ShareName, "THE VERY LONG N");
}

TEST_F(ShareAdditionTest, AnotherBlockContinuesTheNumbering) {
  MakeSystem(2, 2);
  ASSERT_TRUE(Run("1<Enter>" + Details("BLOCK ONE", "3", "1003", "10") + "N" + "Y" + "2<Enter>" +
                  Details("BLOCK TWO A", "4", "1004", "20") + Details("BLOCK TWO B", "5", "1005", "30") + "NN"));
  EXPECT_FLOAT_EQ(SavedSlot(1), 5);
  EXPECT_EQ(ReadShareRecordAt(t.Dir(), 3).name.substr(0, 9), "BLOCK ONE");
  EXPECT_EQ(ReadShareRecordAt(t.Dir(), 5).name.substr(0, 11), "BLOCK TWO B");
  EXPECT_FLOAT_EQ(Price(4, 2), 20.0f);
  EXPECT_FLOAT_EQ(Price(5, 1), 30.0f);
}

TEST_F(ShareAdditionTest, BackHistoryFromPeriodTwoAlsoStandsForPeriodOne) {
  for (const char* first : {"1", "0", ""}) {
    MakeSystem(1, 3);
    std::string script = "2<Enter>" + Details("ALPHA", "1", "1001", "50") + Details("BETA", "2", "1002", "60") +
                         "Y" + first + "<Enter>" +
                         "100<Enter><Enter>"          // period 2: ALPHA 100, BETA no price
                         "110<Enter>3100<Enter>N3500<Enter>N-5000<Enter>95<Enter>"  // period 3
                         "{screen}N";
    ASSERT_TRUE(Run(script)) << first;
    EXPECT_FLOAT_EQ(Price(2, 1), 100.0f) << first;
    EXPECT_FLOAT_EQ(Price(2, 2), 100.0f) << first;
    EXPECT_FLOAT_EQ(Price(2, 3), 110.0f) << first;
    EXPECT_FLOAT_EQ(Price(3, 1), 0.0f) << first;
    EXPECT_FLOAT_EQ(Price(3, 2), 0.0f) << first;
    EXPECT_FLOAT_EQ(Price(3, 3), 95.0f) << first;
    EXPECT_FLOAT_EQ(Price(1, 2), 101.0f) << first;  // the old share is left alone
  }
  auto s = Dump(0);
  // "   Enter Prices for Week No ", the number in the next print zone (column 43), the date in the
  // one after it (column 57).
  EXPECT_TRUE(HasLine(s, "   Enter Prices for Week No " + std::string(14, ' ') + " 3 " + std::string(11, ' ') + DateFor(3)));
  EXPECT_TRUE(HasLine(s, " 2 ALPHA" + std::string(20, ' ') + "? 110"));
  EXPECT_TRUE(HasLine(s, " 3 BETA" + std::string(21, ' ') + "? 3100"));
  EXPECT_TRUE(HasLine(s, " 3 BETA" + std::string(21, ' ') + "? 3500"));
  EXPECT_TRUE(HasLine(s, " 3 BETA" + std::string(21, ' ') + "? -5000"));
  EXPECT_TRUE(HasLine(s, "Price too big. Try Again."));
  EXPECT_TRUE(HasLine(s, " 3 BETA" + std::string(21, ' ') + "? 95"));
  EXPECT_TRUE(HasLine(s, "   NB Share needs Signal Analysis.   Invoke Signal Prog for All New Shares."));
}

TEST_F(ShareAdditionTest, BackHistoryFromALaterPeriodOverwritesTheEarlierOnes) {
  MakeSystem(1, 4);
  ASSERT_TRUE(Run("1<Enter>" + Details("GAMMA", "1", "1001", "50") + "Y3<Enter>" + "70<Enter>80<Enter>" + "N"));
  EXPECT_FLOAT_EQ(Price(2, 1), 70.0f);
  EXPECT_FLOAT_EQ(Price(2, 2), 70.0f);
  EXPECT_FLOAT_EQ(Price(2, 3), 70.0f);
  EXPECT_FLOAT_EQ(Price(2, 4), 80.0f);
}

TEST_F(ShareAdditionTest, PeriodListShowsEveryThirteenthPeriodAndTheFirstPeriodPrompt) {
  MakeSystem(1, 26);
  ASSERT_TRUE(Run("1<Enter>" + Details("DELTA", "1", "1001", "50") + "Y{screen}" + "30<Enter>{screen prices}N"));
  auto s = Dump(0);
  // The 10-character date, blanks to the print zone at column 15, then the period.
  EXPECT_TRUE(HasLine(s, DateFor(1) + std::string(6, ' ') + " is Week no  1"));
  EXPECT_TRUE(HasLine(s, DateFor(14) + std::string(6, ' ') + " is Week no  14"));
  // Period 27 lies beyond the current period: its record was never written.
  EXPECT_TRUE(HasLine(s, std::string(14, ' ') + " is Week no  27"));
  EXPECT_TRUE(HasLine(s, "   First Week no. for Share Price Input ?"));
  // A first period beyond the current one asks nothing.
  auto prices = Dump(1);
  EXPECT_TRUE(HasLine(prices, "   Enter Share Price for Each Week"));
  EXPECT_TRUE(HasLine(prices, "   If Price is not Available Enter RETURN"));
  EXPECT_FLOAT_EQ(Price(2, 26), 50.0f);
}

TEST_F(ShareAdditionTest, DailySystemSpeaksOfDays) {
  MakeSystem(1, 2, /*daily=*/true);
  ASSERT_TRUE(Run("1<Enter>" + Details("EPSILON", "1", "1001", "50") + "Y{screen}2<Enter>{screen prices}5<Enter>N"));
  auto s = Dump(0);
  EXPECT_TRUE(HasLine(s, DateFor(1) + std::string(6, ' ') + " is Day  no  1"));
  EXPECT_TRUE(HasLine(s, "   First Day  no. for Share Price Input ?"));
  auto prices = Dump(1);
  EXPECT_TRUE(HasLine(prices, "   Enter Share Price for Each Day"));
  EXPECT_FLOAT_EQ(Price(2, 1), 5.0f);
}

// Whole sessions from the main menu on a demonstration system.
class ShareAdditionSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoOptions o;
    o.seed = 3;
    o.shares = 10;
    o.periods = 30;
    o.lastDate = {2026, 6, 10, 0, 0, 0};
    WriteDemoSystem(dir.Path(), o);
  }
  program::SessionResult Run(std::string_view script) {
    program::HeadlessOptions options;
    options.clock = platform::DateTime{2026, 6, 10, 9, 0, 0};
    return program::RunHeadlessSession(dir.Path(), script, options);
  }
  std::string Bytes(const char* name) { return platform::DataDir(dir.Path()).ReadAll(name).value_or(""); }
  testing::TempDir dir;
};

TEST_F(ShareAdditionSessionTest, F5AddsAShareWithItsBackHistory) {
  std::string before = Bytes("\\T\\DB.T");
  program::SessionResult r = Run(
      "x<F5>1<Enter>NEW SHARE<Enter>22<Enter>1234<Enter>150<Enter>"
      "Y28<Enter>151<Enter><Enter>153<Enter>N{screen menu}");
  ASSERT_TRUE(r.scriptExhausted);
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_NE(r.dumps[0].text.find("TRENDLEX MAIN MENU"), std::string::npos);

  platform::DataDir d(dir.Path());
  EXPECT_EQ(platform::ReadLeadingNumber(Lines(*d.ReadAll("\\T\\PARAM.T")).at(0)), 11.0f);
  ShareRecord rec = ReadShareRecordAt(d, 11);
  EXPECT_EQ(rec.name.substr(0, 10), "NEW SHARE ");
  EXPECT_EQ(rec.sectorNo, 22);
  EXPECT_EQ(rec.indexCode, 1234);
  EXPECT_EQ(rec.holding, 0);
  PriceFile prices(d);
  for (int p = 1; p <= 28; ++p) EXPECT_FLOAT_EQ(prices.ReadPrice(11, p), 151.0f) << p;
  EXPECT_FLOAT_EQ(prices.ReadPrice(11, 29), 0.0f);
  EXPECT_FLOAT_EQ(prices.ReadPrice(11, 30), 153.0f);
  std::string after = Bytes("\\T\\DB.T");
  EXPECT_EQ(after.size(), (520u * 10 + 30) * 2);
  EXPECT_EQ(after.substr(0, before.size()), before);  // the other shares are untouched
}

TEST_F(ShareAdditionSessionTest, EscKeepsTheReservedNumbers) {
  program::SessionResult r = Run("x<F5>2<Enter>HALF DONE<Enter><Esc>{screen menu}");
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_NE(r.dumps[0].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  platform::DataDir d(dir.Path());
  EXPECT_EQ(platform::ReadLeadingNumber(Lines(*d.ReadAll("\\T\\PARAM.T")).at(0)), 12.0f);
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "NAM.T"), 10u * 32);
}

}  // namespace
}  // namespace tlx::database
