// The graph frame shared by every graph display: the graph window, the plot area and its frame, the
// vertical scales, the text geometry of the labels, the mapping of the 100 plot points to periods, and
// the small digit glyphs written inside split-screen graphs.
//
// The texts over the graphics (axis figures, date line, legends, cursor readout) and the cursor loop
// are in graph_labels.h; the functions below give the values and rows those labels use.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/glyph_store.h"
#include "platform/graphics_screen.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::graphs {

// The graph window: x -12 (left edge) .. 120 (right edge), y -24 (bottom) .. 172 (top).
inline constexpr float kWindowLeft = -12.0f;
inline constexpr float kWindowRight = 120.0f;
inline constexpr float kWindowBottom = -24.0f;
inline constexpr float kWindowTop = 172.0f;
// The plot area: x 0..100, one unit per point; y 0..H.
inline constexpr int kPoints = 100;
inline constexpr float kPlotHeight = 160.0f;
// The prices-and-combined-signals graph keeps y 120..168 for its signal band.
inline constexpr float kSignalGraphHeight = 120.0f;

void SetGraphWindow(platform::GraphicsScreen& screen);

// The vertical scale of a graph: the value range low..high and the plot height H.
struct GraphScale {
  float low = 0.0f;
  float high = 0.0f;
  float height = kPlotHeight;
  bool semiLog = false;
  // The smallest value above 0 of the values drawn on the scale (0: none known).
  float lowAboveZero = 0.0f;
  // The bottom of a semi-log axis: a low of 0 (or below), which has no logarithm, is taken as the
  // smallest value above 0 that is drawn (a value of 0 then lies on the axis), or as 1 when none is.
  float LogLow() const {
    if (low > 0.0f) return low;
    return lowAboveZero > 0.0f ? lowAboveZero : 1.0f;
  }
};

struct ValueRange {
  float low = 0.0f;
  float high = 0.0f;
};
// The scale range for data running from dataLow to dataHigh: the top raised to the next multiple of 10
// above dataHigh, the bottom lowered to two thirds of that top when it lies above it, then cut down to a
// multiple of 10.
ValueRange RoundRange(float dataLow, float dataHigh);

// The height of value v: natural (v - low) H / (high - low); semi-log LN(v / low) H / LN(high / low).
// On a semi-log axis a value of 0 or below has no logarithm and is plotted at the bottom of the axis
// (height 0), as is every value of an axis whose top is not above its bottom.
float ScaleY(const GraphScale& scale, float v);

// The left, bottom and right sides of the plot area (no top), in the foreground colour.
void DrawFrame(platform::GraphicsScreen& screen, float height = kPlotHeight);

// The period of point i (1..100) for current period `current` and extra periods 0 (50-period graph) or
// 50 (100-period graph).
int PointPeriod(int point, int current, int extraPeriods);

// The text rows of the labels: 25-row screens, or 30 rows in screen modes 11 and 12.
struct TextGeometry {
  int rows = 25;
  int rowStep = 5;
  int legendRow = 12;
  int dateRow = 23;
  int plotRows = 20;
};
TextGeometry GraphTextGeometry(int screenMode);

// The y-axis figure k (0 at the top .. `intervals` at the bottom) of a scale cut into `intervals` equal
// parts (4, or 5 for the prices-and-combined-signals graph), and its text row.
float AxisFigure(const GraphScale& scale, int k, int intervals = 4);
int AxisFigureRow(const TextGeometry& geometry, int k, int intervals = 4);
// The text row at which a line whose value at point 100 is v is named: the date row less the value's part
// of the scale times the plot's text rows (20, or 25 on 30-row screens), scaled down for a plot lower than
// 160 (the prices-and-combined-signals graph), so that the name stands beside its line.
int LegendRow(const GraphScale& scale, const TextGeometry& geometry, float v);

std::string_view GlyphString(int glyph);

// Draws the 13 glyphs in the system's graph mode (slot 18, set 0) and in mode 2 (set 1) and saves their
// images into t.GraphBuffer, then returns to text mode. A mode the display cannot show leaves its set
// empty (its glyphs then put nothing) instead of failing: start-up must not stop because a display lacks
// graphics.
void CaptureGlyphs(shell::Tlx& t);
// Draws one set of glyphs on a screen already in the set's mode and saves them into the store. Each glyph
// is drawn from the pen at (2g, 20) and saved from the rectangle (2g, 16)-(2g + 1, 13) on the 350-row
// screen, (2g, 13)-(2g + 1, 8) on a 200-row screen, which is where its 6 x 6 pixels land in each.
void CaptureGlyphSet(platform::GraphicsScreen& screen, GlyphStore& store, int set);

// Puts glyph g (a digit 0 puts glyph 10) of the set that matches the current mode, its top left corner at
// window point (x, y). The glyph's lit pixels are laid over what is on the screen, so glyphs written
// close together stay readable.
void PutGlyph(platform::GraphicsScreen& screen, const GlyphStore& store, int glyph, float x, float y);
// Writes INT(value) in glyphs 1.3 x-units apart, its units at x + 5.2, tens at x + 3.9, hundreds at
// x + 2.6, thousands at x + 1.3 (a fifth digit further left); leading zeros are left out, so 0 draws
// nothing. A negative value draws nothing (there is no minus glyph).
void DrawGlyphNumber(platform::GraphicsScreen& screen, const GlyphStore& store, float value, float x, float y);

// The split-screen axis figures of one panel (column a, row b, each 0 or 1): the bottom, middle and top of
// the scale (place c = 0, 1, 2) drawn as glyph numbers at x = 60a - 8, y = 37c + 88b - 3, lowered by 10abc
// outside the multi display.
float SplitFigure(const GraphScale& scale, int place);
void DrawSplitFigures(platform::GraphicsScreen& screen, const GlyphStore& store, const GraphScale& scale, int a,
                      int b, bool multiDisplay);

// The cursor of a single-share graph: a vertical line at x = point from one unit above the price's height
// to the top of the plot, in colour 11 (the foreground in mode 2), or in colour 0 to remove it.
void DrawCursorLine(platform::GraphicsScreen& screen, int point, float priceHeight, float plotHeight, bool erase);
// The point the cursor moves to from `point` by `step` (2 in a 50-period graph, 1 in a 100-period graph) to
// the left (direction -1) or right (+1), kept within first..last (1..100 unless a display limits it).
int MoveCursor(int point, int step, int direction, int first = 1, int last = kPoints);

}  // namespace tlx::graphs
