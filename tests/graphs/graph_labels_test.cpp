#include "graphs/graph_labels.h"

#include <gtest/gtest.h>

#include "histgraph/graph_test_system.h"

namespace tlx::graphs {
namespace {

TEST(AxisFigures, NaturalAndSemiLogFiguresFromTheTopDown) {
  struct Case {
    GraphScale scale;
    int intervals;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {{170, 260, 160, false}, 4, {" 260", " 237", " 215", " 192", " 170"}},
      {{10, 1000, 160, true}, 4, {" 1000", " 316", " 100", " 31", " 10"}},
      {{0, 400, 160, true}, 4, {" 400", " 89", " 20", " 4", " 1"}},  // a semi-log bottom of 0 is 1
      {{100, 200, 120, false}, 5, {" 200", " 180", " 160", " 140", " 120", " 100"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AxisFigureTexts(c.scale, c.intervals), c.texts) << c.scale.low << ".." << c.scale.high;
}

TEST(DateLine, NamesThePeriodBeforeTheFirstPointThenFourMoreEndingWithTheCurrent) {
  EXPECT_EQ(DateLinePeriods(156, 0), (std::array<int, 5>{106, 118, 131, 143, 156}));
  EXPECT_EQ(DateLinePeriods(156, 50), (std::array<int, 5>{56, 81, 106, 131, 156}));
}

class LabelsTest : public histgraph::testing::GraphTest {
 protected:
  void SetUp() override {
    MakeSystem(3, 120, nullptr);
    t.m.graphics.SetMode(9, 1);
  }
};

TEST_F(LabelsTest, TheDateLineTheFiguresAndALegendLandOnTheirRows) {
  DrawDateLine(t, 23, 120, 0);
  EXPECT_EQ(Row(22).substr(0, 13), " Date" + tlx::testing::PeriodDateText(70).substr(0, 8));
  EXPECT_EQ(Row(22).substr(20, 8), tlx::testing::PeriodDateText(82).substr(0, 8));
  EXPECT_EQ(Row(22).substr(65, 8), tlx::testing::PeriodDateText(120).substr(0, 8));
  const GraphScale scale{170, 260, 160, false};
  const TextGeometry g = GraphTextGeometry(9);
  DrawAxisFigures(t, scale, g);
  EXPECT_EQ(Row(1).substr(1, 4), " 260");
  EXPECT_EQ(Row(21).substr(1, 4), " 170");
  DrawLegend(t, scale, g, 215, "Price   ");  // half way: row 23 - 10
  EXPECT_EQ(Row(12).substr(69, 8), "Price   ");
  DrawLegend(t, scale, g, 0, "MAV 10");  // a value below the scale stays above the date line
  EXPECT_EQ(Row(21).substr(69, 6), "MAV 10");
  // A text that reaches the last column of the last row never scrolls the screen.
  const uint64_t scrolls = t.Out().ScrollCount();
  GraphText(t, 25, 70, "0123456789ABCDEF");
  EXPECT_EQ(t.Out().ScrollCount(), scrolls);
  EXPECT_EQ(Row(24).substr(69, 11), "0123456789A");
}

TEST_F(LabelsTest, TheCursorLoopMovesRedrawsPrintsAndEnds) {
  for (int i = 1; i <= 100; ++i) t.PriceSeries[static_cast<size_t>(i)] = static_cast<float>(i);
  int redraws = 0;
  CursorPlug plug;
  plug.current = 120;
  plug.step = 2;
  plug.price = [this](int i) { return t.PriceSeries[static_cast<size_t>(i)]; };
  plug.priceHeight = [](int i) { return static_cast<float>(i); };
  plug.values = [](int i) { return std::vector<ReadoutItem>{{30, "Value " + std::to_string(i)}}; };
  plug.verdict = [](int i) { return i % 4 == 0 ? std::string("Buy ") : std::string("Sell"); };
  plug.redraw = [&redraws] { ++redraws; };
  SetGraphWindow(t.m.graphics);
  t.SysParam[21] = 1;
  const size_t printed = t.m.printer.Printed().size();
  EXPECT_TRUE(Run("{screen at100}<Left>{screen at98}<Right><Right>{screen still100}<F10>{screen log}pPx",
                  [&] { RunCursorLoop(t, plug); }));
  auto dump = [this](std::string_view name) {
    for (const auto& d : m.frontEnd.Dumps()) {
      if (d.name == name) return d.text;
    }
    return std::string();
  };
  // The readout row: the point's date, " Price " and the price, the display's values and verdict.
  const std::string at100 = dump("at100");
  EXPECT_NE(at100.find(tlx::testing::PeriodDateText(120).substr(0, 8) + "    Price   100.0"), std::string::npos);
  EXPECT_NE(at100.find("Value 100"), std::string::npos);
  EXPECT_NE(at100.find("Buy"), std::string::npos);
  const std::string at98 = dump("at98");
  EXPECT_NE(at98.find(" Price    98.0"), std::string::npos);
  EXPECT_NE(at98.find("Sell"), std::string::npos);
  EXPECT_NE(dump("still100").find(" Price   100.0"), std::string::npos);  // never beyond point 100
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(t.SysParam[21], 2.0f);
  EXPECT_EQ(t.m.printer.Printed().substr(printed), "\f\f");
  // The line at point 100 stands in colour 11 from one unit above the price; at 98 it was removed.
  const auto top = t.m.graphics.ToPixel(100, 150);
  EXPECT_EQ(t.m.graphics.Pixel(top.x, top.y), 11);
  const auto old = t.m.graphics.ToPixel(98, 150);
  EXPECT_EQ(t.m.graphics.Pixel(old.x, old.y), 0);
}

TEST_F(LabelsTest, TheCursorStaysWithinItsLimits) {
  CursorPlug plug;
  plug.current = 120;
  plug.step = 2;
  plug.first = 41;
  plug.start = 44;
  plug.price = [](int) { return 1.0f; };
  plug.priceHeight = [](int) { return 0.0f; };
  plug.values = [](int i) { return std::vector<ReadoutItem>{{30, "Point " + std::to_string(i)}}; };
  SetGraphWindow(t.m.graphics);
  // From 44 two steps left reach 42, the third would pass the first point on file: it stops at 41.
  EXPECT_TRUE(Run("<Left><Left><Left>{screen a}x", [&] { RunCursorLoop(t, plug); }));
  // With whole steps only (the barrier graph) it stays at 42; F10 and P end such a display.
  plug.wholeSteps = true;
  plug.toggles = false;
  EXPECT_TRUE(Run("<Left><Left><Left>{screen b}<F10>", [&] { RunCursorLoop(t, plug); }));
  auto dumpRow = [this](std::string_view name) {
    for (const auto& d : m.frontEnd.Dumps()) {
      if (d.name == name) return d.text;
    }
    return std::string();
  };
  EXPECT_NE(dumpRow("a").find("Point 41\n"), std::string::npos);
  EXPECT_NE(dumpRow("b").find("Point 42\n"), std::string::npos);
}

}  // namespace
}  // namespace tlx::graphs
