// The price update: the date dialogue, replication, the sector and price entries with their checks,
// the analysis screen, the scratch and signal records, the summary with the filing, and whole runs
// from the main menu with their graph pauses.
#include "update/price_update.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_system.h"
#include "database/catalogue.h"
#include "database/price_db.h"
#include "platform/data_dir.h"
#include "platform/errors.h"
#include "platform/number_format.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "signals/latest_period.h"
#include "signals/signal_file.h"
#include "support/headless_machine.h"
#include "shell/graph_pause.h"

namespace tlx::update {
namespace {

using tlx::testing::TestSystem;
using tlx::testing::WriteTestSystem;
using tlx::testing::HeadlessMachine;

// Share s costs 100 x s pence, with a small wobble by period.
int16_t StoredPrice(int s, int p) { return static_cast<int16_t>(1000 * s + 10 * (p % 5)); }

class PriceUpdateTest : public ::testing::Test {
 protected:
  // A whole session's options: the fixed clock and a printer spool in the data directory.
  program::HeadlessOptions SessionOptions() const {
    program::HeadlessOptions options;
    options.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
    options.printerSpool = h.dir.Path() / "printer.out";
    return options;
  }

  // `shares` shares over `periods` weeks; sectors 1..6 in use (shares lie in sectors 2..5 and 1),
  // each sector at 1000 + 10 x sector in every period, and at 500 fifty-two weeks before the last.
  void MakeSystem(int shares, int periods, bool daily = false) {
    TestSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.daily = daily;
    sys.stored = StoredPrice;
    WriteTestSystem(h.dir.Path(), sys);
    shell::LoadParams(t);
    for (int k = 1; k <= 6; ++k) {
      database::WriteSectorRecordAt(t.Dir(), k, database::SectorRecord{"SECTOR " + std::to_string(k), 1});
      for (int p = 1; p <= periods; ++p) database::WriteSectorValue(t, k, p, 1000.0f + 10.0f * k);
    }
    for (int s = 1; s <= shares; ++s) {
      t.ShareNo = s;
      database::ReadShareRecord(t);
    }
    n = periods + 1;
  }
  std::string Screen() {
    std::string all;
    for (int r = 0; r < 25; ++r) all += h.Row(r) + "\n";
    return all;
  }
  float Price(int s, int p) { return database::ReadPrice(t, s, p); }

  HeadlessMachine h;
  shell::Tlx& t = h.t;
  int n = 0;
};

TEST_F(PriceUpdateTest, DateDialogueAcceptsTheProposedDateOrATypedOne) {
  struct Case {
    const char* keys;
    const char* date;
    bool replication;
  };
  for (const Case& c : {Case{"xY", "22/12/26  ", false}, Case{"N05/05/05<Enter>Y", "05/05/05  ", false},
                        Case{"n1/2/03<Enter>qN", "1/2/03    ", true}}) {
    SCOPED_TRACE(c.keys);
    MakeSystem(2, 57);
    h.frontEnd.AddScript(c.keys);
    ASSERT_TRUE(DateDialogue(t));
    EXPECT_EQ(t.Update.period, 58);
    EXPECT_EQ(t.Update.replication, c.replication);
    database::ReadPeriodDate(t, 58);
    EXPECT_EQ(t.PeriodDate, c.date);
    t.Update = {};
  }
  EXPECT_NE(Screen().find("To update data with a replication of the preceding Week enter N"), std::string::npos)
      << Screen();
  EXPECT_NE(Screen().find("Its data will be created by replicating the preceding Week"), std::string::npos);
}

TEST_F(PriceUpdateTest, ATypedDateThatIsNoDayOfTheCalendarIsAskedAgain) {
  MakeSystem(2, 57);
  h.frontEnd.AddScript("Nnext friday<Enter>30/02/27<Enter>29/02/28<Enter>Y");
  ASSERT_TRUE(DateDialogue(t));
  database::ReadPeriodDate(t, 58);
  EXPECT_EQ(t.PeriodDate, "29/02/28  ");
  // Each refusal on the line after its answer, and the question again on the line after that.
  const std::string question = "         Enter the Required Date (as DD/MM/YY). ";
  int row = 0;
  while (row < 25 && h.Row(row).find("next friday") == std::string::npos) ++row;
  ASSERT_LT(row, 20) << Screen();
  EXPECT_EQ(h.Row(row).rfind(question + "next friday", 0), 0u) << Screen();
  EXPECT_EQ(h.Row(row + 1).rfind("Redo from start", 0), 0u) << Screen();
  EXPECT_EQ(h.Row(row + 2).rfind(question + "30/02/27", 0), 0u) << Screen();
  EXPECT_EQ(h.Row(row + 3).rfind("Redo from start", 0), 0u) << Screen();
  EXPECT_EQ(h.Row(row + 4).rfind(question + "29/02/28", 0), 0u) << Screen();
}

TEST_F(PriceUpdateTest, ExitAtTheFirstQuestionWritesNothing) {
  MakeSystem(2, 57);
  auto before = h.dir.Path() / "date.T";
  auto size = std::filesystem::file_size(before);
  h.frontEnd.AddScript("E");
  t.RunMode = shell::RunMode::kFreshStart;
  PriceUpdateRun(t);
  EXPECT_EQ(t.RunMode, shell::RunMode::kFreshStart);
  EXPECT_EQ(std::filesystem::file_size(before), size);
  EXPECT_NE(Screen().find("The Last Week Input to the System was Week No  57"), std::string::npos);
}

TEST_F(PriceUpdateTest, AFullSystemTakesNoFurtherPeriod) {
  MakeSystem(2, 520);
  const auto size = std::filesystem::file_size(h.dir.Path() / "date.T");
  h.frontEnd.AddScript("x");
  t.RunMode = shell::RunMode::kFreshStart;
  PriceUpdateRun(t);
  EXPECT_EQ(t.RunMode, shell::RunMode::kFreshStart);
  EXPECT_EQ(h.frontEnd.KeysLeft(), 0u);
  EXPECT_EQ(std::filesystem::file_size(h.dir.Path() / "date.T"), size);
  EXPECT_NE(Screen().find("The System is Full. No further Week can be Input."), std::string::npos);
}

// Averages, trend windows and the relative strength index longer than the 60-period window read
// the periods they name; a trend range beyond 520 periods is no failure.
TEST_F(PriceUpdateTest, LongIndicatorWindowsReadTheirOwnPeriods) {
  MakeSystem(2, 200);
  t.SysParam[5] = 99;    // short average
  t.SysParam[9] = 2500;  // trend index range
  t.SysParam[12] = 150;  // relative strength index
  t.Update.period = n;
  t.SysParam[24] = 2;
  platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
  signals::SignalChannel channel(t.Dir());
  h.frontEnd.AddScript("<Enter>");
  ASSERT_TRUE(ShareStage(t, 2, scratch, channel));
  float sum = Price(2, n - 1);
  for (int q = n - 98; q <= n - 1; ++q) sum += Price(2, q);
  EXPECT_NEAR(t.IndicatorValue[1], sum / 99, 0.1f);
  EXPECT_GE(t.IndicatorValue[9], 12);
  EXPECT_LE(t.IndicatorValue[9], 24);
}

TEST_F(PriceUpdateTest, ReplicationCopiesEveryValueAndFilesWithoutAsking) {
  MakeSystem(3, 60);
  t.SysParam[1] = 3;
  h.frontEnd.AddScript("N01/01/01<Enter>N");
  t.RunMode = shell::RunMode::kFreshStart;
  UpdateCycle(t);
  EXPECT_EQ(t.RunMode, shell::RunMode::kIdle);
  EXPECT_EQ(h.frontEnd.KeysLeft(), 0u);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(Price(s, n), Price(s, n - 1)) << s;
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(database::ReadSectorValue(t, k, n), 1000.0f + 10.0f * k);
  shell::Tlx& u = t;
  shell::LoadParams(u);
  EXPECT_EQ(u.Period(), n);
}

TEST_F(PriceUpdateTest, SubsetSectorEntryStoresTypedCopiedAndRoundedValues) {
  MakeSystem(2, 60);  // shares 1 and 2 lie in sectors 2 and 3
  database::WriteSectorValue(t, 2, n - 52, 0);
  database::WriteSectorValue(t, 3, n - 52, 500);
  t.Update.period = n;
  // Sector 2: 1234.5 stored to the even integer; sector 3: 40000 is refused, then Enter keeps L.
  h.frontEnd.AddScript("S1234.5<Enter>40000<Enter>{screen refused}<Enter>N");
  const SectorRanking ranking = SectorStage(t);
  // The refusal says why, as the README promises, below the prompt.
  EXPECT_NE(h.frontEnd.Dumps().at(0).text.find("Value too big. Try Again."), std::string::npos);
  EXPECT_EQ(Screen().find("Value too big"), std::string::npos) << "blanked once a value is taken";
  EXPECT_EQ(database::ReadSectorValue(t, 2, n), 1234.0f);
  EXPECT_EQ(database::ReadSectorValue(t, 3, n), 1030.0f);
  EXPECT_EQ(database::ReadSectorValue(t, 1, n), 1010.0f);  // no share in sector 1: copied
  // Only sector 3 had a reference value: the one entry of the ranking.
  ASSERT_EQ(ranking.size(), 1u);
  EXPECT_EQ(ranking[0].sector, 3);
  EXPECT_FLOAT_EQ(ranking[0].change, 106.0f);
  EXPECT_NE(Screen().find("SECTOR 3" + std::string(17, ' ') + "106.0"), std::string::npos);
}

// Seven ranked sectors, two with the same change: four rows, the leaders down the left column, and
// the same list on paper.
TEST_F(PriceUpdateTest, LeadersAndLaggardsInTwoColumns) {
  MakeSystem(2, 60);
  database::WriteSectorRecordAt(t.Dir(), 7, database::SectorRecord{"SECTOR 7", 1});
  for (int k = 1; k <= 7; ++k) database::WriteSectorValue(t, k, n - 52, 1000);
  t.Update.period = n;
  t.Update.dateText = "22/12/26  ";
  h.frontEnd.AddScript("Y1100<Enter>1200<Enter>1200<Enter>950<Enter>1000<Enter>1500<Enter>1300<Enter>{screen}Y");
  SectorStage(t);
  EXPECT_EQ(h.frontEnd.KeysLeft(), 0u);
  auto entry = [](int k, float change) {
    std::string name = "SECTOR " + std::to_string(k);
    name.resize(24, ' ');
    return name + platform::FormatUsing("####.#", change);
  };
  auto row = [](const std::string& left, const std::string& right) {
    std::string line = left;
    if (!right.empty()) line += std::string(39 - left.size(), ' ') + right;
    return line;
  };
  const std::string screen = h.frontEnd.Dumps().at(0).text;
  const std::string want = "   Leaders & Laggards over Past Year at Week No  61  22/12/26\n" +
                           row(entry(6, 50), entry(1, 10)) + "\n" + row(entry(7, 30), entry(5, 0)) + "\n" +
                           row(entry(2, 20), entry(4, -5)) + "\n" + row(entry(3, 20), "") + "\n";
  EXPECT_EQ(screen.substr(0, want.size()), want) << screen;
  const std::string printed = h.machine.printer.Printed();
  EXPECT_NE(printed.find(row(entry(2, 20), entry(4, -5)) + "\r\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.back(), '\x0c');
  EXPECT_EQ(t.PriceSeries[7], 0.0f);
  EXPECT_EQ(database::ReadSectorValue(t, 6, n), 1500.0f);
}

TEST_F(PriceUpdateTest, SectorHardCopyQuestionEndsTheRunOnAnUnexpectedKey) {
  MakeSystem(2, 60);
  t.Update.period = n;
  h.frontEnd.AddScript("Y<Enter><Enter><Enter><Enter><Enter><Enter>x");
  EXPECT_THROW(SectorStage(t), UpdateEnded);
}

// Share 2 (last price 100 x 2 + wobble) with a typed price: which prices pass silently, which need a
// Y, and what a rejection or a price too large for its record does.
TEST_F(PriceUpdateTest, PriceChecksAgainstTheLastPrice) {
  struct Case {
    std::string keys;
    float stored;
    const char* message;
  };
  const Case cases[] = {
      {"141<Enter>", 141.0f, nullptr},
      {"259<Enter>", 259.0f, nullptr},
      {"139<Enter>{screen}Y", 139.0f, "The price has fallen by more than 30 % this Week."},
      {"261<Enter>{screen}y", 261.0f, "The price has risen by more than 30 % this Week."},
      {"261<Enter>{screen}N220<Enter>", 220.0f, "Confirm that input is correct. Y for OK. N for error."},
      // A price its record cannot hold, once the plausibility check has passed it: any key but Y at
      // the question asks again.
      {"3300<Enter>Y{screen}x210<Enter>", 210.0f, "Price 3300 does not fit the prices of share 2, kept in steps of 0.1p."},
      // One no unit holds.
      {"400000<Enter>{screen}x210<Enter>", 210.0f, "Price too big. Try Again."},
      // The entry takes digits and a point only: "-5" is the price 5, never a negative one.
      {"-5<Enter>{screen}x210<Enter>", 210.0f, "The price has fallen by more than 30 % this Week."},
      {"<Enter>", 200.0f, nullptr},
      {"1.2.3<Enter>{screen}Y", 1.2f, "fallen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    MakeSystem(2, 60);  // period 60: 60 % 5 = 0, so L = 200
    t.Update.period = n;
    t.SysParam[24] = 2;
    platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
    signals::SignalChannel channel(t.Dir());
    h.frontEnd.AddScript(c.keys);
    EXPECT_TRUE(ShareStage(t, 2, scratch, channel));
    EXPECT_FLOAT_EQ(Price(2, n), c.stored);
    EXPECT_EQ(h.frontEnd.KeysLeft(), 0u);
    if (c.message) {
      ASSERT_FALSE(h.frontEnd.Dumps().empty());
      EXPECT_NE(h.frontEnd.Dumps().back().text.find(c.message), std::string::npos);
    }
  }
}

TEST_F(PriceUpdateTest, AnalysisScreenAndRecordsOfOneShare) {
  MakeSystem(2, 60);
  t.Update.period = n;
  t.SysParam[24] = 2;
  // FTSE 100 a year back 2000 and now 2200; share 2 a year back 100, now 120.
  t.Update.ftseReference = 2000;
  t.Update.ftseNow = 2200;
  database::WritePrice(t, 2, n - 52, 100);
  platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
  signals::SignalChannel channel(t.Dir());
  h.frontEnd.AddScript("120<Enter>Y");
  ASSERT_TRUE(ShareStage(t, 2, scratch, channel));
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Price Last Week       200.0     -80.0     -40.0"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Price Last Year       100.0      20.0      20.0"), std::string::npos);
  EXPECT_NE(screen.find("% Relative Strength v FTSE100 over Past Year  109.1"), std::string::npos);
  EXPECT_NE(screen.find("COMBINED SIGNAL"), std::string::npos);
  EXPECT_NE(screen.find("GRAPH IS BEING COMPILED."), std::string::npos);

  EXPECT_EQ(scratch.ReadInt16(14 * 2 + 13), 120);
  EXPECT_EQ(scratch.ReadInt16(14 * 2 + 14), 100);
  EXPECT_EQ(scratch.ReadInt16(14 * 2 + 12), static_cast<int16_t>(t.IndicatorValue[9]));
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(scratch.ReadInt16(14 * 2 + k), t.ComponentSignal[static_cast<size_t>(k)]);

  // The filed record is the one the latest-period computation makes from the same window.
  signals::PriceHistory series{};
  float sumShort = 0, sumLong = 0;
  const auto params = signals::SignalParamsFrom(t.SysParam);
  for (int q = n - 60; q <= n - 1; ++q) {
    series[static_cast<size_t>(q)] = Price(2, q);
    if (q >= n - signals::WindowPeriods(params.shortMav)) sumShort += series[static_cast<size_t>(q)];
    if (q >= n - signals::WindowPeriods(params.longMav)) sumLong += series[static_cast<size_t>(q)];
  }
  series[static_cast<size_t>(n)] = 120;
  signals::LatestPeriodInput in{&series, n, 120, 200, sumShort, sumLong};
  auto expected = signals::ComputeLatestPeriod(params, in, [](int) { return signals::SignalRecord{}; });
  EXPECT_EQ(channel.Read(2, n), expected.record);
  EXPECT_EQ(t.GraphSignals[9][100], expected.level);
}

TEST_F(PriceUpdateTest, DecliningFilingKeepsThePeriodCount) {
  MakeSystem(2, 60);
  t.RunMode = shell::RunMode::kFreshStart;
  // Each pause: a key shows the graph, one leaves it, one leaves the graph option menu.
  h.frontEnd.AddScript("YNF<Enter>xxx<Enter>xxxN");
  UpdateCycle(t);
  EXPECT_EQ(t.Period(), 60);
  shell::LoadParams(t);
  EXPECT_EQ(t.Period(), 60);
  EXPECT_TRUE(t.Dir().Exists(kScratchFile));
  EXPECT_EQ(Price(1, n), Price(1, n - 1));
}

TEST_F(PriceUpdateTest, EnterValueTakesDigitsAndAPointAndEndsAfterFiftyKeystrokes) {
  struct Case {
    std::string keys;
    float value;
    const char* shown;  // the screen at row 5 from column 64
  };
  std::string backspaces;
  for (int i = 0; i < 49; ++i) backspaces += "<Bksp>";
  const Case cases[] = {
      {"<Enter>", 0, "  "},
      {"12<Bksp>3<Enter>", 13, " 13 "},
      {"1.2.3<Enter>", 1.2f, " 1.2 "},
      {"a-5,<Enter>", 5, " 5 "},
      {backspaces + "7", 7, " 7 "},
      {std::string(48, 'x') + "45", 45, " 45 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    h.frontEnd.AddScript(c.keys);
    EXPECT_FLOAT_EQ(EnterValue(t, 5, 64, {}), c.value);
    EXPECT_EQ(h.frontEnd.KeysLeft(), 0u);
    EXPECT_EQ(h.Row(4).substr(63, std::string(c.shown).size()), c.shown);
  }
}

TEST_F(PriceUpdateTest, GraphWindowHoldsEachOfTheLastFiftyPeriodsTwice) {
  for (int last : {60, 50, 30}) {
    SCOPED_TRACE(last);
    for (int i = 0; i <= 520; ++i) t.PriceSeries[static_cast<size_t>(i)] = static_cast<float>(i);
    t.SysParam[2] = static_cast<float>(last);
    BuildGraphWindow(t);
    for (int k = 1; k <= 50; ++k) {
      const int period = last - 50 + k;
      const float want = period >= 1 ? static_cast<float>(period) : 0.0f;
      EXPECT_EQ(t.PriceSeries[static_cast<size_t>(2 * k - 1)], want) << k;
      EXPECT_EQ(t.PriceSeries[static_cast<size_t>(2 * k)], want) << k;
    }
  }
}

TEST_F(PriceUpdateTest, EscDuringAPauseLeavesThePeriodCountUnchanged) {
  MakeSystem(2, 60);
  t.Keys().SetEscTrap(true);
  t.RunMode = shell::RunMode::kFreshStart;
  h.frontEnd.AddScript("YNF<Enter><Esc>");
  EXPECT_THROW(UpdateCycle(t), platform::EscapeTrap);
  EXPECT_EQ(t.Period(), 60);
  EXPECT_FLOAT_EQ(Price(1, n), Price(1, n - 1));
}

// The summary of 17 listed shares from their scratch rows: the screen pauses after the 16th, and the
// printed summary lists share 1 first, then the shares from the strongest buy down.
TEST_F(PriceUpdateTest, SummaryScreenFilingAndPrintedSummary) {
  MakeSystem(17, 60);
  t.Update.period = n;
  t.Update.dateText = "22/12/26  ";
  {
    platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
    for (int s = 1; s <= 17; ++s) {
      const int level = s == 1 ? 12 : (s == 2 ? 18 : (s == 3 ? 19 : 24));
      for (int k = 1; k <= 11; ++k)
        scratch.WriteInt16(14 * s + k, static_cast<int16_t>(k == 4 ? -1 : (k == 8 ? 1 : 0)));
      scratch.WriteInt16(14 * s + 12, static_cast<int16_t>(level));
      scratch.WriteInt16(14 * s + 13, static_cast<int16_t>(110 * s));
      scratch.WriteInt16(14 * s + 14, static_cast<int16_t>(s == 4 ? 0 : (s == 1 ? 50 : 100 * s)));
    }
  }
  h.frontEnd.AddScript("{screen first}x{screen second}YYNx");
  SummaryAndFiling(t);
  EXPECT_EQ(h.frontEnd.KeysLeft(), 0u);

  const std::string first = h.frontEnd.Dumps().at(0).text;
  EXPECT_NE(first.find("    Share          Combined Signal    Now -PRICE- Last Year % Annual Movement"),
            std::string::npos);
  EXPECT_NE(first.find(" 1 SHARE 1         Imperartive Sell   110              50        120.0%"), std::string::npos);
  EXPECT_NE(first.find(" 2 SHARE 2         Hold               220              200        10.0%"), std::string::npos)
      << first;
  EXPECT_NE(first.find(" 4 SHARE 4"), std::string::npos);
  EXPECT_EQ(first.find(" 17 SHARE 17"), std::string::npos);
  EXPECT_NE(first.find("Press any Key to Continue"), std::string::npos);
  EXPECT_NE(h.frontEnd.Dumps().at(1).text.find(" 17 SHARE 17"), std::string::npos);

  shell::LoadParams(t);
  EXPECT_EQ(t.Period(), n);
  EXPECT_FALSE(t.Dir().Exists(kScratchFile));
  const std::string printed = h.machine.printer.Printed();
  const size_t one = printed.find(" 1   SHARE 1");
  const size_t buy = printed.find(" 17  SHARE 17");
  const size_t maybe = printed.find(" 3   SHARE 3");
  const size_t hold = printed.find(" 2   SHARE 2");
  ASSERT_NE(one, std::string::npos) << printed;
  EXPECT_LT(one, buy);
  EXPECT_LT(buy, maybe);
  EXPECT_LT(maybe, hold);
  // Every share but share 1 moved by 10 % (share 4 has no reference); share 1 is not in the mean.
  EXPECT_NE(printed.find("     Mean Annual Movement        10.0%"), std::string::npos);
  // 17 shares printed: channel all sell, RSI all buy, the others all hold.
  EXPECT_NE(
      printed.find("     No of Shares getting Sell Signal                 0       0      17       0       0       0"),
      std::string::npos);
  EXPECT_NE(
      printed.find("     No of Shares getting Buy Signal                  0       0       0       0      17       0"),
      std::string::npos);
  EXPECT_EQ(printed.back(), '\x0c');
}

// The printed valuation that closes the update is headed with the new period's date, not with what
// an earlier routine left in PeriodDate.
TEST_F(PriceUpdateTest, PrintedValuationIsHeadedWithTheNewPeriodsDate) {
  MakeSystem(3, 60);
  t.Update.period = n;
  t.Update.dateText = "22/12/26  ";
  t.PeriodDate = "01/01/99  ";
  t.SharesHeld[2] = 100;
  t.HoldingCost[2] = 150;
  {
    platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
    for (int s = 1; s <= 3; ++s) scratch.WriteInt16(14 * s + 12, 18);
  }
  h.frontEnd.AddScript("YYYxxxxxxxx");
  try {
    SummaryAndFiling(t);
  } catch (const platform::InputExhausted&) {
  }
  const std::string printed = h.machine.printer.Printed();
  const size_t heading = printed.find("Week No.  " + std::to_string(n));
  ASSERT_NE(heading, std::string::npos) << h.machine.screen.ToUtf8() << printed;
  EXPECT_NE(printed.find("\r\n  22/12/26", heading), std::string::npos) << printed;
  EXPECT_EQ(printed.find("01/01/99"), std::string::npos) << printed;
}

TEST_F(PriceUpdateTest, DailyAnalysisComparesWithTheSectorOverThreeMonths) {
  MakeSystem(2, 80, true);
  t.Update.period = n;
  database::WriteSectorValue(t, 3, n, 1030);
  t.SysParam[24] = 2;
  platform::RecordFile scratch(t.Dir().Resolve(kScratchFile), 2);
  signals::SignalChannel channel(t.Dir());
  h.frontEnd.AddScript("<Enter>");
  ASSERT_TRUE(ShareStage(t, 2, scratch, channel));
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Price Yesterday"), std::string::npos);
  EXPECT_EQ(screen.find("FTSE100"), std::string::npos);
  // Share 2 lies in sector 3, unchanged over the three months: the share's own movement.
  EXPECT_NE(screen.find("% Relative Strength v Sector over Past 3 Months   99.5"), std::string::npos) << screen;
  EXPECT_EQ(scratch.ReadInt16(14 * 2 + 14), 201);
}

// A whole weekly update from the main menu: three shares, share 3 suppressed, the Quick procedure
// with no holdings (share 1 gets its graph pause, share 2 only the key wait), the printed summary.
TEST_F(PriceUpdateTest, WholeRunFromTheMainMenu) {
  TestSystem sys;
  sys.shares = 3;
  sys.periods = 60;
  sys.stored = StoredPrice;
  sys.suppressed = {3};
  WriteTestSystem(h.dir.Path(), sys);
  const program::HeadlessOptions options = SessionOptions();
  const std::string script =
      "x<F2>"    // title screen, main menu
      "YN"       // the proposed date, no sector data
      "Q"        // the Quick procedure
      "<Enter>"  // share 1 keeps its price
      "{screen share1}x"  // the graph of share 1
      "{screen graph1}x"  // leaves the graph
      "x"                 // leaves the graph option menu
      "210<Enter>"  // share 2
      "{screen pause2}x"
      "{screen summary}Y"  // filing
      "YN"                 // printed summary, no printed portfolio
      "x"                  // the portfolio valuation
      "{screen menu}<F1>";
  program::SessionResult r = program::RunHeadlessSession(h.dir.Path(), script, options);
  ASSERT_FALSE(r.scriptExhausted) << r.finalScreen;
  EXPECT_EQ(r.exitStatus, 0);
  shell::LoadParams(t);
  EXPECT_EQ(t.Period(), 61);
  EXPECT_FLOAT_EQ(Price(2, 61), 210);
  EXPECT_FLOAT_EQ(Price(3, 61), Price(3, 60));
  EXPECT_FALSE(t.Dir().Exists(kScratchFile));
  signals::SignalChannel channel(t.Dir());
  signals::OpenSignalFile(channel, 1);
  EXPECT_NE(channel.Read(2, 61), signals::SignalRecord{});
  EXPECT_EQ(channel.Read(3, 61), signals::SignalRecord{});
  ASSERT_EQ(r.dumps.size(), 5u);
  EXPECT_NE(r.dumps[0].text.find("GRAPH IS BEING COMPILED."), std::string::npos);
  // Share 1's pause shows its graph from the data the update left.
  EXPECT_EQ(r.dumps[0].text.find("PRESS ANY KEY TO CONTINUE"), std::string::npos);
  EXPECT_NE(r.dumps[1].text.find("Combined Signal Graph of Coy No. 1"), std::string::npos) << r.dumps[1].text;
  EXPECT_EQ(r.dumps[2].text.find("GRAPH IS BEING COMPILED."), std::string::npos);
  EXPECT_NE(r.dumps[2].text.find("PRESS ANY KEY TO CONTINUE"), std::string::npos);
  EXPECT_NE(r.dumps[3].text.find("Do you Confirm Input for Filing ?"), std::string::npos) << r.dumps[3].text;
  EXPECT_EQ(r.dumps[3].text.find("SHARE 3"), std::string::npos);
  EXPECT_NE(r.dumps[4].text.find("TRENDLEX MAIN MENU"), std::string::npos);
  EXPECT_NE(r.printed.find("Summary Print of Current Status of All Shares on System"), std::string::npos);
  EXPECT_NE(r.printed.find("Mean Annual Movement"), std::string::npos);
}

// The signal parameters are taken as typed (the dialogue refuses nothing), so every value a number
// can have must run the update, the signal generation and the signal listing without a fault: the
// sanitizer build turns any out-of-range conversion, overflow or stray index into a failure here.
TEST_F(PriceUpdateTest, SignalParametersAtAnyValueCauseNoFault) {
  for (float v : {3.4e38f, -3.4e38f, 1e-38f, 0.0f, 0.5f, -3.0f, 52.5f, 521.0f, 100000.0f}) {
    SCOPED_TRACE(v);
    TestSystem sys;
    sys.shares = 3;
    sys.periods = 60;
    sys.stored = StoredPrice;
    for (int slot : {5, 6, 7, 8, 9, 10, 11, 12, 13, 15}) sys.params.push_back({slot, v});
    std::filesystem::remove_all(h.dir.Path());
    std::filesystem::create_directories(h.dir.Path());
    WriteTestSystem(h.dir.Path(), sys);
    const program::HeadlessOptions options = SessionOptions();
    const std::string script =
        "x<F2>YNF"                                    // the update, Full procedure
        "<Enter>xxx210<Enter>xxx310<Enter>xxx"        // each share: price, analysis, graph, graph menu
        "YYNx"                                        // filing, printed summary, valuation
        "<F4><F9>Y1<Enter>Y{screen generated}"                      // generation of every share
        "<F3><F3>2<Enter>61<Enter>1<Enter>3<Enter>"                 // the signal listing
        "<F1>";
    program::SessionResult r = program::RunHeadlessSession(h.dir.Path(), script, options);
    EXPECT_EQ(r.exitStatus, 0) << r.finalScreen;
    EXPECT_EQ(r.finalScreen.find("Fatal Error"), std::string::npos) << r.finalScreen;
    shell::LoadParams(t);
    EXPECT_EQ(t.Period(), 61) << r.finalScreen;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_NE(r.dumps[0].text.find("TRENDLEX MAIN MENU"), std::string::npos) << r.dumps[0].text;
    EXPECT_NE(r.printed.find("Short MAV"), std::string::npos);
  }
}

}  // namespace
}  // namespace tlx::update
