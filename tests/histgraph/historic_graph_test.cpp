#include "histgraph/historic_graph.h"

#include <gtest/gtest.h>

#include <limits>

#include "graphs/beta.h"
#include "histgraph/graph_test_system.h"

namespace tlx::histgraph {
namespace {

using testing::GraphTest;

class HistoricGraphTest : public GraphTest {
 protected:
  void SetUp() override {
    MakeSystem(8, 120, nullptr);
    for (int p = 1; p <= 120; ++p) {
      for (int k = 1; k <= 5; ++k) SetSector(k, p, static_cast<float>(300 + (p * (k + 3)) % 41));
    }
    // Share 4 is suppressed; sector 5 is not in use.
    Suppress(4);
    SectorNotInUse(5);
  }

  bool Routine(std::string_view script) {
    return Run(script, [this] { HistoricGraphRoutine(t); });
  }
  // The graphs of share n from the graph option menu on, with state g kept for the test.
  bool Subject(std::string_view script) {
    return Run(script, [this] { ShowSubjectGraphs(t, g); });
  }
  void Choose(int share) {
    g = GraphState{};
    g.RepeatMode = -1;
    ASSERT_TRUE(Run(std::to_string(share) + "<Enter>", [this] { ASSERT_TRUE(ChooseShare(t, g)); }));
  }
  bool Dumped(std::string_view name, std::string_view text) const {
    for (const auto& d : m.frontEnd.Dumps()) {
      if (d.name == name && d.text.find(text) != std::string::npos) return true;
    }
    return false;
  }

  GraphState g;
};

TEST_F(HistoricGraphTest, TheHistoricMenuAndItsRefusals) {
  struct Case {
    const char* script;
    bool returns;
  };
  // F1, or a share or sector that is refused, returns to the main menu; other keys are ignored.
  for (const Case& c : {Case{"x<F8><F1>", true}, Case{"<F2>99<Enter>", true}, Case{"<F2>0<Enter>", true},
                        Case{"<F2>4<Enter>", true}, Case{"<F3>5<Enter>", true}, Case{"<F3>100<Enter>", true},
                        Case{"<F2>2<Enter>", false}, Case{"<F3>3<Enter>", false}}) {
    EXPECT_EQ(Routine(c.script), c.returns) << c.script;
    t.m.graphics.SetTextMode();
  }
}

TEST_F(HistoricGraphTest, AShareGoesFromTheMenuThroughPeriodHardCopyAndWaitScreenToItsGraph) {
  const double start = t.m.clock.Monotonic();
  EXPECT_FALSE(Routine("<F2>2<Enter>{screen menu}<F1>{screen period}F{screen copy}<Enter>"));
  EXPECT_TRUE(Dumped("menu", "SELECT GRAPH OPTION"));
  EXPECT_FALSE(Dumped("menu", "Same Graph for Different Share"));  // not before a first graph
  EXPECT_TRUE(Dumped("period", "CHOOSE PERIOD FOR GRAPH"));
  EXPECT_TRUE(Dumped("copy", "If Hard Copy Print Using PrtSc is to be Required - enter H"));
  // The graph stands in graph mode 9 with its cursor waiting; the wait screen stood at least 2 s.
  EXPECT_EQ(t.m.graphics.Mode(), 9);
  EXPECT_GE(t.m.clock.Monotonic() - start, kWaitScreenSeconds);
  EXPECT_NE(Row(0).find("Moving Averages Graph of Coy No. 2"), std::string::npos);
  EXPECT_EQ(t.SysParam[22], 2.0f);
}

TEST_F(HistoricGraphTest, TheBarrierGraphTakesAnyShortAverageLength) {
  // The barrier's length comes from the short average's length as typed in the signal dialogue:
  // lengths beyond the graph, negative or not numbers draw the graph without barriers.
  for (float length : {10.0f, 1e10f, 3e38f, -5.0f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
    t.SysParam[5] = length;
    EXPECT_FALSE(Routine("<F2>2<Enter><F8><F2>F<Enter>")) << length;
    EXPECT_EQ(t.m.graphics.Mode(), 9) << length;
    EXPECT_NE(Row(0).find("High / Low Barrier"), std::string::npos) << length << ": " << Row(0);
    t.m.graphics.SetTextMode();
  }
}

TEST_F(HistoricGraphTest, ALaterGraphOfTheSameShareReusesItsDataWithoutThePeriodQuestion) {
  Choose(2);
  EXPECT_FALSE(Subject("<F1>H<Enter>x{screen menu}"));
  EXPECT_EQ(g.ExtraPeriods, 50);
  EXPECT_EQ(g.GraphsFromLoad, 1);
  EXPECT_EQ(g.RepeatMode, 0);
  EXPECT_TRUE(Dumped("menu", "Same Graph for Different Share"));
  t.m.graphics.SetTextMode();
  t.PriceSeries[100] = 12345.0f;  // a marker a fresh read would overwrite
  EXPECT_FALSE(Subject("<F3>{screen q}<Enter>"));
  EXPECT_FALSE(Dumped("q", "CHOOSE PERIOD"));
  EXPECT_TRUE(Dumped("q", "If Hard Copy"));
  EXPECT_EQ(t.PriceSeries[100], 12345.0f);
  EXPECT_EQ(g.GraphType, graphs::GraphType::kChannel);
}

TEST_F(HistoricGraphTest, PointAndFigureAndCoppockForceTheirPeriodsAndAFreshRead) {
  Choose(2);
  ASSERT_FALSE(Subject("<F1>F<Enter>x"));
  t.m.graphics.SetTextMode();
  // Point and figure: a hundred periods, read again, and the graph after it reads again too.
  ASSERT_FALSE(Subject("<F8><F6>{screen q}<Enter>x"));
  EXPECT_FALSE(Dumped("q", "CHOOSE PERIOD"));
  EXPECT_EQ(g.GraphType, graphs::GraphType::kPointFigure);
  EXPECT_EQ(g.ExtraPeriods, 50);
  EXPECT_EQ(g.GraphsFromLoad, 0);
  t.m.graphics.SetTextMode();
  // Coppock: fifty periods without asking.
  ASSERT_FALSE(Subject("<F8><F5>{screen c}<Enter>"));
  EXPECT_FALSE(Dumped("c", "CHOOSE PERIOD"));
  EXPECT_EQ(g.GraphType, graphs::GraphType::kCoppock);
  EXPECT_EQ(g.ExtraPeriods, 0);
  EXPECT_NE(Row(0).find("Coppock Index"), std::string::npos);
  t.m.graphics.SetTextMode();
  // Any other key at the second menu leaves.
  EXPECT_TRUE(Subject("x<F8><F9>"));
}

TEST_F(HistoricGraphTest, F10DrawsTheSameGraphForAnotherShareOnlyWhereOffered) {
  Choose(2);
  // Before a first graph F10 is not offered and does nothing; x leaves.
  EXPECT_TRUE(Subject("<F10>x"));
  ASSERT_FALSE(Subject("<F4>H<Enter>x"));
  t.m.graphics.SetTextMode();
  EXPECT_FALSE(Subject("<F10>{screen share}3<Enter>{screen wait}"));
  EXPECT_TRUE(Dumped("share", "What Share No. ?"));
  EXPECT_EQ(t.ShareNo, 3);
  EXPECT_EQ(g.GraphType, graphs::GraphType::kWeightedAverages);
  EXPECT_EQ(g.ExtraPeriods, 50);  // the period is not asked again
  EXPECT_NE(Row(0).find("Graph of Coy No. 3"), std::string::npos);
  t.m.graphics.SetTextMode();
  // A refused share ends the routine.
  g.RepeatMode = 0;
  EXPECT_TRUE(Subject("x<F10>4<Enter>"));
}

TEST_F(HistoricGraphTest, AClickOnAGraphMenuLineIsItsKey) {
  Choose(2);
  // Row 7 (0-based) is "Prices & Long Term Channel Trend" with its label F3.
  t.Keys().Unread(platform::KeyEvent::Click(7, 30));
  ASSERT_FALSE(Subject("F<Enter>"));
  EXPECT_EQ(g.GraphType, graphs::GraphType::kChannel);
  t.m.graphics.SetTextMode();
  // A click on no menu line is ignored; x leaves the menu.
  Choose(2);
  t.Keys().Unread(platform::KeyEvent::Click(0, 0));
  EXPECT_TRUE(Subject("x"));
  EXPECT_EQ(g.GraphType, graphs::GraphType::kNone);
}

TEST_F(HistoricGraphTest, HardCopiesAndTheMode2System) {
  Choose(2);
  ASSERT_FALSE(Subject("<F7>Fh"));
  EXPECT_EQ(t.SysParam[22], 1.0f);
  EXPECT_EQ(t.m.graphics.Mode(), 2);  // a hard copy is drawn in mode 2
  t.m.graphics.SetTextMode();
  // With graph mode 2 the question is never asked and slot 22 keeps its value.
  t.SysParam[18] = 2;
  t.SysParam[22] = 7;
  Choose(2);
  ASSERT_FALSE(Subject("<F7>F{screen g}"));
  EXPECT_TRUE(Dumped("g", "Combined Signal Graph of Coy No. 2"));
  EXPECT_FALSE(Dumped("g", "If Hard Copy"));
  EXPECT_EQ(t.SysParam[22], 7.0f);
  EXPECT_EQ(t.m.graphics.Mode(), 2);
}

TEST_F(HistoricGraphTest, ASectorAsksLineOrPointAndFigureThenThePeriodAndEndsAfterItsGraph) {
  EXPECT_TRUE(Routine("<F3>{screen list}3<Enter>{screen lp}LxF<Enter>{screen g}x"));
  EXPECT_TRUE(Dumped("list", " 3 SECTOR 3"));
  EXPECT_FALSE(Dumped("list", "UNUSED"));
  EXPECT_TRUE(Dumped("lp", "For Point & Figure Graph           Enter P"));
  EXPECT_TRUE(Dumped("g", "Value. 50 Week Graph of FTSE & Sector Index No. 3 SECTOR 3"));
  EXPECT_FALSE(t.m.graphics.InGraphics());
}

TEST_F(HistoricGraphTest, TheUpdatesPauseShowsTheGraphFromItsDataAndResumesWhenTheMenuIsLeft) {
  Choose(2);
  // The update left a widened window of its own: it must be drawn as it stands.
  for (int i = 1; i <= 100; ++i) {
    t.PriceSeries[static_cast<size_t>(i)] = 400.0f + static_cast<float>((i + 1) / 2);
    for (int r = 1; r <= 11; ++r) t.GraphSignals[static_cast<size_t>(r)][static_cast<size_t>(i)] = 410.0f;
    t.GraphSignals[9][static_cast<size_t>(i)] = 20.0f;
  }
  g.GraphType = graphs::GraphType::kCombinedSignals;
  g.RepeatMode = 0;
  t.RunMode = shell::RunMode::kPause;
  EXPECT_FALSE(Subject("{screen before}"));
  EXPECT_TRUE(Dumped("before", "Beta v Sector"));  // index code above 1000: the one-line beta form
  EXPECT_TRUE(t.Dir().Exists(graphs::kBetaFile));
  EXPECT_EQ(t.RunMode, shell::RunMode::kPause);
  EXPECT_FALSE(t.m.graphics.InGraphics());
  t.RunMode = shell::RunMode::kPause;
  EXPECT_FALSE(Subject("k{screen graph}"));
  EXPECT_EQ(t.RunMode, shell::RunMode::kGraphShown);
  EXPECT_TRUE(t.m.graphics.InGraphics());
  EXPECT_TRUE(Dumped("graph", "Combined Signal Graph of Coy No. 2"));
  EXPECT_EQ(t.PriceSeries[100], 450.0f);
  EXPECT_EQ(t.PriceSeries[1], 401.0f);
  t.m.graphics.SetTextMode();
  // After the graph the menu (without F10, which does nothing here) and any other key resumes.
  t.RunMode = shell::RunMode::kPause;
  EXPECT_TRUE(Subject("kx{screen menu}<F10>x"));
  EXPECT_TRUE(Dumped("menu", "SELECT GRAPH OPTION"));
  EXPECT_FALSE(Dumped("menu", "Same Graph for Different Share"));
  EXPECT_EQ(t.ShareNo, 2);
}

}  // namespace
}  // namespace tlx::histgraph
