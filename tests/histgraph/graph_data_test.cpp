#include <gtest/gtest.h>

#include "histgraph/graph_data.h"
#include "histgraph/graph_test_system.h"

namespace tlx::histgraph {
namespace {

using testing::GraphTest;

class GraphDataTest : public GraphTest {
 protected:
  // Share 2 (sector 3) runs from 200p at period 1 to 250p at period `periods`; its signal rows all
  // hold 225, the FTSE 100 stands at 1000, sector 3 at 500.
  void MakeRising(int periods) {
    MakeSystem(3, periods, [periods](int s, int p) -> int16_t {
      if (s == 1) return 10000;
      return static_cast<int16_t>(2000 + 500 * (p - 1) / (periods - 1));
    });
    SetSignals(2, periods, [](int, int f) { return f == 9 ? 18.0f : 225.0f; });
    for (int p = 1; p <= periods; ++p) SetSector(3, p, 500);
  }

  GraphState Load(int share, int extra, int subject = kSubjectShare, int type = 1) {
    GraphState g;
    g.GraphSubject = subject;
    g.GraphType = graphs::GraphTypeOfChoice(type);
    g.ExtraPeriods = extra;
    t.ShareNo = share;
    LoadGraphData(t, g);
    return g;
  }
};

TEST_F(GraphDataTest, TheScaleRuleIsAppliedOnceToEverythingTheGraphDraws) {
  // The window's values run from 200 to 250 (the last price): top 260, bottom two thirds of 260 cut
  // down to 170; applying the rule a second time would give 270.
  MakeRising(100);
  const GraphState g = Load(2, 50);
  EXPECT_FLOAT_EQ(g.GraphLow, 170.0f);
  EXPECT_FLOAT_EQ(g.GraphHigh, 260.0f);
  // A channel band above the prices raises the top: centre 300 with 10 % gives 330 -> 340.
  SetSignals(2, 100, [](int, int f) { return f == 4 ? 300.0f : (f == 9 ? 18.0f : 225.0f); });
  const GraphState h = Load(2, 50);
  EXPECT_FLOAT_EQ(h.GraphHigh, 340.0f);
  EXPECT_FLOAT_EQ(h.GraphLow, 200.0f);  // two thirds of 340 lie above the lowest price
}

TEST_F(GraphDataTest, AFiftyPeriodWindowIsWidenedWithEachPeriodOnTwoPoints) {
  MakeSystem(3, 120, [](int s, int p) -> int16_t { return static_cast<int16_t>(s == 1 ? 10000 : 10 * p); });
  SetSignals(2, 120, [](int p, int f) { return f == 9 ? 18.0f : static_cast<float>(p + f); });
  for (int p = 1; p <= 120; ++p) SetSector(3, p, static_cast<float>(100 + p));
  const GraphState g = Load(2, 0);
  EXPECT_EQ(g.FirstPoint, 1);
  for (int m = 1; m <= 50; ++m) {
    const float period = static_cast<float>(70 + m);
    for (int i : {2 * m - 1, 2 * m}) {
      const auto c = static_cast<size_t>(i);
      ASSERT_FLOAT_EQ(t.PriceSeries[c], period) << "point " << i;
      ASSERT_FLOAT_EQ(t.GraphSignals[1][c], period + 1.0f) << "point " << i;
      ASSERT_FLOAT_EQ(t.GraphSignals[12][c], 100.0f + period) << "point " << i;
      ASSERT_FLOAT_EQ(t.GraphSignals[3][c], 1000.0f) << "point " << i;
    }
  }
  // A hundred-period window: one period per point.
  Load(2, 50);
  for (int i = 1; i <= 100; ++i) ASSERT_FLOAT_EQ(t.PriceSeries[static_cast<size_t>(i)], 20.0f + i);
}

TEST_F(GraphDataTest, PointsBeforePeriodOneHoldNothingAndTheScaleLeavesThemOut) {
  // 30 periods on file: a fifty-period window starts 20 periods before period 1. Share 2's block
  // follows share 1's, whose prices (1000p) must never show.
  MakeSystem(3, 30, [](int s, int p) -> int16_t { return static_cast<int16_t>(s == 1 ? 10000 : 2000 + p); });
  SetSignals(2, 30, [](int, int f) { return f == 9 ? 18.0f : 201.0f; });
  for (int p = 1; p <= 30; ++p) SetSector(3, p, 500);
  const GraphState g = Load(2, 0);
  EXPECT_EQ(g.FirstPoint, 41);
  for (int i = 1; i <= 40; ++i) {
    ASSERT_EQ(t.PriceSeries[static_cast<size_t>(i)], 0.0f) << i;
    for (int r = 1; r <= 12; ++r) ASSERT_EQ(t.GraphSignals[static_cast<size_t>(r)][static_cast<size_t>(i)], 0.0f);
  }
  EXPECT_FLOAT_EQ(t.PriceSeries[41], 200.1f);
  EXPECT_FLOAT_EQ(t.PriceSeries[100], 203.0f);
  // The channel's upper band (221.1) sets the top; share 1's 1000p play no part.
  EXPECT_FLOAT_EQ(g.GraphHigh, 230.0f);
  EXPECT_FLOAT_EQ(g.GraphLow, 150.0f);
  // A hundred-period window on 30 periods.
  EXPECT_EQ(Load(2, 50).FirstPoint, 71);
}

TEST_F(GraphDataTest, TheSmallestValueAboveZeroIsKeptForTheBottomOfASemiLogAxis) {
  // Share 2 rises from 605p (period 71) by 5p a period, with no price in period 100.
  MakeSystem(3, 120, [](int s, int p) -> int16_t {
    if (s == 1) return 10000;
    return static_cast<int16_t>(p == 100 ? 0 : 6000 + 50 * (p - 70));
  });
  SetSignals(2, 120, [](int, int f) { return f == 9 ? 18.0f : 700.0f; });
  for (int p = 1; p <= 120; ++p) SetSector(3, p, 500);
  const GraphState g = Load(2, 0);
  EXPECT_FLOAT_EQ(g.GraphLow, 0.0f);
  EXPECT_FLOAT_EQ(g.GraphLowAboveZero, 605.0f);
  // Periods before period 1 hold 0 and play no part either.
  MakeRising(30);
  const GraphState h = Load(2, 0);
  EXPECT_EQ(h.FirstPoint, 41);
  EXPECT_FLOAT_EQ(h.GraphLowAboveZero, 200.0f);
}

TEST_F(GraphDataTest, MissingSectorAndFtseValuesAreReplaced) {
  MakeSystem(3, 60, [](int s, int p) -> int16_t {
    if (s == 1) return static_cast<int16_t>(p < 14 ? 0 : 10000 + 10 * p);  // no FTSE price before period 14
    return 2000;
  });
  SetSignals(2, 60, [](int, int f) { return f == 9 ? 18.0f : 200.0f; });
  for (int p = 1; p <= 60; ++p) SetSector(3, p, p == 40 ? 0 : 500);
  const GraphState g = Load(2, 50);  // periods 1..60 on points 41..100
  ASSERT_EQ(g.FirstPoint, 41);
  // Sector 3 has no value at period 40 (point 80): it follows the FTSE line there.
  EXPECT_FLOAT_EQ(t.GraphSignals[12][80], 1000.0f + 40.0f);
  EXPECT_FLOAT_EQ(t.GraphSignals[12][79], 500.0f);
  // The FTSE prices missing at the start take the first one known (period 14).
  EXPECT_FLOAT_EQ(t.GraphSignals[3][41], 1014.0f);
  EXPECT_FLOAT_EQ(t.FtseWindow[41], 1014.0f);
  EXPECT_TRUE(g.FtseKnown);
  EXPECT_FLOAT_EQ(g.SectorBase, 500.0f);
  EXPECT_TRUE(std::isfinite(g.GraphLow) && std::isfinite(g.GraphHigh));
}

TEST_F(GraphDataTest, AStoredPriceBelowHalfAPennyIsZero) {
  MakeSystem(3, 60, [](int s, int p) -> int16_t { return static_cast<int16_t>(s == 1 ? 10000 : (p == 60 ? 4 : 5)); });
  Load(2, 50);
  EXPECT_EQ(t.PriceSeries[100], 0.0f);
  EXPECT_FLOAT_EQ(t.PriceSeries[99], 0.5f);
}

TEST_F(GraphDataTest, TheUpdatesWidenedDataAreNotWidenedAgain) {
  MakeRising(100);
  for (int i = 1; i <= 100; ++i) {
    t.PriceSeries[static_cast<size_t>(i)] = static_cast<float>(i);
    t.GraphSignals[1][static_cast<size_t>(i)] = static_cast<float>(i);
  }
  for (shell::RunMode runMode : {shell::RunMode::kPause, shell::RunMode::kGraphShown}) {
    t.RunMode = runMode;
    Load(2, 0);
    for (int i = 1; i <= 100; ++i) {
      ASSERT_EQ(t.PriceSeries[static_cast<size_t>(i)], static_cast<float>(i)) << "RunMode " << static_cast<int>(runMode);
      ASSERT_EQ(t.GraphSignals[1][static_cast<size_t>(i)], static_cast<float>(i)) << "RunMode " << static_cast<int>(runMode);
    }
    EXPECT_FLOAT_EQ(t.GraphSignals[12][1], 500.0f);
    EXPECT_FLOAT_EQ(t.GraphSignals[12][100], 500.0f);
  }
}

TEST_F(GraphDataTest, ASectorSubjectShowsItsIndexWithGapsFilledFromTheLastValue) {
  MakeRising(100);
  for (int p = 1; p <= 100; ++p) SetSector(4, p, p == 90 ? 0 : 400 + p);
  const GraphState g = Load(4, 50, kSubjectSector, 2);
  EXPECT_FLOAT_EQ(t.PriceSeries[1], 401.0f);
  EXPECT_FLOAT_EQ(t.PriceSeries[90], 489.0f);
  EXPECT_FLOAT_EQ(t.GraphSignals[12][90], 1000.0f);  // the row itself follows the FTSE
  EXPECT_FLOAT_EQ(g.GraphHigh, 510.0f);
  EXPECT_FLOAT_EQ(g.GraphLow, 340.0f);
}

TEST(FirstPointOnFile, CountsFromThePeriodBeforeTheWindow) {
  struct Case {
    int current, extra, first;
  };
  for (const Case& c : {Case{50, 0, 1}, Case{49, 0, 3}, Case{1, 0, 99}, Case{100, 50, 1}, Case{60, 50, 41},
                        Case{0, 0, 101}}) {
    EXPECT_EQ(FirstPointOnFile(c.current, c.extra), c.first) << c.current << "/" << c.extra;
  }
}

}  // namespace
}  // namespace tlx::histgraph
