// Units per share: the unit file, the conversions of the record readers and writers, and the move of
// a share to a coarser unit from the routines that meet a value its records cannot hold.
#include "database/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "database/catalogue.h"
#include "demo/demo_system.h"
#include "maintenance/import_backup.h"
#include "database/price_db.h"
#include "maintenance/revision.h"
#include "maintenance/share_addition.h"
#include "services/unit_moves.h"
#include "platform/errors.h"
#include "portfolio/portfolio.h"
#include "database/portfolio_files.h"
#include "portfolio/sub_portfolios.h"
#include "portfolio/valuation.h"
#include "core/params.h"
#include "program/headless_session.h"
#include "signals/signal_file.h"
#include "signals/indicators.h"
#include "signals/signal_generation.h"
#include "support/file_bytes.h"
#include "support/headless_machine.h"
#include "update/price_update.h"
#include "support/test_system.h"

namespace tlx::database {
namespace {

namespace fs = std::filesystem;
using tlx::testing::TestSystem;
using tlx::testing::WriteTestSystem;

TEST(UnitTableTest, FileTextRoundTripAndDamagedFilesRefused) {
  testing::TempDir dir;
  platform::DataDir d(dir.Path());
  EXPECT_TRUE(UnitTable::Load(d).AllFinest());
  EXPECT_FALSE(d.Exists(kUnitFile));  // reading never creates it

  UnitTable table;
  table.Set(1, ShareUnits{1, 0, 0});
  table.Set(7, ShareUnits{2, 3, 1});
  table.Save(d);
  EXPECT_EQ(testing::FileBytes(dir.Path() / "UNITS.T"), "1 1 0 0\r\n7 2 3 1\r\n");
  EXPECT_EQ(UnitTable::Load(d), table);
  EXPECT_EQ(UnitTable::Load(d).Of(2), ShareUnits{});

  UnitTable parsed;
  EXPECT_TRUE(UnitTable::Parse("3 1 0 0\n\n  4 0 1 2  \n", parsed));
  EXPECT_EQ(parsed.Of(4), (ShareUnits{0, 1, 2}));
  for (const char* bad : {"1 3 0 0", "0 1 0 0", "129 1 0 0", "1 1 0", "1 1 0 0 x", "1 -1 0 0", "1 0 4 0", "a b c d"}) {
    EXPECT_FALSE(UnitTable::Parse(bad, parsed)) << bad;
  }
  d.WriteAllAtomic(kUnitFile, "1 9 0 0\r\n");
  EXPECT_THROW(UnitTable::Load(d), platform::RunError);
}

// A damaged or hand-edited unit file: refused as a whole, never half read, and the refusal names the
// file, the line and what is wrong with it. A share listed twice is refused too, even with the same
// units: which line holds would decide the scale its records are read at.
TEST(UnitTableTest, HostileFilesAreRefusedSayingWhereAndWhy) {
  using namespace std::literals;
  struct Case {
    std::string_view text;
    bool good;
    const char* said;  // part of the refusal
  };
  const Case cases[] = {
      {"", true, ""},
      {"\r\n\n \t\r\n", true, ""},
      {"1 1 0 0\n2 2 3 3", true, ""},  // LF lines, no line end at the end
      {"1 1 0 0\r\n1 2 0 0\r\n", false, "line 2: share 1 is listed twice"},
      {"5 1 0 0\n5 1 0 0\n", false, "line 2: share 5 is listed twice"},
      {"1 1 0 0\n99999999999999999999 1 0 0\n", false, "line 2"},
      {"1 99999999999 0 0", false, "line 1"},
      {"0 1 0 0", false, "line 1"},
      {"129 1 0 0", false, "line 1"},
      {"-5 1 0 0", false, "line 1"},
      {"\xef\xbb\xbf" "1 1 0 0", false, "line 1"},
      {"1 1 0 0\r2 1 0 0\r", false, "line 1"},
      {"1 1 0 0\0"sv, false, "line 1"},
      {"\n\n1 1 0 0 # note", false, "line 3"},
  };
  for (const Case& c : cases) {
    UnitTable parsed;
    std::string why;
    EXPECT_EQ(UnitTable::Parse(c.text, parsed, &why), c.good) << c.text;
    if (!c.good) {
      EXPECT_NE(why.find(c.said), std::string::npos) << c.text << ": " << why;
      EXPECT_TRUE(parsed.AllFinest()) << c.text;  // nothing of a refused file is taken
    }
  }
  testing::TempDir dir;
  platform::DataDir d(dir.Path());
  d.WriteAllAtomic(kUnitFile, "3 1 0 0\r\n3 2 0 0\r\n");
  try {
    UnitTable::Load(d);
    ADD_FAILURE() << "a share listed twice was taken";
  } catch (const platform::RunError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("UNITS.T"), std::string::npos) << what;
    EXPECT_NE(what.find("line 2: share 3 is listed twice"), std::string::npos) << what;
  }
}

TEST(UnitConversionTest, StepsRescalingAndFittingUnits) {
  struct Rescale {
    int16_t stored;
    int steps;
    int16_t want;
  };
  for (const auto& c : std::initializer_list<Rescale>{{12345, 1, 1234},
                                                      {12355, 1, 1236},
                                                      {12351, 1, 1235},
                                                      {5, 1, 0},
                                                      {15, 1, 2},
                                                      {-15, 1, -2},
                                                      {-25, 1, -2},
                                                      {32767, 1, 3277},
                                                      {32767, 2, 328},
                                                      {-32768, 2, -328},
                                                      {0, 2, 0}}) {
    EXPECT_EQ(RescaledSteps(c.stored, c.steps), c.want) << c.stored << " " << c.steps;
  }
  EXPECT_EQ(FittingPriceUnit(3276.7f, 0), 0);
  EXPECT_EQ(FittingPriceUnit(3276.8f, 0), 1);
  EXPECT_EQ(FittingPriceUnit(8305.4f, 0), 1);
  EXPECT_EQ(FittingPriceUnit(40000.0f, 0), 2);
  EXPECT_EQ(FittingPriceUnit(327675.0f, 0), -1);
  EXPECT_EQ(FittingCountUnit(32767.0f, 0), 0);
  EXPECT_EQ(FittingCountUnit(50000.0f, 0), 1);
  EXPECT_EQ(FittingCountUnit(-40000000.0f, 0), -1);

  // The stored forms: the finest unit as it always was (123.45 x 10 = 1234.5 stores as 1234).
  EXPECT_EQ(StoredPriceAt(123.45f, 0, 0), 1234);
  EXPECT_EQ(StoredPriceAt(8305.4f, 1, 0), 8305);
  EXPECT_EQ(StoredPriceAt(12345.0f, 2, 0), 1234);
  EXPECT_THROW(StoredPriceAt(3276.8f, 0, 0), platform::RunError);
  EXPECT_FLOAT_EQ(PriceOfSteps(1234, 2), 12340.0f);

  // Signal fields: the price-like ones (the trend components, which are price movements, among
  // them) follow the unit, the centre's limits with them; the channel trend stays tenths.
  using signals::StoreField;
  EXPECT_EQ(StoreField(4, 0.6f, 0), 0);
  EXPECT_EQ(StoreField(4, 4000.0f, 0), 32000);
  EXPECT_EQ(StoreField(4, 9.0f, 1), 0);
  EXPECT_EQ(StoreField(4, 8305.4f, 1), 8305);
  EXPECT_EQ(StoreField(4, 40000.0f, 1), 32000);
  EXPECT_EQ(StoreField(1, 8305.4f, 1), 8305);
  EXPECT_EQ(StoreField(11, 12345.0f, 2), 1234);
  EXPECT_EQ(StoreField(5, 5000.0f, 2), 500);  // at tenths it would be cut to 3276.7
  EXPECT_EQ(StoreField(6, 12.34f, 0), 123);
  EXPECT_EQ(StoreField(3, 12.34f, 2), 123);
  signals::SignalRecord r;
  r[1] = 8305;
  r[3] = 123;
  r[5] = 123;
  EXPECT_FLOAT_EQ(r.Value(1, 1), 8305.0f);
  EXPECT_FLOAT_EQ(r.Value(1, 0), 830.5f);
  EXPECT_FLOAT_EQ(r.Value(5, 2), 1230.0f);
  EXPECT_FLOAT_EQ(r.Value(5, 0), 12.3f);
  EXPECT_FLOAT_EQ(r.Value(3, 2), 12.3f);
}

// A small system: shares 1..`shares` over `periods` weeks with the given stored prices, sectors
// 1..6 in use.
class UnitsTest : public ::testing::Test {
 protected:
  void MakeSystem(int shares, int periods, std::function<int16_t(int, int)> stored) {
    TestSystem sys;
    sys.shares = shares;
    sys.periods = periods;
    sys.stored = std::move(stored);
    sys.params = {{39, 1}};  // printer reminder already shown
    WriteTestSystem(h.dir.Path(), sys);
    shell::LoadParams(t);
    for (int k = 1; k <= 6; ++k) {
      WriteSectorRecordAt(t.Dir(), k, SectorRecord{"SECTOR " + std::to_string(k), 1});
      for (int p = 1; p <= periods; ++p) WriteSectorValue(t, k, p, 1000.0f + 10.0f * k);
    }
    for (int s = 1; s <= shares; ++s) {
      t.ShareNo = s;
      ReadShareRecord(t);
    }
  }

  // Runs a routine on a script; false when the script ran out first.
  template <typename F>
  bool Run(std::string_view script, F routine) {
    return h.Run(script, routine);
  }

  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(h.dir.Path())) {
      if (e.is_regular_file()) files[e.path().filename().string()] = testing::FileBytes(e.path());
    }
    return files;
  }

  std::string Dump(size_t i) { return h.frontEnd.Dumps().at(i).text; }
  std::string Screen() {
    std::string all;
    for (int r = 0; r < 25; ++r) all += h.Row(r) + "\n";
    return all;
  }
  int16_t Stored(int share, int period) { return PriceFile(t.Dir()).ReadStored(share, period); }

  testing::HeadlessMachine h;
  shell::Tlx& t = h.t;
};

int16_t Whole(int s, int p) { return static_cast<int16_t>(1000 * s + 10 * (p % 5)); }

// The FTSE 100 typed as 8305.4: Y moves share 1 to whole points; the analysis, the record and the
// signal history follow, and the history's signals keep in step with those computed at unit 0.
TEST_F(UnitsTest, FtseAboveTheRecordsMovesToWholePoints) {
  MakeSystem(2, 60, Whole);
  // F4, All Indices, from period 1 (raised above the windows) for both shares.
  signals::GenerateSignals(t, 6, signals::RaiseFirstPeriod(1, t.SysParam), 1, 2);
  signals::SignalChannel before(t.Dir());
  signals::OpenSignalFile(before, 1);
  std::vector<signals::SignalRecord> finest;
  for (int p = 1; p <= 60; ++p) finest.push_back(before.Read(1, p));

  const int n = 61;
  t.Update.period = n;
  t.SysParam[24] = 2;
  platform::RecordFile scratch(t.Dir().Resolve(update::kScratchFile), 2);
  signals::SignalChannel channel(t.Dir());
  // The plausibility check first, then the question of the coarser unit.
  ASSERT_TRUE(Run("8305.4<Enter>{screen risen}Y{screen question}Y", [&] { update::ShareStage(t, 1, scratch, channel); }));

  const std::string question = Dump(1);
  EXPECT_NE(question.find("Price 8305.4 does not fit the prices of share 1, kept in steps of 0.1p."), std::string::npos)
      << question;
  EXPECT_NE(question.find("Y moves them to steps of 1p, rounding those on file; N to retype.  Y or N"),
            std::string::npos);
  EXPECT_NE(Dump(0).find("The price has risen by more than 30 % this Week."), std::string::npos);
  EXPECT_EQ(question.find("The price has risen"), std::string::npos) << "the warning is gone before the question";
  EXPECT_NE(Screen().find("Current Price        8305.0"), std::string::npos) << Screen();
  EXPECT_EQ(Stored(1, n), 8305);
  EXPECT_EQ(Stored(1, 7), 102);  // the history in whole points
  EXPECT_FLOAT_EQ(PriceFile(t.Dir()).ReadPrice(1, n), 8305.0f);
  EXPECT_EQ(testing::FileBytes(h.dir.Path() / "UNITS.T"), "1 1 0 0\r\n");
  EXPECT_EQ(Stored(2, 7), 2020);  // share 2 untouched

  // The recomputed history: price-like fields within the rounding of whole points, the others as
  // at unit 0.
  signals::SignalChannel after(t.Dir());
  signals::OpenSignalFile(after, 1);
  for (int p = 1; p <= 60; ++p) {
    const signals::SignalRecord r = after.Read(1, p);
    for (int f = 1; f <= signals::kSignalFields; ++f) {
      if (signals::FieldPriceLike(f)) {
        EXPECT_NEAR(r.Value(f, 1), finest[p - 1].Value(f, 0), 0.55f) << p << " " << f;
      } else {
        EXPECT_EQ(r[f], finest[p - 1][f]) << p << " " << f;
      }
    }
  }
  EXPECT_EQ(after.Read(1, n)[signals::Field::kShortMav], signals::StoreField(1, t.IndicatorValue[1], 1));
}

// A share kept in steps of ten pence above 32767p: the update's summary shows its price and its
// price a year ago as they are, not cut to what a scratch row of whole pence holds.
TEST_F(UnitsTest, SummaryShowsPricesBeyondWholePenceRows) {
  MakeSystem(2, 60, [](int s, int) { return static_cast<int16_t>(s == 2 ? 4500 : 1000); });
  UnitTable units;
  units.Set(2, ShareUnits{2, 0, 0});
  units.Save(t.Dir());
  t.Update.period = 61;
  t.SysParam[24] = 2;
  {
    platform::RecordFile scratch(t.Dir().Resolve(update::kScratchFile), 2);
    signals::SignalChannel channel(t.Dir());
    ASSERT_TRUE(Run("47000<Enter>", [&] { update::ShareStage(t, 2, scratch, channel); }));
  }
  EXPECT_NE(Screen().find("Current Price       47000.0"), std::string::npos) << Screen();
  ASSERT_FALSE(Run("{screen summary}", [&] { update::SummaryAndFiling(t); }));
  const std::string summary = Dump(0);
  EXPECT_NE(summary.find(" 47000 "), std::string::npos) << summary;
  EXPECT_NE(summary.find(" 45000 "), std::string::npos) << summary;
  EXPECT_EQ(summary.find("32767"), std::string::npos) << summary;
}

TEST_F(UnitsTest, ShareAddedAtTwelveThousandPence) {
  MakeSystem(2, 5, Whole);
  const std::string script = "1<Enter>NEWCO<Enter>22<Enter>1234<Enter>12000<Enter>{screen}YNN";
  ASSERT_TRUE(Run(script, [&] { AddNewShares(t); }));
  EXPECT_NE(Dump(0).find("Price 12000 does not fit the prices of share 3, kept in steps of 0.1p."), std::string::npos);
  EXPECT_EQ(UnitTable::Load(t.Dir()).Of(3), (ShareUnits{1, 0, 0}));
  for (int p = 1; p <= 5; ++p) {
    EXPECT_EQ(Stored(3, p), 12000);
    EXPECT_FLOAT_EQ(PriceFile(t.Dir()).ReadPrice(3, p), 12000.0f);
  }
  EXPECT_EQ(Stored(2, 5), 2000);
}

// A revised price above 3276.7: Y moves the share, its history rounded halves to even.
TEST_F(UnitsTest, RevisionAboveTheFinestRecords) {
  MakeSystem(2, 10, [](int s, int p) { return static_cast<int16_t>(s == 2 ? 2000 + 5 * p : 1000); });
  ASSERT_TRUE(Run("2<Enter>3<Enter>5000.4<Enter>{screen}Yn", [&] {
    t.RevisionChoice = 2;
    RevisionRoutine(t);
  }));
  EXPECT_NE(Dump(0).find("Price 5000.4 does not fit the prices of share 2"), std::string::npos);
  EXPECT_EQ(Stored(2, 3), 5000);
  EXPECT_EQ(Stored(2, 1), 200);  // 200.5 halves to even
  EXPECT_EQ(Stored(2, 2), 201);  // 201.0
  EXPECT_EQ(Stored(2, 5), 202);  // 202.5
  EXPECT_EQ(Stored(2, 7), 204);  // 203.5
  EXPECT_EQ(Stored(1, 3), 1000);
  EXPECT_EQ(UnitTable::Load(t.Dir()).Of(2).price, 1);
}

// The price that needed whole pence revised back: the share returns to tenths of a penny with
// nothing rounded, and the revised price keeps its tenth.
TEST_F(UnitsTest, RevisionBackBelowTheRecordsMovesTheShareFiner) {
  MakeSystem(2, 10, [](int s, int p) { return static_cast<int16_t>(s == 2 ? 2000 + 10 * p : 1000); });
  ASSERT_TRUE(Run("2<Enter>3<Enter>5000.4<Enter>Yn", [&] {
    t.RevisionChoice = 2;
    RevisionRoutine(t);
  }));
  ASSERT_EQ(UnitTable::Load(t.Dir()).Of(2).price, 1);
  ASSERT_TRUE(Run("2<Enter>3<Enter>212.3<Enter>n", [&] {
    t.RevisionChoice = 2;
    RevisionRoutine(t);
  }));
  EXPECT_EQ(UnitTable::Load(t.Dir()).Of(2).price, 0);
  EXPECT_EQ(Stored(2, 3), 2123);
  for (int p : {1, 2, 4, 10}) EXPECT_EQ(Stored(2, p), 2000 + 10 * p) << p;
}

// 50,000 shares of a 60p share: the holding moves to steps of 10 shares; the valuation sees them all.
TEST_F(UnitsTest, PurchaseOfFiftyThousandSharesAndItsValuation) {
  MakeSystem(2, 10, [](int s, int) { return static_cast<int16_t>(s == 2 ? 600 : 1000); });
  ASSERT_TRUE(Run("2<Enter>50000<Enter>{screen}Y30000<Enter>x",
                  [&] { portfolio::AmendSingleHolding(t, portfolio::Amendment::kPurchase); }));
  EXPECT_NE(Dump(0).find("Holding 50000 does not fit the holdings of share 2, kept in steps of 1."), std::string::npos)
      << Dump(0);
  EXPECT_EQ(UnitTable::Load(t.Dir()).Of(2), (ShareUnits{0, 1, 0}));
  const std::string nam = testing::FileBytes(h.dir.Path() / "NAM.T");
  EXPECT_EQ(tlx::testing::Int16At(nam, 32 + 28), 5000);
  EXPECT_EQ(tlx::testing::Int16At(nam, 32 + 30), 30000);
  ShareRecord r = ReadShareRecordAt(t.Dir(), 2);
  EXPECT_FLOAT_EQ(r.holding, 50000.0f);
  EXPECT_FLOAT_EQ(r.cost, 30000.0f);
  EXPECT_NE(Screen().find("Mean Price of Holding(P)                   60.00"), std::string::npos) << Screen();
  // The question stood on the free rows above "Press any Key to Continue" and is gone.
  EXPECT_NE(Screen().find("Cost of Acquisition"), std::string::npos) << Screen();
  EXPECT_EQ(Screen().find("does not fit"), std::string::npos) << Screen();

  ASSERT_TRUE(Run("{screen}x", [&] { portfolio::PortfolioValuation(t, false, portfolio::kPortfolioStyle); }));
  const std::string valuation = Dump(1);
  EXPECT_NE(valuation.find("SHARE 2"), std::string::npos) << valuation;
  EXPECT_NE(valuation.find(" 50000 "), std::string::npos) << valuation;
  EXPECT_NE(valuation.find(" 30000 "), std::string::npos) << valuation;
}

// A share far above 3276.7p moves by more than 3276.7p a week: its trend components, kept in its price
// unit, are never cut short, so a signal generation from a later period (which reads the components
// on file, as the update does) gives the trend index of a run from the first period, but for the
// rounding of the components to the unit's steps.
TEST_F(UnitsTest, TrendComponentsOfAHighPricedShareKeepTheirSize) {
  MakeSystem(2, 60, [](int s, int p) {
    return static_cast<int16_t>(s == 1 ? 1000 : 10000 + 500 * ((p * 7) % 11));  // 100,000p .. 150,000p
  });
  tlx::testing::WriteBytes(h.dir.Path() / "UNITS.T", "2 2 0 0\r\n");
  signals::GenerateSignals(t, 6, 1, 1, 2);
  signals::SignalChannel channel(t.Dir());
  signals::OpenSignalFile(channel, 1);
  auto whole = std::make_unique<signals::ShareSignals>();
  whole->Load(channel, 2);
  float largest = 0;
  for (int p = 30; p <= 60; ++p) largest = std::max(largest, whole->At(p).Value(signals::Field::kTrendUp, 2));
  EXPECT_GT(largest, 3276.7f);

  signals::GenerateSignals(t, 6, 45, 1, 2);
  auto later = std::make_unique<signals::ShareSignals>();
  later->Load(channel, 2);
  for (int p = 45; p <= 60; ++p) {
    EXPECT_NEAR(later->At(p)[signals::Field::kTrendIndex], whole->At(p)[signals::Field::kTrendIndex], 2) << "period " << p;
  }
}

// At a coarse holding or cost unit the new totals on the screen are those the records keep.
TEST_F(UnitsTest, NewTotalsShownAsKeptAtCoarseUnits) {
  const struct {
    const char* what;
    bool sub;
    std::string script;
    const char* held;
    const char* cost;
  } cases[] = {
      {"a sale of 5 of 50000 for 4 pounds, in steps of 10", false, "2<Enter>5<Enter>4<Enter>x", "50000", "42000"},
      {"a sub-portfolio purchase of 15 for 104 pounds", true, "2<Enter>2<Enter>15<Enter>104<Enter>x", "20", "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSystem(2, 10, Whole);
    tlx::testing::WriteBytes(h.dir.Path() / "UNITS.T", "2 0 1 1\r\n");
    if (c.sub) {
      t.SysParam[19] = 2;
      shell::SaveParams(t);
      portfolio::PortfolioFiles files(t.Dir());
      files.WriteName(1, "ALICE");
      files.WriteName(2, "BOB");
    } else {
      ShareRecord r = ReadShareRecordAt(t.Dir(), 2);
      r.holding = 50000;
      r.cost = 42000;
      WriteShareRecordAt(t.Dir(), 2, r);
    }
    ASSERT_TRUE(Run(c.script, [&] {
      if (c.sub) {
        portfolio::AmendSubHolding(t, portfolio::Amendment::kPurchase);
      } else {
        portfolio::AmendSingleHolding(t, portfolio::Amendment::kSale);
      }
    }));
    const std::string screen = Screen();
    auto figure = [&](const std::string& label) {
      const size_t at = screen.find(label);
      if (at == std::string::npos) return std::string("(no line)");
      std::istringstream line(screen.substr(at + label.size(), screen.find('\n', at) - at - label.size()));
      std::string word;
      line >> word;
      return word;
    };
    EXPECT_EQ(figure("New Total of Shares Held"), c.held) << screen;
    EXPECT_EQ(figure("New Cost of Holding"), c.cost) << screen;
    EXPECT_EQ(ReadShareRecordAt(t.Dir(), 2).holding, std::stof(c.held));
  }
}

// The master total of a share beyond its records moves the share's holdings, every sub-portfolio's
// records with them.
TEST_F(UnitsTest, MasterTotalBeyondTheRecordsMovesEverySubPortfolio) {
  MakeSystem(2, 10, Whole);
  t.SysParam[19] = 2;
  shell::SaveParams(t);
  {
    portfolio::PortfolioFiles files(t.Dir());
    files.WriteName(1, "ALICE");
    files.WriteName(2, "BOB");
    files.WriteHolding(1, 2, portfolio::Holding{30005, 100});
  }
  ASSERT_TRUE(Run("2<Enter>{screen}2<Enter>5000<Enter>{screen}Y200<Enter>x",
                  [&] { portfolio::AmendSubHolding(t, portfolio::Amendment::kPurchase); }));
  EXPECT_EQ(UnitTable::Load(t.Dir()).Of(2).holding, 1);
  portfolio::PortfolioFiles files(t.Dir());
  EXPECT_FLOAT_EQ(files.ReadHolding(1, 2).shares, 30000.0f);  // 3000.5 steps halve to even
  EXPECT_FLOAT_EQ(files.ReadHolding(2, 2).shares, 5000.0f);
  EXPECT_FLOAT_EQ(ReadShareRecordAt(t.Dir(), 2).holding, 35000.0f);
  EXPECT_FLOAT_EQ(ReadShareRecordAt(t.Dir(), 2).cost, 300.0f);
}

// N at the question leaves every file as it was (the value is asked again).
TEST_F(UnitsTest, NoAtTheQuestionChangesNoFile) {
  const auto updateShareOne = [](shell::Tlx& t) {
    t.Update.period = 11;
    t.SysParam[24] = 2;
    platform::RecordFile scratch(t.Dir().Resolve(update::kScratchFile), 2);
    signals::SignalChannel channel(t.Dir());
    update::ShareStage(t, 1, scratch, channel);
  };
  struct Case {
    const char* name;
    const char* script;
    std::function<void(shell::Tlx&)> routine;
  };
  const Case cases[] = {
      {"revision", "2<Enter>3<Enter>5000<Enter>N",
       [](shell::Tlx& t) {
         t.RevisionChoice = 2;
         RevisionRoutine(t);
       }},
      {"purchase", "2<Enter>40000<Enter>N",
       [](shell::Tlx& t) { portfolio::AmendSingleHolding(t, portfolio::Amendment::kPurchase); }},
      {"cost", "2<Enter>10<Enter>40000<Enter>N",
       [](shell::Tlx& t) { portfolio::AmendSingleHolding(t, portfolio::Amendment::kPurchase); }},
      {"update", "8305.4<Enter>YN", updateShareOne},
      // A typing slip caught by the plausibility check has moved nothing.
      {"update, N at the 30 % check", "8305.4<Enter>N", updateShareOne},
  };
  for (const auto& c : cases) {
    MakeSystem(2, 10, Whole);
    signals::GenerateSignals(t, 6, 1, 1, 2);
    auto files = Files();
    EXPECT_FALSE(Run(c.script, [&] { c.routine(t); })) << c.name;  // asked again, the script ends
    auto now = Files();
    // The update's scratch rows of the share are written before its price is asked (and an earlier
    // case's may be there already).
    now.erase("ttemp.t");
    files.erase("ttemp.t");
    EXPECT_EQ(now, files) << c.name;
    EXPECT_FALSE(t.Dir().Exists(kUnitFile)) << c.name;
  }
}

// A directory whose values all fit the finest units, through a session of every routine that
// rewrites what it reads without changing it (F4 over signals it filed before, the print routine,
// no block of shares, a price and a share's details retyped, a sub-portfolio purchase of no shares
// with the master rebuilt, the valuations, the backup, a data disk holding only the index, the
// historic graphs): every data file stays byte for byte as it was, apart from the run's working
// slots of PARAM.T, and no UNITS.T appears.
TEST(UnitsSessionTest, EveryRoutineLeavesAFinestDirectoryByteForByte) {
  testing::TempDir root;
  const fs::path data = root.Path() / "data";
  DemoOptions o;
  o.shares = 6;
  o.periods = 60;
  o.lastDate = platform::DateTime{2026, 12, 18, 0, 0, 0};
  WriteDemoSystem(data, o);
  o.shares = 1;
  WriteDemoSystem(root.Path() / "A", o);
  program::HeadlessOptions options;
  options.clock = platform::DateTime{2026, 12, 24, 9, 30, 0};
  options.printerSpool = root.Path() / "printer.out";
  // Signals, a holding and a sub-portfolio on file first, so that the session has them to rewrite.
  ASSERT_EQ(program::RunHeadlessSession(data,
                                      "x<F4><F9>Y1<Enter>Y<F7><F2>3<Enter>100<Enter>250<Enter>x<F1>"
                                      "<F7><F6><F6>ALICE<Enter><F2>1<Enter>2<Enter>50<Enter>100<Enter>x<F1><F1>",
                                      options)
                .exitStatus,
            0);
  auto dataFiles = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(data)) files[e.path().filename().string()] = testing::FileBytes(e.path());
    // Slots 21..60 are the run's working values.
    std::string& param = files.at("PARAM.T");
    size_t at = 0;
    for (int line = 0; line < 20; ++line) at = param.find('\n', at) + 1;
    param.resize(at);
    return files;
  };
  const auto before = dataFiles();
  const std::string price = platform::NumberTextBare(PriceFile(platform::DataDir(data)).ReadPrice(3, 4));
  const std::string session = "x<F4><F9>Y1<Enter>Y"
                              "<F3><F4>50<Enter>60<Enter>1<Enter>6<Enter>"
                              "<F5>0<Enter>"
                              "<F6><F2>3<Enter>4<Enter>" + price + "<Enter>n<Enter>"
                              "<F6><F3>2<Enter>ALBION BREWERIES<Enter>22<Enter>2161<Enter>0<Enter>N"
                              "<F7><F2>1<Enter>3<Enter>0<Enter>x<F5>1<Enter>x<F10>x<F1>"
                              "<F8>x<F9>A<Enter>xy<F10><F1>{screen end}<F1>";
  program::SessionResult r = program::RunHeadlessSession(data, session, options);
  ASSERT_FALSE(r.scriptExhausted) << r.finalScreen;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_NE(r.dumps[0].text.find("TRENDLEX MAIN MENU"), std::string::npos) << r.dumps[0].text;
  EXPECT_EQ(dataFiles(), before);
  EXPECT_FALSE(fs::exists(data / "UNITS.T"));
  EXPECT_TRUE(fs::exists(root.Path() / "TBAK" / "SIG1.T"));
}

}  // namespace
}  // namespace tlx::database
