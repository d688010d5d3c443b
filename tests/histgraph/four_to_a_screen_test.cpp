#include <gtest/gtest.h>

#include "graphs/graph_frame.h"
#include "graphs/multi_graph.h"
#include "histgraph/graph_data.h"
#include "histgraph/graph_test_system.h"
#include "histgraph/historic_graph.h"

namespace tlx::histgraph {
namespace {

using testing::GraphTest;

// Ten shares over 120 weeks: the FTSE 100 (share 1) swings between 900p and 1100p, share s stands near
// 100 s pence. Share 4 is suppressed; sectors 1..4 are in use, sector 5 is not.
class FourToAScreenTest : public GraphTest {
 protected:
  static int16_t Ftse(int p) { return static_cast<int16_t>(10000 + 1000 * ((p % 20) - 10) / 10); }

  void SetUp() override {
    MakeSystem(10, 120, [](int s, int p) -> int16_t {
      if (s == 1) return Ftse(p);
      return static_cast<int16_t>(1000 * s + 10 * (p % 7));
    });
    for (int p = 1; p <= 120; ++p) {
      for (int k = 1; k <= 5; ++k) SetSector(k, p, static_cast<float>(200 * k + p));
    }
    Suppress(4);
    SectorNotInUse(5);
    t.SysParam[18] = 9;
    graphs::CaptureGlyphs(t);
  }

  bool Routine(std::string_view script) { return Run(script, [this] { HistoricGraphRoutine(t); }); }
  bool Dumped(std::string_view name, std::string_view text) const {
    for (const auto& d : m.frontEnd.Dumps()) {
      if (d.name == name && d.text.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Each graph of a run stands kMultiGraphSeconds on the (test) clock.
  int GraphsDrawnSince(double start) const {
    return static_cast<int>((t.m.clock.Monotonic() - start) / graphs::kMultiGraphSeconds + 0.5);
  }
  void ExpectEnded() {
    EXPECT_EQ(t.SysParam[29], 0.0f);
    EXPECT_FALSE(t.m.graphics.InGraphics());
    EXPECT_EQ(m.frontEnd.KeysLeft(), 0u);
  }
};

TEST_F(FourToAScreenTest, AllSharesWithThePeriodAndHardCopyQuestionsOnceBeforeTheFirst) {
  const double start = t.m.clock.Monotonic();
  ASSERT_TRUE(Routine("<F4>{screen period}F{screen copy}<Enter>{screen held}x"));
  EXPECT_TRUE(Dumped("period", "CHOOSE PERIOD FOR GRAPH"));
  EXPECT_TRUE(Dumped("copy", "If Hard Copy Print Using PrtSc is to be Required - enter H"));
  // The last screen stays until a key.
  EXPECT_TRUE(Dumped("held", "Q to Quit.      Any Other Key to Continue."));
  EXPECT_TRUE(Dumped("held", "10 SHARE 10"));
  EXPECT_EQ(GraphsDrawnSince(start), 9);  // every share but the suppressed one
  EXPECT_EQ(t.ShareNo, 10);
  EXPECT_EQ(t.SysParam[21], 1.0f);
  ExpectEnded();

  // Log/linear; with graph mode 2 the hard-copy question is never asked.
  t.SysParam[18] = 2;
  ASSERT_TRUE(Routine("<F5>Hx"));
  EXPECT_EQ(t.SysParam[21], 2.0f);
  ExpectEnded();
}

TEST_F(FourToAScreenTest, QAfterTheFourthGraphEndsTheWalk) {
  for (const char* quit : {"Q", "q"}) {
    const double start = t.m.clock.Monotonic();
    ASSERT_TRUE(Routine(std::string("<F4>F<Enter>{poll}") + quit));
    EXPECT_EQ(GraphsDrawnSince(start), 4);
    EXPECT_EQ(t.ShareNo, 5);  // shares 1, 2, 3 and 5
    ExpectEnded();
  }
}

TEST_F(FourToAScreenTest, AKeyFreezesTheDisplayUntilTheNext) {
  const double start = t.m.clock.Monotonic();
  ASSERT_TRUE(Routine("<F4>F<Enter>{poll}x{screen frozen}yz"));
  EXPECT_TRUE(Dumped("frozen", "Q to Quit.      Any Other Key to Continue."));
  EXPECT_TRUE(Dumped("frozen", " 5 SHARE 5"));  // the fourth graph's label, lower right
  EXPECT_EQ(GraphsDrawnSince(start), 9);
  ExpectEnded();
  // Frozen, Q ends the walk.
  ASSERT_TRUE(Routine("<F4>F<Enter>{poll}<Enter>Q"));
  EXPECT_EQ(t.ShareNo, 5);
  ExpectEnded();
}

TEST_F(FourToAScreenTest, AllSectorsInUseUnderTheirNames) {
  const double start = t.m.clock.Monotonic();
  ASSERT_TRUE(Routine("<F7>H<Enter>x"));
  EXPECT_EQ(GraphsDrawnSince(start), 4);
  EXPECT_EQ(t.ShareNo, 4);
  EXPECT_EQ(t.ShareName, "SECTOR 4            ");
  EXPECT_EQ(t.SysParam[21], 2.0f);
  ExpectEnded();
  // The sector's own values, over a hundred periods; no rebased line widens its scale.
  for (int i = 1; i <= 100; ++i) ASSERT_FLOAT_EQ(t.PriceSeries[static_cast<size_t>(i)], 800.0f + 20 + i) << i;
  EXPECT_FLOAT_EQ(t.SysParam[29], 0);
}

TEST_F(FourToAScreenTest, SharesGraphsHaveTheFtseSeriesAndTheirScaleTakesItIn) {
  ASSERT_TRUE(Routine("<F4>F<Enter>{poll}Q"));
  // Share 5's fifty weeks 71..120, each on two points, with the FTSE 100 of the same weeks.
  for (int m = 1; m <= 50; ++m) {
    const float ftse = static_cast<float>(Ftse(70 + m)) / 10.0f;
    for (int i : {2 * m - 1, 2 * m}) ASSERT_FLOAT_EQ(t.GraphSignals[3][static_cast<size_t>(i)], ftse) << i;
  }
  // Share 2 (200p to 206p) starts at 201p while the FTSE stands at 1010p; the FTSE rises to 1090p, so
  // the rebased line reaches 201 x 1090 / 1010 = 216.9, above every price of the share.
  GraphState g;
  g.GraphSubject = kSubjectAllShares;
  g.GraphType = kTypeMulti;
  g.ExtraPeriods = 0;
  t.ShareNo = 2;
  t.SysParam[29] = 1;
  LoadGraphData(t, g);
  EXPECT_FLOAT_EQ(g.GraphHigh, 220.0f);
  EXPECT_TRUE(g.FtseKnown);
}

TEST_F(FourToAScreenTest, TheLastScreenIsHeldUntilAKeyHoweverFewGraphsItHas) {
  // Shares 1 and 2 only: a screen that is never asked about while it fills.
  for (int s = 3; s <= 10; ++s) Suppress(s);
  const double start = t.m.clock.Monotonic();
  EXPECT_FALSE(Routine("<F4>F<Enter>{screen held}"));  // the script ends while the screen waits
  EXPECT_EQ(GraphsDrawnSince(start), 2);
  EXPECT_TRUE(Dumped("held", "Q to Quit.      Any Other Key to Continue."));
  EXPECT_TRUE(Dumped("held", " 2 SHARE 2"));

  ASSERT_TRUE(Routine("<F4>F<Enter>Q"));  // any key ends the walk, Q too
  ExpectEnded();
}

TEST_F(FourToAScreenTest, ALastGraphFrozenAndLetGoIsNotHeldASecondTime) {
  for (int s = 6; s <= 10; ++s) Suppress(s);  // shares 1, 2, 3 and 5: the fourth graph is the last
  ASSERT_TRUE(Routine("<F4>F<Enter>{poll}x{screen frozen}y"));
  EXPECT_TRUE(Dumped("frozen", " 5 SHARE 5"));
  ExpectEnded();
}

TEST_F(FourToAScreenTest, AWalkWithNothingToDrawAsksNothing) {
  // No share kept (all suppressed) and no sector in use: no period or hard-copy question, no graph.
  for (int s = 1; s <= 10; ++s) Suppress(s);
  for (int k = 1; k <= 4; ++k) SectorNotInUse(k);
  for (std::string_view key : {"<F4>", "<F6>"}) {
    const double start = t.m.clock.Monotonic();
    ASSERT_TRUE(Routine(key)) << key;  // a question would wait for a key the script does not have
    EXPECT_EQ(GraphsDrawnSince(start), 0) << key;
    ExpectEnded();
  }
}

TEST_F(FourToAScreenTest, EscDuringTheWalkPutsTheCountBack) {
  t.Keys().SetEscTrap(true);
  m.frontEnd.AddScript("<F4>F<Enter>{poll}<Esc>");
  EXPECT_THROW(HistoricGraphRoutine(t), platform::EscapeTrap);
  ExpectEnded();
}

}  // namespace
}  // namespace tlx::histgraph
