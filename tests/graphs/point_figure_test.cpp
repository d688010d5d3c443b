#include "graphs/point_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tlx::graphs {
namespace {

// Prices in the middle of the given boxes of the scale 100..200 (2.5 pence a box).
std::vector<float> InBoxes(const std::vector<int>& boxes) {
  std::vector<float> prices;
  for (int b : boxes) prices.push_back(100.0f + 2.5f * static_cast<float>(b) + 1.0f);
  return prices;
}

std::vector<PointFigureMark> Marks(std::initializer_list<PointFigureMark> marks) { return marks; }

TEST(PointFigureTest, BoxOfAPrice) {
  struct Case {
    float v, low, high;
    int box;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{100, 100, 200, 0}, Case{102.4f, 100, 200, 0}, Case{102.5f, 100, 200, 1},
                        Case{199.9f, 100, 200, 39}, Case{200, 100, 200, 40}, Case{150, 100, 200, 20},
                        Case{99, 100, 200, 0}, Case{260, 100, 200, 40}, Case{nan, 100, 200, 0},
                        Case{150, 150, 150, 0}}) {
    EXPECT_EQ(PointFigureBox(c.v, c.low, c.high), c.box) << c.v << " on " << c.low << ".." << c.high;
  }
}

TEST(PointFigureTest, RangeCoversThePricesOnly) {
  const std::vector<float> prices = {200, 231, 250, 212};
  const ValueRange r = PointFigureRange(prices);
  EXPECT_FLOAT_EQ(r.low, 170);
  EXPECT_FLOAT_EQ(r.high, 260);
}

TEST(PointFigureTest, PeriodsWithoutAPriceArePassedOver) {
  // A missing price (0) neither lowers the range nor turns a column: the chart is that of the others.
  std::vector<float> prices = InBoxes({10, 12, 14, 13});
  std::vector<float> gaps = {0, prices[0], prices[1], 0, prices[2], 0, prices[3]};
  EXPECT_EQ(BuildPointFigure(gaps, 100, 200).marks, BuildPointFigure(prices, 100, 200).marks);
  const ValueRange r = PointFigureRange(gaps);
  EXPECT_FLOAT_EQ(r.low, 90);  // lowered to two thirds of 140 and cut to a multiple of 10; not 0
  EXPECT_FLOAT_EQ(r.high, 140);
  // The start rule looks at the first two prices on file: here the second is lower, a ring first.
  EXPECT_EQ(BuildPointFigure(std::vector<float>{0, 150, 0, 140}, 100, 200).marks.front().glyph, kGlyphRing);
  EXPECT_TRUE(BuildPointFigure(std::vector<float>{0, 0, 0}, 100, 200).marks.empty());
}

TEST(PointFigureTest, SteadilyRisingPriceIsOneColumnOfCrosses) {
  std::vector<float> prices;
  for (int i = 0; i < 100; ++i) prices.push_back(100.0f + 0.999f * static_cast<float>(i));
  const PointFigureChart chart = BuildPointFigure(prices, 100, 200);
  EXPECT_EQ(chart.columns, 1);
  // One cross per box passed, boxes 0 (the first price) to 39 (198.9 pence), each once.
  ASSERT_EQ(chart.marks.size(), 40u);
  for (int q = 0; q < 40; ++q) {
    EXPECT_EQ(chart.marks[static_cast<size_t>(q)], (PointFigureMark{0, q, kGlyphCross})) << q;
  }
  EXPECT_FLOAT_EQ(chart.ColumnX(0), 1.0f);
}

TEST(PointFigureTest, AlternatingNeighbouringBoxesTurnAtEveryPointAfterTheSecond) {
  // Points 1 and 2 rise into one column; from point 3 on every point starts a new column.
  const PointFigureChart up = BuildPointFigure(InBoxes({10, 11, 10, 11, 10, 11}), 100, 200);
  EXPECT_EQ(up.marks, Marks({{0, 10, kGlyphCross},
                             {0, 11, kGlyphCross},
                             {1, 10, kGlyphRing},
                             {2, 11, kGlyphCross},
                             {3, 10, kGlyphRing},
                             {4, 11, kGlyphCross}}));
  EXPECT_EQ(up.columns, 5);
  for (int c = 0; c < 5; ++c) EXPECT_FLOAT_EQ(up.ColumnX(c), 1.0f + 1.5f * static_cast<float>(c));

  // Starting downwards: points 1 and 2 fall into one column of rings.
  const PointFigureChart down = BuildPointFigure(InBoxes({11, 10, 11, 10}), 100, 200);
  EXPECT_EQ(down.marks, Marks({{0, 11, kGlyphRing}, {0, 10, kGlyphRing}, {1, 11, kGlyphCross}, {2, 10, kGlyphRing}}));
}

TEST(PointFigureTest, FirstColumnStartsWithARingWhenTheSecondPriceIsLower) {
  struct Case {
    std::vector<int> boxes;
    int firstGlyph;
  };
  for (const Case& c : {Case{{20, 18, 15}, kGlyphRing}, Case{{20, 21}, kGlyphCross}, Case{{20, 20, 22}, kGlyphCross},
                        Case{{20}, kGlyphCross}}) {
    const PointFigureChart chart = BuildPointFigure(InBoxes(c.boxes), 100, 200);
    ASSERT_FALSE(chart.marks.empty());
    EXPECT_EQ(chart.marks.front(), (PointFigureMark{0, c.boxes.front(), c.firstGlyph})) << c.boxes.size();
  }
  // The falling first column fills every box on the way down, in one column.
  EXPECT_EQ(BuildPointFigure(InBoxes({20, 18, 18}), 100, 200).marks,
            Marks({{0, 20, kGlyphRing}, {0, 18, kGlyphRing}, {0, 19, kGlyphRing}}));
}

TEST(PointFigureTest, JumpsFillEveryBoxAndAOneBoxReversalTurns) {
  // Up from 5 to 8 in one step, back one box, down three more, then up past the turn.
  const PointFigureChart chart = BuildPointFigure(InBoxes({5, 8, 8, 7, 4, 6}), 100, 200);
  EXPECT_EQ(chart.marks, Marks({{0, 5, kGlyphCross},
                                {0, 6, kGlyphCross},
                                {0, 7, kGlyphCross},
                                {0, 8, kGlyphCross},
                                {1, 7, kGlyphRing},
                                {1, 4, kGlyphRing},
                                {1, 5, kGlyphRing},
                                {1, 6, kGlyphRing},
                                {2, 5, kGlyphCross},
                                {2, 6, kGlyphCross}}));
}

class PointFigureDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetMode(9, 0);
    CaptureGlyphSet(g, store, 0);
    g.Clear();
  }
  // A screen with the frame and the given glyphs put directly.
  platform::GraphicsScreen Expected(const std::vector<std::pair<float, const PointFigureMark*>>& glyphs) {
    platform::GraphicsScreen e{[](int) { return true; }};
    e.SetMode(9, 0);
    SetGraphWindow(e);
    e.SetForeground(g.Foreground());
    DrawFrame(e);
    for (const auto& [x, mark] : glyphs) PutGlyph(e, store, mark->glyph, x, 4.0f * static_cast<float>(mark->box));
    return e;
  }

  platform::GraphicsScreen g{[](int) { return true; }};
  GlyphStore store{};
};

TEST_F(PointFigureDrawTest, GlyphsStandAtTheirColumnAndBox) {
  const PointFigureChart chart = BuildPointFigure(InBoxes({10, 12, 11, 0, 40}), 100, 200);
  DrawPointFigure(g, store, chart);
  std::vector<std::pair<float, const PointFigureMark*>> glyphs;
  for (const PointFigureMark& m : chart.marks) {
    glyphs.push_back({1.0f + 1.5f * static_cast<float>(m.column), &m});
  }
  EXPECT_EQ(g.Pixels(), Expected(glyphs).Pixels());
}

TEST_F(PointFigureDrawTest, ColumnsPastTheFrameKeepTheLatestInsideIt) {
  // 99 columns: boxes alternating from point 2 on.
  std::vector<int> boxes = {20};
  for (int i = 1; i < 100; ++i) boxes.push_back(i % 2 == 1 ? 21 : 20);
  const PointFigureChart chart = BuildPointFigure(InBoxes(boxes), 100, 200);
  ASSERT_EQ(chart.columns, 99);
  EXPECT_EQ(chart.FirstShown(), 33);
  EXPECT_FLOAT_EQ(chart.ColumnX(33), 1.0f);
  EXPECT_FLOAT_EQ(chart.ColumnX(98), 98.5f);
  DrawPointFigure(g, store, chart);

  // Exactly the 66 latest columns are drawn, each whole.
  std::vector<std::pair<float, const PointFigureMark*>> glyphs;
  for (const PointFigureMark& m : chart.marks) {
    if (m.column >= 33) glyphs.push_back({1.0f + 1.5f * static_cast<float>(m.column - 33), &m});
  }
  EXPECT_EQ(g.Pixels(), Expected(glyphs).Pixels());
  // Nothing lies right of the frame's right side.
  const int right = g.ToPixel(100, 0).x;
  for (int y = 0; y < g.Height(); ++y) {
    for (int x = right + 1; x < g.Width(); ++x) ASSERT_EQ(g.Pixel(x, y), 0) << x << "," << y;
  }
  // The latest column's glyph lies left of the frame's right side, not on it.
  platform::GraphicsScreen last{[](int) { return true; }};
  last.SetMode(9, 0);
  SetGraphWindow(last);
  PutGlyph(last, store, kGlyphCross, 98.5f, 84);
  for (int y = 0; y < last.Height(); ++y) {
    for (int x = right; x < last.Width(); ++x) ASSERT_EQ(last.Pixel(x, y), 0) << x << "," << y;
  }
}

}  // namespace
}  // namespace tlx::graphs
