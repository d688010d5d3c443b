#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/graphics_screen.h"

namespace tlx::platform {
namespace {

using Pixels = std::set<std::pair<int, int>>;

class GraphicsDrawTest : public ::testing::Test {
 protected:
  GraphicsScreen g{[](int) { return true; }};

  // Every lit pixel of the screen.
  Pixels Lit() const {
    Pixels lit;
    for (int y = 0; y < g.Height(); ++y) {
      for (int x = 0; x < g.Width(); ++x) {
        if (g.Pixel(x, y) != 0) lit.insert({x, y});
      }
    }
    return lit;
  }
};

TEST_F(GraphicsDrawTest, WindowCornersMapOntoTheScreenCornersWithYUpwards) {
  for (int mode : {2, 8, 9}) {
    g.SetMode(mode, 0);
    const int right = g.Width() - 1, bottom = g.Height() - 1;
    // x = 54 is the middle of -12 to 120: 66 / 132 * 639 = 319.5, which rounds to 320 on a width
    // of 640.
    g.SetWindow(-12, -24, 120, 172);
    struct Case {
      float x, y;
      int px, py;
    };
    for (const Case& c : {Case{-12, -24, 0, bottom}, Case{120, 172, right, 0}, Case{-12, 172, 0, 0},
                          Case{120, -24, right, bottom}}) {
      const auto p = g.ToPixel(c.x, c.y);
      EXPECT_EQ(p.x, c.px) << "mode " << mode << " x " << c.x;
      EXPECT_EQ(p.y, c.py) << "mode " << mode << " y " << c.y;
    }
    // The window's middle lands on the middle pixel, rounded to the nearest.
    EXPECT_EQ(g.ToPixel(54, 74).x, (right + 1) / 2);
    // Corners given the other way round make the same window.
    g.SetWindow(120, 172, -12, -24);
    EXPECT_EQ(g.ToPixel(-12, -24).y, bottom);
    g.ResetWindow();
    EXPECT_EQ(g.ToPixel(3, 4).x, 3);
    EXPECT_EQ(g.ToPixel(3, 4).y, 4);
  }
}

TEST_F(GraphicsDrawTest, AnEmptyWindowIsAnIllegalCall) {
  g.SetMode(2, 0);
  try {
    // Both x values are 1, so the window has no width to scale by and error 5 is raised.
    g.SetWindow(1, 0, 1, 10);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

TEST_F(GraphicsDrawTest, LinesLightBothEndsAndEveryPixelBetween) {
  g.SetMode(9, 0);
  struct Case {
    int x1, y1, x2, y2;
    Pixels expected;
  };
  const std::vector<Case> cases = {
      {10, 5, 13, 5, {{10, 5}, {11, 5}, {12, 5}, {13, 5}}},
      {7, 9, 7, 6, {{7, 6}, {7, 7}, {7, 8}, {7, 9}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {5, 2, 2, 5, {{5, 2}, {4, 3}, {3, 4}, {2, 5}}},
      {4, 4, 4, 4, {{4, 4}}},
  };
  for (const Case& c : cases) {
    g.Clear();
    g.Line(c.x1, c.y1, c.x2, c.y2, 12);
    EXPECT_EQ(Lit(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_EQ(g.Pixel(c.x2, c.y2), 12);
    // The pen stops at the end that was given second, whichever way the line runs.
    EXPECT_EQ(g.Pen().x, c.x2);
    EXPECT_EQ(g.Pen().y, c.y2);
  }
  // A line from the pen goes on from the last point.
  g.Clear();
  g.Point(1, 1, 3);
  g.LineTo(1, 3, 3);
  EXPECT_EQ(Lit(), (Pixels{{1, 1}, {1, 2}, {1, 3}}));
}

TEST_F(GraphicsDrawTest, ColoursFollowTheMode) {
  g.SetMode(2, 0);
  g.Point(0, 0, 14);
  g.Point(1, 0, 1);
  g.Point(2, 0, 0);
  // In two colours a number other than 0 becomes 1; 14 is not cut to its lowest bit, which would
  // be 0. In mode 8 numbers wrap at 16, so 18 gives 2.
  EXPECT_EQ(g.Pixel(0, 0), 1);
  EXPECT_EQ(g.Pixel(1, 0), 1);
  EXPECT_EQ(g.Pixel(2, 0), 0);
  EXPECT_EQ(g.Foreground(), 1);
  g.SetMode(8, 0);
  g.Point(0, 0, 14);
  g.Point(1, 0, 18);
  EXPECT_EQ(g.Pixel(0, 0), 14);
  EXPECT_EQ(g.Pixel(1, 0), 2);
  EXPECT_EQ(g.Foreground(), 15);
}

TEST_F(GraphicsDrawTest, BoxOutlineAndFilledBox) {
  g.SetMode(8, 0);
  g.Box(2, 2, 4, 5, 9);
  EXPECT_EQ(Lit(), (Pixels{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {4, 3}, {2, 4}, {4, 4}, {2, 5}, {3, 5}, {4, 5}}));
  g.Clear();
  g.FilledBox(4, 5, 2, 2, 9);
  // The corners come in reverse order here; 3 by 4 pixels make 12, the 10 of the outline plus 2
  // inside.
  EXPECT_EQ(Lit().size(), 12u);
  EXPECT_EQ(g.Pixel(3, 3), 9);
  EXPECT_EQ(g.Pixel(5, 3), 0);
}

TEST_F(GraphicsDrawTest, DrawingIsClippedToTheScreen) {
  g.SetMode(2, 0);
  // A long diagonal through the screen keeps its direction inside it.
  g.Line(-100, -100, 1000, 1000, 1);
  EXPECT_EQ(g.Pixel(0, 0), 1);
  EXPECT_EQ(g.Pixel(199, 199), 1);
  // Only the stretch from (0, 0) to (199, 199) fits on the 200 rows, with one pixel per row.
  EXPECT_EQ(Lit().size(), 200u);
  // Far outside, also in a window, and lines that miss the screen entirely.
  g.Clear();
  g.SetWindow(0, 0, 100, 100);
  g.Line(50, 50, 50, 1e9f, 1);
  // Column 320 comes from 50 / 100 * 639 = 319.5 rounded up; the line runs from row 100 up to the
  // top edge.
  EXPECT_EQ(g.Pixel(320, 0), 1);
  EXPECT_EQ(g.Pixel(320, 100), 1);
  g.Clear();
  g.Line(-50, -50, -10, 300, 1);
  g.Line(200, 0, 300, 100, 1);
  g.Point(-1, 50, 1);
  // Coordinates that are not finite draw nothing and raise no error.
  g.Point(std::numeric_limits<float>::quiet_NaN(), 50, 1);
  g.Line(0, 0, std::numeric_limits<float>::infinity(), 50, 1);
  g.FilledBox(-500, -500, -1, 200, 1);
  EXPECT_TRUE(Lit().empty());
  // A box larger than the screen fills exactly the screen.
  g.ResetWindow();
  g.FilledBox(-10, -10, 10000, 10000, 1);
  EXPECT_EQ(Lit().size(), 640u * 200u);
  EXPECT_EQ(g.Pixels().size(), 640u * 200u);
}

// A clear to 0, and a new mode, leave no pixel of what any way of drawing put there (the buffer of a
// new mode is not written until something is drawn, nor cleared while nothing is).
TEST_F(GraphicsDrawTest, ClearsAndNewModesLeaveNothingOfWhatWasDrawn) {
  std::array<int16_t, 40> words{};
  const std::pair<const char*, std::function<void()>> drawings[] = {
      {"a pixel", [&] { g.SetPixel(5, 5, 3); }},
      {"a filled box", [&] { g.FilledBox(10, 10, 50, 40, 2); }},
      {"a put image", [&] {
         g.SetPixel(1, 1, 1);
         g.Save(0, 0, 3, 3, words);
         g.Put(200, 100, words);
       }},
      {"a clear to a colour", [&] { g.Clear(4); }},
  };
  for (const auto& [what, draw] : drawings) {
    for (int mode : {9, 2}) {
      g.SetMode(mode, 0);
      EXPECT_TRUE(Lit().empty()) << what << ", a new mode " << mode;
      draw();
      ASSERT_FALSE(Lit().empty()) << what;
      g.Clear(0);
      EXPECT_TRUE(Lit().empty()) << what << ", cleared in mode " << mode;
      draw();
    }
  }
}

TEST_F(GraphicsDrawTest, VectorStringCommandsCountsAndBlindMoves) {
  g.SetMode(9, 0);
  g.SetForeground(14);
  struct Case {
    const char* commands;
    int penX, penY;
    Pixels expected;
  };
  // A letter without a count moves one step, and a B before it moves the pen without drawing.
  // BD7BR2RD5 goes blind from (10, 10) to (12, 17), then draws to (13, 17) and down to (13, 22);
  // the starting pixel of a drawn move is lit too. Case, blanks and semicolons make no difference.
  const std::vector<Case> cases = {
      {"U2", 10, 8, {{10, 10}, {10, 9}, {10, 8}}},
      {"D", 10, 11, {{10, 10}, {10, 11}}},
      {"L2", 8, 10, {{10, 10}, {9, 10}, {8, 10}}},
      {"R", 11, 10, {{10, 10}, {11, 10}}},
      {"E2", 12, 8, {{10, 10}, {11, 9}, {12, 8}}},
      {"F", 11, 11, {{10, 10}, {11, 11}}},
      {"G", 9, 11, {{10, 10}, {9, 11}}},
      {"H", 9, 9, {{10, 10}, {9, 9}}},
      {"BD7", 10, 17, {}},
      {"BR12BU3", 22, 7, {}},
      {"BD7BR2RD5", 13, 22, {{12, 17}, {13, 17}, {13, 18}, {13, 19}, {13, 20}, {13, 21}, {13, 22}}},
      {"br2 r; d", 13, 11, {{12, 10}, {13, 10}, {13, 11}}},
  };
  for (const Case& c : cases) {
    g.Clear();
    g.ResetWindow();
    g.MoveTo(10, 10);
    g.Draw(c.commands);
    EXPECT_EQ(g.Pen().x, c.penX) << c.commands;
    EXPECT_EQ(g.Pen().y, c.penY) << c.commands;
    EXPECT_EQ(Lit(), c.expected) << c.commands;
    for (const auto& [x, y] : c.expected) EXPECT_EQ(g.Pixel(x, y), 14) << c.commands;
  }
  try {
    g.Draw("R2X");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.Number(), 5);
  }
}

TEST_F(GraphicsDrawTest, SavedRectanglesPutBackUnchanged) {
  for (int mode : {2, 9}) {
    g.SetMode(mode, 0);
    // A pattern of several colours in a 7 x 5 rectangle at pixels (20..26, 30..34).
    for (int y = 30; y <= 34; ++y) {
      for (int x = 20; x <= 26; ++x) g.SetPixel(x, y, static_cast<uint8_t>((x * 3 + y) % 16));
    }
    // The pixels are read back rather than taken from the formula, so the comparison holds
    // whatever the mode makes of the values.
    std::vector<uint8_t> before;
    for (int y = 30; y <= 34; ++y) {
      for (int x = 20; x <= 26; ++x) before.push_back(g.Pixel(x, y));
    }
    g.SetWindow(0, 0, static_cast<float>(g.Width() - 1), static_cast<float>(g.Height() - 1));
    // This window has one unit per pixel but counts y upwards, so pixel row 30 of 200 becomes y =
    // 199 - 30 = 169.
    const float top = static_cast<float>(g.Height() - 1 - 30), bottom = static_cast<float>(g.Height() - 1 - 34);
    std::array<int16_t, 40> words{};
    g.Save(20, top, 26, bottom, words);
    EXPECT_EQ(words[0], 7);
    EXPECT_EQ(words[1], 5);
    EXPECT_EQ(words[2], mode == 2 ? 1 : 4);
    // Each row takes whole 16-bit words: 7 pixels need 7 bits or 28 bits, so one word or two. Five
    // rows and three header words give 8 or 13.
    EXPECT_EQ(g.SaveWords(7, 5), mode == 2 ? 8 : 13);
    g.Clear();
    g.Put(100, top, words);
    std::vector<uint8_t> after;
    for (int y = 30; y <= 34; ++y) {
      for (int x = 100; x <= 106; ++x) after.push_back(g.Pixel(x, y));
    }
    EXPECT_EQ(after, before) << "mode " << mode;
    EXPECT_EQ(Lit().size(), static_cast<size_t>(std::count_if(before.begin(), before.end(), [](uint8_t v) { return v; })));
    // An array too small for the image is an illegal call.
    std::array<int16_t, 5> small{};
    EXPECT_THROW(g.Save(20, top, 26, bottom, small), RunError);
  }
}

TEST_F(GraphicsDrawTest, PutCombinesClipsAndConvertsDepth) {
  g.SetMode(2, 0);
  g.Line(0, 0, 1, 0, 1);
  std::array<int16_t, 8> words{};
  g.Save(0, 0, 2, 0, words);  // pixels 1 1 0
  g.Clear();
  g.Point(1, 5, 1);
  g.Point(2, 5, 1);
  g.Put(0, 5, words, GraphicsScreen::PutAction::kXor);
  // The image 1 1 0 combined with 0 1 1 on the screen gives 1 0 1.
  EXPECT_EQ(Lit(), (Pixels{{0, 5}, {2, 5}}));
  g.Put(0, 5, words, GraphicsScreen::PutAction::kOr);
  EXPECT_EQ(Lit(), (Pixels{{0, 5}, {1, 5}, {2, 5}}));
  g.Put(0, 5, words);
  // The default action replaces what is there, so the image's 0 clears (2, 5).
  EXPECT_EQ(Lit(), (Pixels{{0, 5}, {1, 5}}));
  // Partly off the screen: only the part on it is written.
  g.Clear();
  g.Put(638, 199, words);
  EXPECT_EQ(Lit(), (Pixels{{638, 199}, {639, 199}}));
  // A two-colour image in a sixteen-colour mode shows in the brightest colour.
  g.SetMode(9, 0);
  g.Put(3, 3, words);
  EXPECT_EQ(g.Pixel(3, 3), 15);
  EXPECT_EQ(g.Pixel(5, 3), 0);
  // A malformed image is refused.
  const std::array<int16_t, 3> bad{4, 4, 1};
  // The header announces 4 by 4 pixels, but no pixel words follow it.
  EXPECT_THROW(g.Put(0, 0, bad), RunError);
}

// A glyph put with its character is remembered (its character, colour and the box of its lit pixels)
// while most of its lit pixels stand as the put left them.
TEST_F(GraphicsDrawTest, GlyphsPutAreRememberedUntilDrawingCoversThem) {
  // A ring of eight pixels in colour 14, 3 x 3, its corner at (100, 100).
  const auto ring = [](GraphicsScreen& s, std::array<int16_t, 16>& words) {
    s.Box(10, 10, 12, 12, 14);
    s.Save(10, 10, 12, 12, words);
    s.Clear();
  };
  const struct {
    const char* what;
    std::function<void(GraphicsScreen&, const std::array<int16_t, 16>&)> after;
    std::vector<char> standing;
  } cases[] = {
      {"nothing drawn after it", [](GraphicsScreen&, const auto&) {}, {'o'}},
      {"a line through its middle row", [](GraphicsScreen& s, const auto&) { s.Line(0, 101, 639, 101, 12); },
       {'o'}},
      {"a box filled over it", [](GraphicsScreen& s, const auto&) { s.FilledBox(90, 90, 110, 110, 0); }, {}},
      {"a text cell drawn over it", [](GraphicsScreen& s, const auto&) { s.DrawCell(7, 12, Cell{'A', 0x07}); }, {}},
      {"the screen cleared", [](GraphicsScreen& s, const auto&) { s.Clear(); }, {}},
      {"another mode", [](GraphicsScreen& s, const auto&) { s.SetMode(8, 0); }, {}},
      {"the text mode", [](GraphicsScreen& s, const auto&) { s.SetTextMode(); }, {}},
      {"another glyph at its place",
       [](GraphicsScreen& s, const auto& w) { s.Put(100, 100, w, GraphicsScreen::PutAction::kOr, '0'); }, {'0'}},
      {"the same image put without a character elsewhere",
       [](GraphicsScreen& s, const auto& w) { s.Put(200, 100, w, GraphicsScreen::PutAction::kOr); }, {'o'}},
  };
  for (const auto& c : cases) {
    g.SetMode(9, 0);
    std::array<int16_t, 16> words{};
    ring(g, words);
    g.Put(100, 100, words, GraphicsScreen::PutAction::kOr, 'o');
    c.after(g, words);
    const std::vector<GraphicsScreen::Glyph> glyphs = g.Glyphs();
    std::vector<char> chars;
    for (const auto& glyph : glyphs) chars.push_back(glyph.ch);
    EXPECT_EQ(chars, c.standing) << c.what;
    if (glyphs.size() == 1) {
      EXPECT_EQ(glyphs[0].colour, 14) << c.what;
      EXPECT_EQ(glyphs[0].left, 100) << c.what;
      EXPECT_EQ(glyphs[0].top, 100) << c.what;
      EXPECT_EQ(glyphs[0].right, 102) << c.what;
      EXPECT_EQ(glyphs[0].bottom, 102) << c.what;
    }
  }
}

}  // namespace
}  // namespace tlx::platform
