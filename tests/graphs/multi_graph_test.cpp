#include "graphs/multi_graph.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "graphs/graph_frame.h"
#include "support/headless_machine.h"

namespace tlx::graphs {
namespace {

using Series = std::array<float, 101>;

Series Rising(float from, float step) {
  Series s{};
  for (int i = 1; i <= 100; ++i) s[static_cast<size_t>(i)] = from + step * static_cast<float>(i - 1);
  return s;
}

Series Flat(float v) {
  Series s{};
  s.fill(v);
  s[0] = 0;
  return s;
}

struct PixelRect {
  int x1, y1, x2, y2;
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

class MultiGraphTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(""); }

  void Start(std::string_view script) {
    h = std::make_unique<testing::HeadlessMachine>(script);
    h->t.SysParam[18] = 9;
    h->t.SysParam[21] = 1;
    CaptureGlyphs(h->t);
    h->machine.graphics.SetMode(9, 0);
  }

  platform::GraphicsScreen& Screen() { return h->machine.graphics; }

  MultiGraphEnd Show(int count, const Series& price, const Series* ftse, bool sectors = false,
                     std::string_view name = "ALPHA", int first = 1) {
    h->t.SysParam[29] = static_cast<float>(count);
    MultiGraph g;
    g.price = price;
    if (ftse != nullptr) g.ftse = *ftse;
    g.low = 100;
    g.high = 300;
    g.number = count;
    g.name = name;
    g.sectors = sectors;
    g.periods = 50;
    g.firstPoint = first;
    return ShowMultiGraph(h->t, g);
  }

  // The pixels the quarter of graph `count` clears.
  PixelRect QuarterRect(int count) {
    const MultiQuarter q = QuarterOf(count);
    platform::GraphicsScreen s{[](int) { return true; }};
    s.SetMode(Screen().Mode(), 0);
    s.SetWindow(q.x1, q.y1, q.x2, q.y2);
    const auto lo = s.ToPixel(-15, -19), hi = s.ToPixel(100, 170);
    return {lo.x, hi.y, hi.x, lo.y};
  }

  // The colour of the pixel at a point of the plot in the quarter of graph `count`.
  uint8_t At(int count, float x, float y) {
    const MultiQuarter q = QuarterOf(count);
    platform::GraphicsScreen s{[](int) { return true; }};
    s.SetMode(Screen().Mode(), 0);
    s.SetWindow(q.x1, q.y1, q.x2, q.y2);
    const auto p = s.ToPixel(x, y);
    return Screen().Pixel(p.x, p.y);
  }

  int CountColour(uint8_t colour) {
    int n = 0;
    for (uint8_t p : Screen().Pixels()) n += p == colour ? 1 : 0;
    return n;
  }

  std::unique_ptr<testing::HeadlessMachine> h;
};

TEST_F(MultiGraphTest, QuartersInTurn) {
  struct Case {
    int count, q, a, b;
    float x1, y1, x2, y2;
    int row, col;
  };
  for (const Case& c : {Case{1, 1, 0, 1, -22, -240, 238, 180, 12, 15}, Case{2, 2, 0, 0, -22, -50, 238, 370, 23, 15},
                        Case{3, 3, 1, 1, -140, -240, 120, 180, 12, 52}, Case{4, 0, 1, 0, -140, -50, 120, 370, 23, 52},
                        Case{5, 1, 0, 1, -22, -240, 238, 180, 12, 15}, Case{8, 0, 1, 0, -140, -50, 120, 370, 23, 52}}) {
    const MultiQuarter m = QuarterOf(c.count);
    EXPECT_EQ(m.q, c.q) << c.count;
    EXPECT_EQ(m.a, c.a) << c.count;
    EXPECT_EQ(m.b, c.b) << c.count;
    EXPECT_EQ(std::vector<float>({m.x1, m.y1, m.x2, m.y2}), std::vector<float>({c.x1, c.y1, c.x2, c.y2})) << c.count;
    EXPECT_EQ(m.labelRow, c.row) << c.count;
    EXPECT_EQ(m.labelCol, c.col) << c.count;
  }
}

TEST_F(MultiGraphTest, EachGraphStaysInItsQuarterWithTitleAndLabel) {
  const Series price = Rising(120, 1.5f), ftse = Rising(3000, -5);
  for (int mode : {9, 2}) {
    for (int count = 1; count <= 4; ++count) {
      Screen().SetMode(mode, 0);
      EXPECT_EQ(Show(count, price, &ftse, false, "BETA PLC"), MultiGraphEnd::kNext);
      const PixelRect r = QuarterRect(count);
      const MultiQuarter q = QuarterOf(count);
      // Every lit pixel outside the text rows (text over graphics is drawn into the pixels) lies in
      // the quarter.
      const int cell = Screen().Height() / 25;
      const auto textRow = [&](int y) { return h->Row(y / cell).find_first_not_of(' ') != std::string::npos; };
      int lit = 0;
      for (int y = 0; y < Screen().Height(); ++y) {
        if (textRow(y)) continue;
        for (int x = 0; x < Screen().Width(); ++x) {
          if (Screen().Pixel(x, y) == 0) continue;
          ++lit;
          ASSERT_TRUE(r.Holds(x, y)) << "mode " << mode << " graph " << count << " pixel " << x << "," << y;
        }
      }
      EXPECT_GT(lit, 300) << mode << " " << count;
      EXPECT_EQ(h->Row(q.labelRow - 1).substr(static_cast<size_t>(q.labelCol - 1), 12), " " + std::to_string(count) + " BETA PLC ");
    }
  }
  EXPECT_EQ(h->Row(0).substr(9, 63), "Multi Share Graph Display of Prices & Channels for  50 Week Nat");
  h->t.SysParam[21] = 2;
  h->t.PeriodUnit = "Day ";
  Show(1, price, &ftse, true);
  EXPECT_EQ(h->Row(0).substr(9, 64), "Multi Sector Graph Display of Prices & Channels for  50 Day  Log");
}

TEST_F(MultiGraphTest, FifthGraphOverwritesTheUpperLeftQuarterOnly) {
  const Series fifth = Flat(250);
  // Graph 5 alone, on a clear screen.
  Show(5, fifth, nullptr, false, "EPSILON");
  const platform::PixelBuffer alone = Screen().Pixels();

  Start("");
  const std::array<Series, 4> first = {Rising(110, 1), Rising(290, -1.5f), Flat(150), Rising(200, 0.8f)};
  const std::array<std::string_view, 4> names = {"A LONGER NAME ONE", "B", "C", "D"};
  for (int count = 1; count <= 4; ++count) {
    Show(count, first[static_cast<size_t>(count - 1)], nullptr, false, names[static_cast<size_t>(count - 1)]);
  }
  const platform::PixelBuffer before = Screen().Pixels();
  Show(5, fifth, nullptr, false, "EPSILON");
  const PixelRect upperLeft = QuarterRect(1);
  const int w = Screen().Width();
  for (int y = 0; y < Screen().Height(); ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t p = static_cast<size_t>(y * w + x);
      const uint8_t expected = upperLeft.Holds(x, y) ? alone[p] : before[p];
      ASSERT_EQ(Screen().Pixels()[p], expected) << x << "," << y;
    }
  }
  // The label replaces the first graph's longer one.
  EXPECT_EQ(h->Row(11).substr(14, 24), " 5 EPSILON              ");
}

TEST_F(MultiGraphTest, SharesHaveBarsAndTheRebasedFtseSectorsNeither) {
  const Series price = Rising(110, 1.8f);  // 110 at point 1 .. 288.2 at point 100
  const Series ftse = Flat(2500);          // rebased: a level line at the first price, 110
  const float at110 = 160.0f * 10 / 200, halfway = 5.0f;
  Show(1, price, &ftse);
  EXPECT_EQ(At(1, 60, at110), 11);
  EXPECT_NE(At(1, 8, halfway), 0);    // a bar at every fourth point
  EXPECT_EQ(At(1, 6, halfway), 0);    // none between
  EXPECT_EQ(At(1, 100, halfway), 14);  // the frame's right side
  EXPECT_GT(CountColour(11), 80);

  Start("");
  Show(1, price, &ftse, true);
  EXPECT_EQ(CountColour(11), 0);
  EXPECT_EQ(At(1, 8, halfway), 0);

  // A share without an FTSE series known, or one whose first FTSE value is 0, has no FTSE line.
  Start("");
  Show(1, price, nullptr);
  EXPECT_EQ(CountColour(11), 0);
  Series zeroFirst = ftse;
  zeroFirst[1] = 0;
  Show(1, price, &zeroFirst);
  EXPECT_EQ(CountColour(11), 0);
}

TEST_F(MultiGraphTest, PointsBeforeTheFirstPeriodDrawNothing) {
  Series price = Rising(110, 1.8f);
  for (int i = 1; i < 51; ++i) price[static_cast<size_t>(i)] = 0;
  const Series ftse = Flat(2500);
  Show(1, price, &ftse, false, "LATE", 51);
  for (float x : {4.0f, 20.0f, 48.0f}) {
    for (float y = 0.5f; y < 160; y += 1.0f) ASSERT_EQ(At(1, x, y), 0) << x << "," << y;
  }
  EXPECT_NE(At(1, 52, 10), 0);
  // The FTSE line starts at the first point's price.
  const float price51 = 110 + 1.8f * 50;
  EXPECT_EQ(At(1, 80, (price51 - 100) * 160 / 200), 11);
}

TEST_F(MultiGraphTest, FirstScreenFillsWithoutLookingAtTheKeys) {
  Start("Q");
  const Series price = Rising(150, 1);
  for (int count = 1; count <= 3; ++count) EXPECT_EQ(Show(count, price, nullptr), MultiGraphEnd::kNext);
  EXPECT_EQ(h->frontEnd.KeysLeft(), 1u);
  EXPECT_EQ(h->Row(23).find("Q to Quit"), std::string::npos);
  // From the fourth graph on, without a key the walk goes on.
  EXPECT_EQ(Show(4, price, nullptr), MultiGraphEnd::kNext);
  EXPECT_EQ(h->Row(23).substr(19, 48), "Q to Quit.      Any Other Key To Freeze Display.");
  EXPECT_EQ(h->frontEnd.KeysLeft(), 1u);
}

TEST_F(MultiGraphTest, QuitFreezeAndContinue) {
  const Series price = Rising(150, 1);
  struct Case {
    std::string script;
    int count;
    MultiGraphEnd end;
  };
  for (const Case& c : {Case{"{poll}Q", 4, MultiGraphEnd::kQuit}, Case{"{poll}q", 9, MultiGraphEnd::kQuit},
                        Case{"{poll}xQ", 4, MultiGraphEnd::kQuit}, Case{"{poll}<Enter>q", 6, MultiGraphEnd::kQuit},
                        Case{"{poll}xy", 4, MultiGraphEnd::kHeld}, Case{"{poll}<Left>Z", 7, MultiGraphEnd::kHeld}}) {
    Start("");
    for (int count = 1; count < c.count; ++count) ASSERT_EQ(Show(count, price, nullptr), MultiGraphEnd::kNext);
    h->frontEnd.AddScript(c.script);
    EXPECT_EQ(Show(c.count, price, nullptr), c.end) << c.script;
    EXPECT_EQ(h->frontEnd.KeysLeft(), 0u) << c.script;
    if (c.end == MultiGraphEnd::kQuit) {
      EXPECT_EQ(h->t.SysParam[29], 0) << c.script;
      EXPECT_FALSE(Screen().InGraphics()) << c.script;
      EXPECT_EQ(h->Row(23), std::string(80, ' ')) << c.script;
    } else {
      EXPECT_EQ(h->t.SysParam[29], static_cast<float>(c.count)) << c.script;
      EXPECT_TRUE(Screen().InGraphics()) << c.script;
      EXPECT_EQ(h->Row(23).substr(19, 48), "Q to Quit.      Any Other Key to Continue.      ") << c.script;
    }
  }
}

TEST_F(MultiGraphTest, EachGraphStandsAMoment) {
  const double before = h->clock.Seconds();
  const Series price = Rising(150, 1);
  for (int count = 1; count <= 5; ++count) Show(count, price, nullptr);
  EXPECT_NEAR(h->clock.Seconds() - before, 5 * kMultiGraphSeconds, 1e-9);
}

}  // namespace
}  // namespace tlx::graphs
