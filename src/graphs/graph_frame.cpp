#include "graphs/graph_frame.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "core/tlx.h"
#include "platform/locations.h"

namespace tlx::graphs {

namespace {

constexpr int kLocGlyphModeSwitch = platform::Location::kGlyphModeSwitch;

// The drawing strings of the glyphs, in glyph order (see glyph_store.h).
constexpr std::array<std::string_view, kGlyphs> kGlyphStrings = {
    "BD7BR2RD5",                // the digit 1
    "BD7BDER2FDG3R3",           // the digit 2
    "BD7R3FGL2R3D2GL3",         // the digit 3
    "BD7D3R5LU2D4",             // the digit 4
    "BD7R4L4D2R3FDGL3",         // the digit 5
    "BD7D3ER2FDGL2HU3",         // the digit 6
    "BD7DUR4D2G2D",             // the digit 7
    "BD7BRR2FGL2HEGFGDFR2EUH",  // the digit 8
    "BD7BRR2FD4U3GL2HUE",       // the digit 9
    "BD7BRR2FD3GL2HU3E",        // the digit 0
    "BD7BDF3BL3E3",             // a cross
    "BD7BDBRRFDGLHUE",          // a ring
    "BD7BR3BD4R",               // a point
};

float Floor(float v) { return std::floor(v); }

}  // namespace

void SetGraphWindow(platform::GraphicsScreen& screen) {
  screen.SetWindow(kWindowLeft, kWindowBottom, kWindowRight, kWindowTop);
}

ValueRange RoundRange(float dataLow, float dataHigh) {
  ValueRange r;
  // Goes to the next ten above the data, even from an exact ten: both 120 and 123 give 130.
  r.high = 10.0f * Floor(dataHigh / 10.0f) + 10.0f;
  r.low = dataLow;
  // Lowers the bottom to two thirds of the top at most, so nearly flat data does not fill the
  // whole height. Data from 95 to 123 gives a top of 130 and a bottom of 86.7, rounded down to 80.
  if (r.high * 2.0f / 3.0f < r.low) r.low = r.high * 2.0f / 3.0f;
  r.low = 10.0f * Floor(r.low / 10.0f);
  return r;
}

float ScaleY(const GraphScale& scale, float v) {
  if (scale.semiLog) {
    const float low = scale.LogLow();
    // A logarithm needs a positive value, and an empty range would make the divisor 0; both cases
    // fall on the base line.
    if (v <= 0.0f || !(scale.high > low)) return 0.0f;
    return std::log(v / low) * scale.height / std::log(scale.high / low);
  }
  if (scale.high == scale.low) return 0.0f;
  // Not clamped: a value outside the range gives a height below 0 or above `height`. On a scale of
  // 80 to 130 with height 100, the value 105 gives 50.
  return (v - scale.low) * scale.height / (scale.high - scale.low);
}

void DrawFrame(platform::GraphicsScreen& screen, float height) {
  // Drawn from the top down so that it ends at the origin, where the base line carries on and then
  // the right side. The top stays open.
  screen.Line(0.0f, height, 0.0f, 0.0f);
  screen.LineTo(100.0f, 0.0f, screen.Foreground());
  screen.LineTo(100.0f, height, screen.Foreground());
}

int PointPeriod(int point, int current, int extraPeriods) {
  // Spreads 50 periods plus the extra ones over 100 points. With no extra periods and current
  // period 200, point 0 is period 150 and point 100 is 200, while points 1 and 2 both fall on 151.
  const float spread = static_cast<float>(50 + extraPeriods) * static_cast<float>(point) / 100.0f;
  return current - 50 - extraPeriods + static_cast<int>(Floor(spread + 0.5f));
}

TextGeometry GraphTextGeometry(int screenMode) {
  if (screenMode == 11 || screenMode == 12) return TextGeometry{30, 6, 14, 28, 25};
  return TextGeometry{};
}

float AxisFigure(const GraphScale& scale, int k, int intervals) {
  // The ends are the scale's own ends, so that rounding in the logarithms never turns 1000 into 999.
  if (k <= 0) return scale.high;
  if (k >= intervals) return scale.semiLog ? scale.LogLow() : scale.low;
  const float parts = static_cast<float>(intervals - k);
  if (scale.semiLog) {
    const float low = scale.LogLow();
    return low * std::exp(parts * std::log(scale.high / low) / static_cast<float>(intervals));
  }
  return scale.low + parts * (scale.high - scale.low) / static_cast<float>(intervals);
}

int AxisFigureRow(const TextGeometry& geometry, int k, int intervals) {
  if (intervals == 5) return 3 * k + 7;
  return geometry.rowStep * k + 2;
}

int LegendRow(const GraphScale& scale, const TextGeometry& geometry, float v) {
  float share = 0.0f;
  if (scale.semiLog) {
    const float low = scale.LogLow();
    if (v > 0.0f && scale.high > low) share = std::log(v / low) / std::log(scale.high / low);
  } else if (scale.high != scale.low) {
    share = (v - scale.low) / (scale.high - scale.low);
  }
  // A lower plot (the prices-and-combined-signals graph) takes the same part of the text rows.
  const float rows = static_cast<float>(geometry.plotRows) * scale.height / kPlotHeight;
  const float row = static_cast<float>(geometry.dateRow) - share * rows;
  return static_cast<int>(Floor(row + 0.5f));
}

std::string_view GlyphString(int glyph) {
  if (glyph < 1 || glyph > kGlyphs) return {};
  return kGlyphStrings[static_cast<size_t>(glyph - 1)];
}

void CaptureGlyphSet(platform::GraphicsScreen& screen, GlyphStore& store, int set) {
  // The saved rectangles take in whatever is on the screen, so it must be empty first.
  screen.Clear();
  SetGraphWindow(screen);
  if (screen.Mode() > 6) screen.SetForeground(14);
  // The rectangle below the pen that holds a glyph: 16 down to 13 on the 350-row screen, 13 down to 8
  // on the 200-row screens (the graph mode may be a 200-row mode as well as mode 2).
  const float k = screen.Height() >= 350 ? 0.0f : 1.0f;
  for (int g = 1; g <= kGlyphs; ++g) {
    // Glyphs stand 2 units apart and the saved rectangle is 1 unit wide, so no neighbour gets into
    // it.
    const float x = 2.0f * static_cast<float>(g);
    screen.MoveTo(x, 20.0f);
    screen.Draw(GlyphString(g));
    const auto words = std::span<int16_t>(store).subspan(
        static_cast<size_t>(kGlyphSetWords * set + kGlyphWords * (g - 1)), kGlyphWords);
    screen.Save(x, 16.0f - 3.0f * k, x + 1.0f, 13.0f - 5.0f * k, words);
  }
}

void CaptureGlyphs(shell::Tlx& t) {
  platform::GraphicsScreen& screen = t.m.graphics;
  for (int set = 0; set <= 1; ++set) {
    const int mode = set == 0 ? static_cast<int>(t.GraphMode()) : 2;
    try {
      screen.SetMode(mode, kLocGlyphModeSwitch);
    } catch (const platform::RunError& e) {
      if (e.Number() != platform::ErrorNumber::kIllegalFunctionCall) throw;
      std::fill_n(t.GraphBuffer.begin() + kGlyphSetWords * set, kGlyphs * kGlyphWords, int16_t{0});
      continue;
    }
    CaptureGlyphSet(screen, t.GraphBuffer, set);
  }
  screen.SetTextMode();
}

void PutGlyph(platform::GraphicsScreen& screen, const GlyphStore& store, int glyph, float x, float y) {
  if (glyph == 0) glyph = 10;
  if (glyph < 1 || glyph > kGlyphs || !screen.InGraphics()) return;
  const int set = screen.Mode() == 2 ? 1 : 0;
  const auto words = std::span<const int16_t>(store).subspan(
      static_cast<size_t>(kGlyphSetWords * set + kGlyphWords * (glyph - 1)), kGlyphWords);
  if (words[0] == 0 || words[1] == 0) return;  // a set that was never captured
  screen.Put(x, y, words, platform::GraphicsScreen::PutAction::kOr, GlyphCharacter(glyph));
}

void DrawGlyphNumber(platform::GraphicsScreen& screen, const GlyphStore& store, float value, float x, float y) {
  const float whole = Floor(value);
  // Written so that NaN is refused too. The upper limit keeps the value within a 32-bit long.
  if (!(whole >= 1.0f) || whole > 2.0e9f) return;
  long n = static_cast<long>(whole);
  // Places from the units (place 0, at x + 5.2) leftwards.
  for (int place = 0; n > 0; ++place, n /= 10) {
    // Digits come off the right end: 105 puts 5 at x + 5.2, 0 at x + 3.9 and 1 at x + 2.6. Numbers
    // thus line up on the right, and a sixth digit starts left of x.
    const int digit = static_cast<int>(n % 10);
    PutGlyph(screen, store, digit, x + 1.3f * static_cast<float>(4 - place), y);
  }
}

float SplitFigure(const GraphScale& scale, int place) {
  if (place <= 0) return Floor(scale.low);
  if (place >= 2) return Floor(scale.high);
  if (scale.semiLog) {
    const float low = scale.LogLow();
    // The middle of a logarithmic axis is the geometric mean: between 100 and 400 it is about 200,
    // where a linear scale has 250.
    return Floor(std::exp(std::log(low) + std::log(scale.high / low) / 2.0f));
  }
  return Floor((scale.low + scale.high) / 2.0f);
}

void DrawSplitFigures(platform::GraphicsScreen& screen, const GlyphStore& store, const GraphScale& scale, int a,
                      int b, bool multiDisplay) {
  for (int c = 0; c <= 2; ++c) {
    float y = 37.0f * static_cast<float>(c) + 88.0f * static_cast<float>(b) - 3.0f;
    // Draws the figures closer together when a and b are both nonzero: for a = b = 1 they stand at
    // 85, 112 and 139 instead of 85, 122 and 159.
    if (!multiDisplay) y -= 10.0f * static_cast<float>(a * b * c);
    DrawGlyphNumber(screen, store, SplitFigure(scale, c), 60.0f * static_cast<float>(a) - 8.0f, y);
  }
}

void DrawCursorLine(platform::GraphicsScreen& screen, int point, float priceHeight, float plotHeight, bool erase) {
  // Erasing draws the same line in the background colour, so it needs the same point and heights
  // as the drawing call. The line starts 1 unit above the price to keep clear of the curve.
  const int colour = erase ? 0 : (screen.Mode() > 3 ? 11 : screen.Foreground());
  const float x = static_cast<float>(point);
  screen.Line(x, priceHeight + 1.0f, x, plotHeight, colour);
}

int MoveCursor(int point, int step, int direction, int first, int last) {
  return std::clamp(point + step * direction, first, std::max(first, last));
}

}  // namespace tlx::graphs
