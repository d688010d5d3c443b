#include "graphs/single_graph.h"

#include <gtest/gtest.h>

#include "graphs/graph_menus.h"
#include "support/headless_machine.h"

namespace tlx::graphs {
namespace {

using platform::KeyEvent;

class ReadoutTest : public ::testing::Test {
 protected:
  // Point i and the point one step back, i - s: price and two signal rows at each.
  void Set(int i, int s, float p, float pp, int rowA, float a, float ap, int rowB, float b, float bp) {
    auto at = [](int k) { return static_cast<size_t>(k); };
    t.PriceSeries[at(i)] = p;
    if (i - s >= 0) t.PriceSeries[at(i - s)] = pp;
    t.GraphSignals[at(rowA)][at(i)] = a;
    if (i - s >= 0) t.GraphSignals[at(rowA)][at(i - s)] = ap;
    t.GraphSignals[at(rowB)][at(i)] = b;
    if (i - s >= 0) t.GraphSignals[at(rowB)][at(i - s)] = bp;
  }
  testing::HeadlessMachine m;
  shell::Tlx& t = m.t;
};

TEST_F(ReadoutTest, EachGraphsVerdictRule) {
  struct Case {
    int type;
    float p, pp;
    int rowA;
    float a, ap;
    int rowB;
    float b, bp;
    const char* verdict;
  };
  const Case cases[] = {
      // Moving averages: price rising, short above long, price above short.
      {1, 110, 100, 1, 105, 0, 2, 100, 0, "Buy "},
      {1, 90, 100, 1, 95, 0, 2, 100, 0, "Sell"},
      {1, 110, 100, 1, 115, 0, 2, 100, 0, "Hold"},  // price below the short average
      {1, 110, 110, 1, 105, 0, 2, 100, 0, "Hold"},  // price unchanged
      // Weighted averages: short above long and both rose; short below long and both fell.
      {4, 0, 0, 10, 105, 104, 11, 100, 99, "Buy "},
      {4, 0, 0, 10, 95, 96, 11, 100, 101, "Sell"},
      {4, 0, 0, 10, 105, 104, 11, 100, 101, "Hold"},
      // Relative strength index and trend movement index: beyond +-400.
      {5, 0, 0, 8, 401, 0, 1, 0, 0, "Buy "},
      {5, 0, 0, 8, -401, 0, 1, 0, 0, "Sell"},
      {5, 0, 0, 8, 400, 0, 1, 0, 0, "Hold"},
      {6, 0, 0, 7, 401, 0, 1, 0, 0, "Buy "},
      {6, 0, 0, 7, -401, 0, 1, 0, 0, "Sell"},
      {6, 0, 0, 7, -400, 0, 1, 0, 0, "Hold"},
      // The FTSE and combined-signal graphs show no verdict.
      {2, 110, 100, 3, 1, 1, 12, 1, 1, ""},
      {7, 110, 100, 9, 24, 12, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    t.GraphSignals = {};
    Set(50, 2, c.p, c.pp, c.rowA, c.a, c.ap, c.rowB, c.b, c.bp);
    EXPECT_EQ(ReadoutVerdict(t, GraphTypeOfChoice(c.type), 50, 2, 1), c.verdict)
        << "type " << c.type << " p " << c.p << " a " << c.a;
  }
}

TEST_F(ReadoutTest, APointWithoutThePointOneStepBackGetsNoVerdict) {
  // At point 2 of a fifty-period graph (step 2) point 0 does not exist; at point 42 of a window whose
  // first point on file is 41, point 40 holds no value.
  Set(2, 2, 110, 100, 1, 105, 0, 2, 100, 0);
  EXPECT_EQ(ReadoutVerdict(t, GraphType::kMovingAverages, 2, 2, 1), "");
  Set(42, 2, 110, 100, 1, 105, 0, 2, 100, 0);
  EXPECT_EQ(ReadoutVerdict(t, GraphType::kMovingAverages, 42, 2, 41), "");
  EXPECT_EQ(ReadoutVerdict(t, GraphType::kMovingAverages, 43, 2, 41), "Hold");
  // Rules that need only point i still give their verdict there.
  t.GraphSignals[8][1] = 500;
  EXPECT_EQ(ReadoutVerdict(t, GraphType::kStrengthIndex, 1, 1, 1), "Buy ");
  t.PriceSeries[1] = 100;
  t.GraphSignals[5][1] = 110;
  t.GraphSignals[6][1] = 90;
  EXPECT_EQ(ReadoutVerdict(t, GraphType::kChannel, 1, 1, 1), "Hold");  // inside the channel
}

TEST(ChannelVerdict, TheLastRuleThatHoldsWins) {
  // Centre 100, bands 110 and 90, r = 1.1: U r = 121, (2 - r) L = 81, U r^4 = 161.05, L (2 - r)^4 = 59.05.
  struct Case {
    float p, pp, cp;
    bool back;
    const char* verdict;
  };
  const Case cases[] = {
      {100, 90, 99, true, "Hold"},    // inside the channel: nothing
      {112, 105, 99, true, "Buy "},   // above the band, rising, centre rising
      {112, 105, 101, true, "Hold"},  // above the band, rising, centre falling
      {88, 95, 101, true, "Sell"},    // below the band, falling, centre falling
      {125, 124.9f, 99, true, "Sell"},  // beyond U r, rising slower than the centre: Sell overrides Buy
      {125, 120, 99, true, "Buy "},   // beyond U r, rising faster than the centre
      {80, 80.01f, 101, true, "Buy "},  // below (2 - r) L, falling slower than the centre: Buy overrides Sell
      {170, 169.9f, 99, true, "SELL"},  // beyond U r^4: SELL over Buy and Sell
      {50, 60, 101, true, "BUY "},    // below L (2 - r)^4: BUY over Sell
      {170, 0, 99, true, "Buy "},     // no price one step back: the last four rules do not apply
      {170, 169.9f, 0, true, "Buy "}, // no centre one step back: likewise
      {170, 169.9f, 99, false, ""},   // no point one step back at all: no verdict
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelVerdict(c.p, c.pp, 100, c.cp, 110, 90, 1.1f, c.back), c.verdict)
        << "P " << c.p << " P(i-s) " << c.pp << " C(i-s) " << c.cp;
  }
}

TEST_F(ReadoutTest, ReadoutValuesOfEachGraph) {
  t.SysParam[5] = 10;
  t.SysParam[6] = 26;
  for (int r = 1; r <= 12; ++r) t.GraphSignals[static_cast<size_t>(r)][7] = 100.0f + static_cast<float>(r);
  t.GraphSignals[9][7] = 20;
  struct Case {
    int type;
    std::vector<ReadoutItem> values;
  };
  const Case cases[] = {
      {1, {{30, "MAV 10  101.0"}, {52, "MAV 26  102.0"}}},
      {2, {{30, "FTSE   103.0"}, {54, "Sector Index   112.0"}}},
      {3, {{30, "Channel Value   104.0"}}},
      {4, {{30, "WMAV 10  110.0"}, {52, " WMAV 26  111.0"}}},
      {5, {{30, "R.S.I.   108.0"}}},
      {6, {{30, "T.M.I   107.0"}}},
      {7, {{52, "Possible Buy    "}}},  // combined 20: level +2
  };
  for (const Case& c : cases) {
    const std::vector<ReadoutItem> got = ReadoutValues(t, GraphTypeOfChoice(c.type), 7);
    ASSERT_EQ(got.size(), c.values.size()) << "type " << c.type;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].column, c.values[k].column) << "type " << c.type;
      EXPECT_EQ(got[k].text, c.values[k].text) << "type " << c.type;
    }
  }
}

TEST_F(ReadoutTest, HighLowBarriersAndTheirVerdict) {
  for (int i = 1; i <= 100; ++i) t.PriceSeries[static_cast<size_t>(i)] = static_cast<float>(i);
  const Barriers b = HighLowBarriers(t, 4, 1);
  EXPECT_FALSE(b.defined[4]);
  EXPECT_TRUE(b.defined[5]);
  EXPECT_FLOAT_EQ(b.low[5], 1.0f);
  EXPECT_FLOAT_EQ(b.high[5], 4.0f);
  // A rising price is above the highest of the last four: Buy; with the barrier of the point before
  // (step 2) too.
  EXPECT_EQ(BarrierVerdict(t, b, 50, 1), "Buy ");
  EXPECT_EQ(BarrierVerdict(t, b, 50, 2), "Buy ");
  t.PriceSeries[50] = 30;
  EXPECT_EQ(BarrierVerdict(t, b, 50, 1), "Sell");
  t.PriceSeries[50] = 47;
  EXPECT_EQ(BarrierVerdict(t, b, 50, 1), "     ");
  // A window whose first point on file is 41: the barriers start four points later.
  const Barriers late = HighLowBarriers(t, 4, 41);
  EXPECT_FALSE(late.defined[44]);
  EXPECT_TRUE(late.defined[45]);
  EXPECT_EQ(BarrierVerdict(t, late, 44, 1), "     ");
}

TEST(Coppock, ValuesAndTheRangesOfPeriodsTheyNeed) {
  // Prices of 1 up to period 80 and 2 after: M(k) = 4 up to k = 20, 8 after; ROC(k) = 100 for
  // k = 21..33 and 0 elsewhere.
  const Coppock c = CoppockIndex(160, [](int p) { return p <= 80 ? 1.0f : 2.0f; });
  EXPECT_FLOAT_EQ(c.m[1], 4.0f);
  EXPECT_FLOAT_EQ(c.m[40], 8.0f);
  EXPECT_FALSE(c.rocOk[13]);
  EXPECT_FLOAT_EQ(c.roc[21], 100.0f);
  EXPECT_FLOAT_EQ(c.roc[34], 0.0f);
  EXPECT_FALSE(c.kOk[22]);
  EXPECT_NEAR(c.k[29], 54.0f * 100.0f / 55.0f, 1e-3);
  EXPECT_NEAR(c.k[30], 100.0f, 1e-3);
  EXPECT_NEAR(c.k[40], 6.0f * 100.0f / 55.0f, 1e-3);
  EXPECT_NEAR(c.scale, 100.0f, 1e-3);

  // The first defined K for a shorter history: M(k) needs period N - 160 + 4k - 3 >= 1, ROC(k) needs
  // M(k - 13), K(k) needs ROC(k - 9).
  struct Case {
    int current, firstK;
  };
  for (const Case& r : {Case{160, 23}, Case{130, 31}, Case{100, 38}, Case{88, 41}}) {
    const Coppock d = CoppockIndex(r.current, [](int) { return 5.0f; });
    int first = 41;
    for (int k = 40; k >= 1; --k) {
      if (d.kOk[static_cast<size_t>(k)]) first = k;
    }
    EXPECT_EQ(first, r.firstK) << "current period " << r.current;
  }

  // M(k - 13) = 0 (no prices in periods 1..4): ROC(14) and every K that uses it are not defined.
  const Coppock z = CoppockIndex(160, [](int p) { return p <= 4 ? 0.0f : 3.0f; });
  EXPECT_FALSE(z.rocOk[14]);
  EXPECT_FALSE(z.kOk[23]);
  EXPECT_TRUE(z.kOk[24]);
  EXPECT_EQ(z.scale, 0.0f);
}

TEST(GraphMenus, KeysAndTheGraphTypesTheyChoose) {
  for (int f = 1; f <= 10; ++f) EXPECT_EQ(GraphMenuChoice(KeyEvent::Function(f)), f);
  for (const KeyEvent& k : {KeyEvent::Function(11), KeyEvent::Char('x'), KeyEvent::Of(platform::KeyKind::kEnter),
                            KeyEvent::Cursor(platform::CursorKey::kLeft)}) {
    EXPECT_EQ(GraphMenuChoice(k), 0) << platform::KeyName(k);
    EXPECT_EQ(SecondMenuChoice(k), 99) << platform::KeyName(k);
  }
  for (int f = 1; f <= 7; ++f) EXPECT_EQ(SecondMenuChoice(KeyEvent::Function(f)), 10 + f);
  for (int f = 8; f <= 10; ++f) EXPECT_EQ(SecondMenuChoice(KeyEvent::Function(f)), 99);
}

TEST(GraphTitles, ShareAndIndexTitles) {
  testing::HeadlessMachine m;
  m.t.ShareNo = 5;
  GraphInput in;
  in.type = GraphType::kMovingAverages;
  in.name = "DERWENT PROPERT";
  EXPECT_EQ(GraphTitle(m.t, in), "Price.    50 Week Moving Averages Graph of Coy No. 5 DERWENT PROPERT");
  in.type = GraphType::kWeightedAverages;
  in.extraPeriods = 50;
  EXPECT_EQ(GraphTitle(m.t, in), "Price.    100 WeekWeighted Moving Averages Graph of Coy No. 5 DERWENT PROPERT");
  in.index = true;
  in.name = "PROPERTY";
  EXPECT_EQ(GraphTitle(m.t, in), "Value. 100 Week Graph of FTSE & Sector Index No. 5 PROPERTY");
}

}  // namespace
}  // namespace tlx::graphs
