#include <gtest/gtest.h>

#include "graphs/graph_labels.h"
#include "graphs/single_graph.h"
#include "histgraph/graph_data.h"
#include "histgraph/graph_test_system.h"
#include "platform/number_format.h"

namespace tlx::graphs {
namespace {

class GraphDisplayTest : public histgraph::testing::GraphTest {
 protected:
  void SetUp() override {
    MakeSystem(3, 120, nullptr);
    SetSignals(2, 120, [](int p, int f) { return f == 9 ? 18.0f : (f == 8 || f == 7 ? 500.0f : 50.0f + p); });
    for (int p = 1; p <= 120; ++p) SetSector(3, p, static_cast<float>(400 + p));
  }

  // Loads share 2 (or sector 3) and shows graph `type` on the script; the text rows are then as the
  // graph left them.
  void Show(int type, int extra, std::string_view script, bool sector = false) {
    histgraph::GraphState g;
    g.GraphSubject = sector ? histgraph::kSubjectSector : histgraph::kSubjectShare;
    g.GraphType = GraphTypeOfChoice(type);
    g.ExtraPeriods = extra;
    t.ShareNo = sector ? 3 : 2;
    histgraph::LoadGraphData(t, g);
    in = GraphInput{};
    in.type = GraphTypeOfChoice(type);
    in.index = sector;
    in.extraPeriods = extra;
    in.low = g.GraphLow;
    in.high = g.GraphHigh;
    in.sectorBase = g.SectorBase;
    in.firstPoint = g.FirstPoint;
    in.name = sector ? "SECTOR 3" : t.ShareName;
    t.m.graphics.SetMode(9, 1);
    t.m.graphics.SetForeground(14);
    Run(script, [this] { ShowSingleGraph(t, in); });
  }
  std::string Dump(std::string_view name) const {
    for (const auto& d : m.frontEnd.Dumps()) {
      if (d.name == name) return d.text;
    }
    return {};
  }
  GraphInput in;
};

TEST_F(GraphDisplayTest, F10AlternatesTheAxisExceptOnTheRelativeStrengthAndTrendGraphs) {
  struct Case {
    int type;
    const char* afterOne;
    const char* afterTwo;
  };
  for (const Case& c : {Case{1, "Log", "Nat"}, Case{3, "Log", "Nat"}, Case{5, "Nat", "Nat"}, Case{6, "Nat", "Nat"}}) {
    const std::string one = "one" + std::to_string(c.type), two = "two" + std::to_string(c.type);
    Show(c.type, 0, "{screen start}<F10>{screen " + one + "}<F10>{screen " + two + "}x");
    EXPECT_EQ(m.Row(0).substr(74, 3), "Nat") << "type " << c.type;  // "Nat" again after the second F10
    EXPECT_NE(Dump(one).find(c.afterOne), std::string::npos) << "type " << c.type;
    EXPECT_NE(Dump(two).find(c.afterTwo), std::string::npos) << "type " << c.type;
  }
}

TEST_F(GraphDisplayTest, CoppocksScaleLabelsStandClearOfTheAxisFigures) {
  Show(15, 0, "{screen coppock}x");
  const std::vector<std::string> figures = AxisFigureTexts(GraphScale{in.low, in.high, kPlotHeight, false}, 4);
  // Rows 2, 7, 12, 17 and 22 hold the axis figures from column 2; the scale labels stand at rows 3 and
  // 21, and nothing covers any of them.
  for (int k = 0; k <= 4; ++k) {
    const std::string row = m.Row(5 * k + 1);
    EXPECT_EQ(row.substr(0, 1 + figures[static_cast<size_t>(k)].size()), " " + figures[static_cast<size_t>(k)])
        << "row " << 5 * k + 2 << ": " << row;
  }
  const std::string upper = m.Row(2).substr(0, 5);
  ASSERT_EQ(upper.back(), '%') << m.Row(2);
  const float scale = std::stof(upper.substr(0, 4));
  ASSERT_GT(scale, 0.0f);
  EXPECT_EQ(m.Row(20).substr(0, 5), platform::FormatUsing("####_%", -scale)) << m.Row(20);
}

TEST_F(GraphDisplayTest, TheCursorStepsTwoPointsInAFiftyPeriodGraphAndOneInAHundred) {
  // Point 98 of a fifty-period graph is period 119; point 99 of a hundred-period graph is period 119 too.
  const std::string period119 = tlx::testing::PeriodDateText(119).substr(0, 8);
  const std::string period118 = tlx::testing::PeriodDateText(118).substr(0, 8);
  Show(1, 0, "<Left>x");
  EXPECT_EQ(m.Row(23).substr(0, 8), period119);
  Show(1, 50, "<Left><Left>x");
  EXPECT_EQ(m.Row(23).substr(0, 8), period118);
}

TEST_F(GraphDisplayTest, AnIndexGraphNamesItsPriceLineSectorAndDrawsOnlyTheFtseLine) {
  Show(2, 0, "x", true);
  std::string all;
  for (int r = 0; r < 25; ++r) all += m.Row(r) + "\n";
  EXPECT_NE(all.find("Value. 50 Week Graph of FTSE & Sector Index No. 3 SECTOR 3"), std::string::npos);
  EXPECT_NE(all.find("Sector  "), std::string::npos);
  EXPECT_EQ(all.find("v Sector"), std::string::npos);
  Show(2, 0, "x");
  all.clear();
  for (int r = 0; r < 25; ++r) all += m.Row(r) + "\n";
  EXPECT_NE(all.find("v Sector"), std::string::npos);
  EXPECT_NE(all.find("Price   "), std::string::npos);
}

TEST_F(GraphDisplayTest, TheGraphsNotReadyYetShowTheTitleDateLineFiguresAndPriceLegendAndNothingElse) {
  for (int type : {13, 14, 17}) {
    Show(type, 0, "x");
    std::string all;
    for (int r = 0; r < 25; ++r) all += m.Row(r) + "\n";
    EXPECT_EQ(m.Row(0).substr(0, 47), " Price.    50 Week Combined Signal Graph of Coy") << type;
    EXPECT_EQ(m.Row(22).substr(0, 5), " Date") << type;
    EXPECT_NE(all.find("Price   "), std::string::npos) << type;
    // No frame, no price line, no bars: text columns 20..44 of rows 2..22 hold no text, and no pixel.
    const auto& screen = t.m.graphics;
    int lit = 0;
    for (int y = 14; y < 22 * 14; ++y) {
      for (int x = 19 * 8; x < 44 * 8; ++x) lit += screen.Pixel(x, y) != 0;
    }
    EXPECT_EQ(lit, 0) << type;
    t.m.graphics.SetTextMode();
  }
}

class DegenerateDataTest : public GraphDisplayTest {
 protected:
  void SetUp() override {
    // No FTSE price at all, share 2 without prices for its first 60 periods and then flat, no sector
    // values, no signals: every divisor of the rebasing, relative price, Coppock and beta is 0.
    MakeSystem(3, 120, [](int s, int p) -> int16_t { return static_cast<int16_t>(s == 2 && p > 60 ? 1000 : 0); });
  }
};

TEST_F(DegenerateDataTest, EveryGraphGoesOnAndDrawsOnlyFiniteValues) {
  for (int type : {1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13, 15, 16}) {
    for (int extra : {0, 50}) {
      Show(type, extra, "x");
      EXPECT_TRUE(std::isfinite(in.low) && std::isfinite(in.high)) << type;
      EXPECT_LT(in.low, in.high) << type;
      t.m.graphics.SetTextMode();
    }
  }
  for (float b : {t.Beta(0), t.Beta(1), t.Beta(2)}) EXPECT_EQ(b, 0.0f);  // no beta: stored and kept as 0
  Show(2, 0, "x", true);  // a sector with no values, on an FTSE with none
  EXPECT_LT(in.low, in.high);
}

}  // namespace
}  // namespace tlx::graphs
