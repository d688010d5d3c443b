#include "graphs/graph_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "support/headless_machine.h"

namespace tlx::graphs {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Gathers the positions of pixels that are not colour 0, with y counted down from the top row. The
// colour is dropped, so equal results say nothing about the colours used.
Pixels Lit(const platform::GraphicsScreen& g) {
  Pixels lit;
  for (int y = 0; y < g.Height(); ++y) {
    for (int x = 0; x < g.Width(); ++x) {
      if (g.Pixel(x, y) != 0) lit.insert({x, y});
    }
  }
  return lit;
}

// The top goes to the next multiple of 10: 105 gives 110. Two thirds of that is 73.3, which lies
// below the data's low of 100 and is cut to 70. With data from -5 to -1 the bottom is -10, so the
// cut goes downwards, not towards zero.
TEST(GraphScaleTest, RangeTopAndBottomRules) {
  struct Case {
    float dataLow, dataHigh, low, high;
  };
  for (const Case& c : {
           Case{200, 250, 170, 260},  // top above a multiple of 10; bottom two thirds of it, cut to 170
           Case{200, 247, 160, 250},
           Case{100, 105, 70, 110},
           Case{15, 200, 10, 210},    // bottom well below two thirds: only cut to a multiple of 10
           Case{0, 9.5f, 0, 10},
           Case{-5, -1, -10, 0},
       }) {
    const ValueRange r = RoundRange(c.dataLow, c.dataHigh);
    EXPECT_FLOAT_EQ(r.low, c.low) << c.dataLow << ".." << c.dataHigh;
    EXPECT_FLOAT_EQ(r.high, c.high) << c.dataLow << ".." << c.dataHigh;
  }
}

TEST(GraphScaleTest, NaturalAndSemiLogHeights) {
  const GraphScale natural{170, 260, 160, false};
  EXPECT_FLOAT_EQ(ScaleY(natural, 170), 0);
  EXPECT_FLOAT_EQ(ScaleY(natural, 260), 160);
  // 215 is 45 of the 90 units up, so half of 160. 125 is 45 units below the bottom and gives -80:
  // a natural scale does not hold values to the axis.
  EXPECT_FLOAT_EQ(ScaleY(natural, 215), 80);
  EXPECT_FLOAT_EQ(ScaleY(natural, 125), -80);
  const GraphScale signals{170, 260, 120, false};
  EXPECT_FLOAT_EQ(ScaleY(signals, 260), 120);

  const GraphScale log{10, 1000, 160, true};
  EXPECT_NEAR(ScaleY(log, 10), 0, 1e-4);
  EXPECT_NEAR(ScaleY(log, 100), 80, 1e-3);
  EXPECT_NEAR(ScaleY(log, 1000), 160, 1e-3);
  // A bottom of 0 is taken as 1; values of 0 and below sit on the bottom of the axis.
  const GraphScale fromZero{0, 100, 160, true};
  EXPECT_NEAR(ScaleY(fromZero, 10), 80, 1e-3);
  EXPECT_FLOAT_EQ(ScaleY(fromZero, 0), 0);
  EXPECT_FLOAT_EQ(ScaleY(fromZero, -20), 0);
  // With the bottom taken as 1 and the top also 1, the logarithmic range is empty; the result
  // still has to be 0, not the outcome of a division by zero.
  EXPECT_FLOAT_EQ(ScaleY(GraphScale{0, 1, 160, true}, 0.5f), 0);
}

TEST(GraphScaleTest, ASemiLogAxisFromZeroStartsAtTheSmallestValueAboveZero) {
  // Values from 60 to 130 with a missing one (0): the axis runs from 60, and the 0 lies on it.
  const GraphScale scale{0, 130, 160, true, 60};
  struct Case {
    float v, height;
  };
  for (const Case& c : {Case{60, 0}, Case{130, 160}, Case{std::sqrt(60.0f * 130.0f), 80}, Case{0, 0}}) {
    EXPECT_NEAR(ScaleY(scale, c.v), c.height, 1e-3) << c.v;
  }
  EXPECT_FLOAT_EQ(AxisFigure(scale, 4), 60);
  EXPECT_NEAR(AxisFigure(scale, 2), std::sqrt(60.0f * 130.0f), 1e-3);
  EXPECT_FLOAT_EQ(SplitFigure(scale, 1), 88);  // not 11, the middle of 1..130
  EXPECT_EQ(LegendRow(scale, GraphTextGeometry(9), 60), 23);
  // A natural axis keeps its 0.
  EXPECT_FLOAT_EQ(ScaleY(GraphScale{0, 130, 160, false, 60}, 65), 80);
  EXPECT_FLOAT_EQ(AxisFigure(GraphScale{0, 130, 160, false, 60}, 4), 0);
}

TEST(GraphScaleTest, AxisFiguresAndLabelRows) {
  const GraphScale natural{170, 260, 160, false};
  const TextGeometry rows25 = GraphTextGeometry(9);
  EXPECT_EQ(rows25.dateRow, 23);
  EXPECT_EQ(rows25.legendRow, 12);
  EXPECT_EQ(GraphTextGeometry(12).dateRow, 28);
  EXPECT_EQ(GraphTextGeometry(12).plotRows, 25);
  EXPECT_FLOAT_EQ(AxisFigure(natural, 0), 260);
  EXPECT_FLOAT_EQ(AxisFigure(natural, 2), 215);
  EXPECT_FLOAT_EQ(AxisFigure(natural, 4), 170);
  EXPECT_FLOAT_EQ(AxisFigure(natural, 1, 5), 242);
  EXPECT_NEAR(AxisFigure(GraphScale{10, 1000, 160, true}, 2), 100, 1e-3);
  EXPECT_EQ(AxisFigureRow(rows25, 0), 2);
  EXPECT_EQ(AxisFigureRow(rows25, 4), 22);
  EXPECT_EQ(AxisFigureRow(GraphTextGeometry(11), 4), 26);
  EXPECT_EQ(AxisFigureRow(rows25, 5, 5), 22);
  EXPECT_EQ(LegendRow(natural, rows25, 170), 23);
  EXPECT_EQ(LegendRow(natural, rows25, 260), 3);
  EXPECT_EQ(LegendRow(natural, rows25, 218), 12);  // 23 - 10.67
  EXPECT_EQ(LegendRow(GraphScale{10, 1000, 160, true}, rows25, 100), 13);
  // The prices-and-combined-signals graph's plot is 120 high: 15 text rows.
  EXPECT_EQ(LegendRow(GraphScale{0, 400, 120, false}, rows25, 335), 10);  // 23 - 12.56
  EXPECT_FLOAT_EQ(SplitFigure(natural, 0), 170);
  EXPECT_FLOAT_EQ(SplitFigure(natural, 1), 215);
  EXPECT_FLOAT_EQ(SplitFigure(natural, 2), 260);
  EXPECT_NEAR(SplitFigure(GraphScale{10, 1000, 160, true}, 1), 100, 1);
}

TEST(GraphPointsTest, PointsToPeriods) {
  struct Case {
    int point, extra, period;
  };
  // Current period 200: 50 periods spread over two points each, or 100 periods one per point.
  for (const Case& c : {Case{1, 0, 151}, Case{2, 0, 151}, Case{3, 0, 152}, Case{4, 0, 152}, Case{98, 0, 199},
                        Case{99, 0, 200}, Case{100, 0, 200}, Case{1, 50, 101}, Case{57, 50, 157},
                        Case{100, 50, 200}}) {
    // With no extra periods the point is halved, rounding up: point 99 gives 200 - 50 + 50 = 200,
    // the same as point 100. With 50 extra, point 57 gives 200 - 100 + 57 = 157.
    EXPECT_EQ(PointPeriod(c.point, 200, c.extra), c.period) << c.point << " X " << c.extra;
  }
}

class GraphDrawTest : public ::testing::Test {
 protected:
  platform::GraphicsScreen g{[](int) { return true; }};
};

TEST_F(GraphDrawTest, FrameHasLeftBottomAndRightSidesOnly) {
  for (float height : {kPlotHeight, kSignalGraphHeight}) {
    g.SetMode(9, 0);
    SetGraphWindow(g);
    g.SetForeground(14);
    DrawFrame(g, height);
    const auto at = [&](float x, float y) {
      const auto p = g.ToPixel(x, y);
      return g.Pixel(p.x, p.y);
    };
    for (float y : {0.0f, height / 2, height}) {
      EXPECT_EQ(at(0, y), 14) << y;
      EXPECT_EQ(at(100, y), 14) << y;
    }
    // The open top is sampled away from x = 0 and x = 100, where the sides themselves reach the
    // full height.
    for (float x : {25.0f, 50.0f, 99.0f}) {
      EXPECT_EQ(at(x, 0), 14) << x;
      EXPECT_EQ(at(x, height), 0) << x;
    }
    EXPECT_EQ(at(50, height / 2), 0);
    EXPECT_EQ(at(0, height + 2), 0);
    const auto left = g.ToPixel(0, 0), right = g.ToPixel(100, height);
    for (const auto& [x, y] : Lit(g)) {
      EXPECT_TRUE(x >= left.x && x <= right.x && y >= right.y && y <= left.y) << x << "," << y;
    }
  }
}


TEST_F(GraphDrawTest, CursorLineFromAboveThePriceToTheTopAndItsSteps) {
  for (int mode : {9, 2}) {
    g.SetMode(mode, 0);
    SetGraphWindow(g);
    DrawCursorLine(g, 40, 60, kPlotHeight, false);
    const auto bottom = g.ToPixel(40, 61), top = g.ToPixel(40, kPlotHeight), below = g.ToPixel(40, 59);
    const uint8_t colour = mode == 2 ? 1 : 11;
    EXPECT_EQ(g.Pixel(bottom.x, bottom.y), colour);
    EXPECT_EQ(g.Pixel(top.x, top.y), colour);
    EXPECT_EQ(g.Pixel(top.x, top.y - 1), 0);
    EXPECT_EQ(g.Pixel(below.x, below.y), 0);
    DrawCursorLine(g, 40, 60, kPlotHeight, true);
    EXPECT_TRUE(Lit(g).empty());
  }
  struct Case {
    int point, step, direction, to;
  };
  for (const Case& c : {Case{100, 2, -1, 98}, Case{100, 2, 1, 100}, Case{99, 2, 1, 100}, Case{2, 2, -1, 1},
                        Case{1, 1, -1, 1}, Case{50, 1, 1, 51}}) {
    // The result is held to points 1 to 100: 99 + 2 stops at 100, and 2 - 2 stops at 1.
    EXPECT_EQ(MoveCursor(c.point, c.step, c.direction), c.to) << c.point << " by " << c.step * c.direction;
  }
}

class GlyphTest : public ::testing::Test {
 protected:
  // Captures with the given displayable modes and graph mode; returns the store.
  const GlyphStore& Capture(std::set<int> modes, int graphMode) {
    h.frontEnd.SetGraphicsModes(std::move(modes));
    h.t.SysParam[18] = static_cast<float>(graphMode);
    // Zeroing the buffer first makes a set that the capture skips show up as zeros rather than as
    // images from an earlier call.
    h.t.GraphBuffer.fill(0);
    CaptureGlyphs(h.t);
    return h.t.GraphBuffer;
  }
  // A glyph's words hold width, height and depth, then the pixels, so the scan for a lit pixel
  // starts at word 3. Glyphs count from 1 but sets from 0: glyph 3 of set 1 starts at
  // kGlyphSetWords + 2 * kGlyphWords.
  static bool SetFilled(const GlyphStore& store, int set) {
    for (int glyph = 1; glyph <= kGlyphs; ++glyph) {
      const int at = kGlyphSetWords * set + kGlyphWords * (glyph - 1);
      bool lit = false;
      for (int w = 3; w < kGlyphWords; ++w) lit = lit || store[static_cast<size_t>(at + w)] != 0;
      if (store[static_cast<size_t>(at)] == 0 || store[static_cast<size_t>(at + 1)] == 0 || !lit) return false;
    }
    return true;
  }

  testing::HeadlessMachine h;
  platform::GraphicsScreen g{[](int) { return true; }};
};

TEST_F(GlyphTest, CaptureFillsBothSetsAndReturnsToText) {
  const GlyphStore& store = Capture({2, 8, 9}, 9);
  EXPECT_TRUE(SetFilled(store, 0));
  EXPECT_TRUE(SetFilled(store, 1));
  EXPECT_FALSE(h.machine.graphics.InGraphics());
  EXPECT_EQ(store[0 + 2], 4);    // set 0 in sixteen colours
  EXPECT_EQ(store[400 + 2], 1);  // set 1 in two
  // The thirteen images of a set are all different.
  for (int set = 0; set <= 1; ++set) {
    std::set<std::vector<int16_t>> images;
    for (int glyph = 0; glyph < kGlyphs; ++glyph) {
      const auto* begin = store.data() + kGlyphSetWords * set + kGlyphWords * glyph;
      images.insert(std::vector<int16_t>(begin, begin + kGlyphWords));
    }
    EXPECT_EQ(images.size(), static_cast<size_t>(kGlyphs)) << "set " << set;
  }
}

TEST_F(GlyphTest, AModeTheDisplayLacksLeavesItsSetEmpty) {
  const GlyphStore& onlyTwo = Capture({2}, 9);
  EXPECT_TRUE(SetFilled(onlyTwo, 1));
  EXPECT_EQ(std::count(onlyTwo.begin(), onlyTwo.begin() + 400, int16_t{0}), 400);
  EXPECT_FALSE(h.machine.graphics.InGraphics());
  // This refills the same buffer that onlyTwo refers to, so the checks on the first capture have
  // to come before it.
  const GlyphStore& none = Capture({}, 2);
  EXPECT_EQ(std::count(none.begin(), none.end(), int16_t{0}), static_cast<long>(none.size()));
  // Putting a glyph of an empty set draws nothing.
  g.SetMode(9, 0);
  SetGraphWindow(g);
  PutGlyph(g, none, 5, 10, 10);
  EXPECT_TRUE(Lit(g).empty());
}

TEST_F(GlyphTest, PutGlyphShowsTheWholeGlyphAsDrawn) {
  for (int mode : {9, 8, 2}) {
    const GlyphStore& store = Capture({2, 8, 9}, mode);
    for (int glyph = 1; glyph <= kGlyphs; ++glyph) {
      const float x = 2.0f * static_cast<float>(glyph);
      g.SetMode(mode, 0);
      SetGraphWindow(g);
      g.MoveTo(x, 20);
      g.Draw(GlyphString(glyph));
      const Pixels drawn = Lit(g);
      EXPECT_FALSE(drawn.empty());
      g.Clear();
      // The y that matches a drawing begun at 20 depends on the screen's height: 4 units lower
      // with 350 rows, 7 units lower otherwise, since a pixel row covers more window units when
      // there are fewer rows.
      PutGlyph(g, store, glyph, x, g.Height() == 350 ? 16.0f : 13.0f);
      EXPECT_EQ(Lit(g), drawn) << "mode " << mode << " glyph " << glyph;
    }
  }
}

TEST(GlyphPicturesTest, EveryGlyphDrawsItsPicture) {
  // Each glyph drawn from pixel (10, 10): the six rows 17..22 of columns 10..15 ("#" lit). The
  // pictures are the same in every graph mode.
  struct Case {
    int glyph;
    const char* what;
    std::array<const char*, 6> rows;
  };
  const Case cases[] = {
      {1, "1", {"..##..", "...#..", "...#..", "...#..", "...#..", "...#.."}},
      {2, "2", {".###..", "#...#.", "....#.", "...#..", "..#...", ".####."}},
      {3, "3", {"####..", "....#.", ".####.", "....#.", "....#.", "####.."}},
      {4, "4", {"#.....", "#...#.", "#...#.", "######", "....#.", "....#."}},
      {5, "5", {"#####.", "#.....", "####..", "....#.", "....#.", "####.."}},
      {6, "6", {"#.....", "#.....", "####..", "#...#.", "#...#.", ".###.."}},
      {7, "7", {"#####.", "#...#.", "....#.", "...#..", "..#...", "..#..."}},
      {8, "8", {".###..", "#...#.", ".###..", "#...#.", "#...#.", ".###.."}},
      {9, "9", {".###..", "#...#.", "#...#.", ".####.", "....#.", "....#."}},
      {10, "0", {".###..", "#...#.", "#...#.", "#...#.", "#...#.", ".###.."}},
      {11, "cross", {"......", "#..#..", ".##...", ".##...", "#..#..", "......"}},
      {12, "ring", {"......", ".##...", "#..#..", "#..#..", ".##...", "......"}},
      {13, "point", {"......", "......", "......", "......", "...##.", "......"}},
  };
  static_assert(std::size(cases) == static_cast<size_t>(kGlyphs));
  platform::GraphicsScreen g{[](int) { return true; }};
  for (int mode : {9, 8, 2}) {
    for (const Case& c : cases) {
      g.SetMode(mode, 0);
      g.SetForeground(15);
      g.ResetWindow();
      g.MoveTo(10, 10);
      g.Draw(GlyphString(c.glyph));
      Pixels expected;
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
          if (c.rows[static_cast<size_t>(y)][x] == '#') expected.insert({10 + x, 17 + y});
        }
      }
      EXPECT_EQ(Lit(g), expected) << "mode " << mode << " glyph " << c.glyph << " (" << c.what << ")";
    }
  }
}

// Four places stand 1.3 units apart, thousands at 1.3 and units at 5.2, so a shorter number keeps
// its last digit in the same place: 45 uses only 3.9 and 5.2. Fractions are cut off, which leaves
// 0.7 with no digit at all, and a negative value draws nothing. A zero inside a number, as in
// 1005, is still drawn.
TEST_F(GlyphTest, GlyphNumbersLeaveOutLeadingZeros) {
  const GlyphStore& store = Capture({2, 8, 9}, 9);
  struct Case {
    float value;
    std::vector<std::pair<int, float>> glyphs;  // glyph and its x offset
  };
  const std::vector<Case> cases = {
      {1005, {{1, 1.3f}, {10, 2.6f}, {10, 3.9f}, {5, 5.2f}}},
      {45, {{4, 3.9f}, {5, 5.2f}}},
      {45.9f, {{4, 3.9f}, {5, 5.2f}}},
      {7, {{7, 5.2f}}},
      {9060, {{9, 1.3f}, {10, 2.6f}, {6, 3.9f}, {10, 5.2f}}},
      {0, {}},
      {0.7f, {}},
      {-45, {}},
  };
  platform::GraphicsScreen expected{[](int) { return true; }};
  for (const Case& c : cases) {
    g.SetMode(9, 0);
    SetGraphWindow(g);
    DrawGlyphNumber(g, store, c.value, 30, 50);
    expected.SetMode(9, 0);
    SetGraphWindow(expected);
    for (const auto& [glyph, dx] : c.glyphs) PutGlyph(expected, store, glyph, 30 + dx, 50);
    EXPECT_EQ(g.Pixels(), expected.Pixels()) << c.value;
    // Equal screens could both be blank by mistake, so this also checks that something is lit
    // exactly when glyphs are expected.
    EXPECT_EQ(Lit(g).empty(), c.glyphs.empty()) << c.value;
  }
  // The digit 0 is glyph 10.
  g.Clear();
  PutGlyph(g, store, 0, 30, 50);
  expected.Clear();
  PutGlyph(expected, store, 10, 30, 50);
  EXPECT_EQ(g.Pixels(), expected.Pixels());
}


// The three figures normally stand 37 units apart, as in 85, 122 and 159. Lowering by 10 per place
// turns the last two into 122 - 10 = 112 and 159 - 20 = 139. An a of 0 puts the column 60 units
// further left, and a b of 0 puts it 88 units lower.
TEST_F(GlyphTest, SplitFiguresStandBesideEachPanel) {
  const GlyphStore& store = Capture({2, 8, 9}, 9);
  const GraphScale scale{170, 260, 160, false};
  struct Case {
    int a, b;
    bool multi;
    float x;
    std::array<float, 3> y;  // bottom, middle, top figure
  };
  // Outside the multi display the lower right panel's figures are lowered by 10 per place.
  for (const Case& c : {Case{1, 1, false, 52, {85, 112, 139}}, Case{1, 1, true, 52, {85, 122, 159}},
                        Case{0, 1, false, -8, {85, 122, 159}}, Case{1, 0, false, 52, {-3, 34, 71}}}) {
    g.SetMode(9, 0);
    SetGraphWindow(g);
    DrawSplitFigures(g, store, scale, c.a, c.b, c.multi);
    platform::GraphicsScreen expected{[](int) { return true; }};
    expected.SetMode(9, 0);
    SetGraphWindow(expected);
    DrawGlyphNumber(expected, store, 170, c.x, c.y[0]);
    DrawGlyphNumber(expected, store, 215, c.x, c.y[1]);
    DrawGlyphNumber(expected, store, 260, c.x, c.y[2]);
    EXPECT_EQ(g.Pixels(), expected.Pixels()) << c.a << c.b << c.multi;
  }
}

}  // namespace
}  // namespace tlx::graphs
