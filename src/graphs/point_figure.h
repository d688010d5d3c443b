// The point-and-figure chart: the last 100 periods of a price as columns of crosses (rising) and rings
// (falling), without a time axis.
//
// The scale is the chart's own: the range covers the prices only (rounded by the scale rule of the graph
// frame), never the averages and bands a share's other graphs take in. The range is cut into 40 boxes,
// 4 plot units each; the box of a price v is INT((v - low) * 40 / (high - low)).
//
// The columns: the first starts with a cross going up, or with a ring going down when the second price
// is below the first. A price in the box last reached draws nothing; a price beyond it in the column's
// direction fills every box up to it; a price on the other side turns the column (one box is enough):
// a new column 1.5 units to the right, the other glyph, the other direction, filled from the box beside
// the last one up (or down) to the price's box.
//
// A period without a price (0: not stored, or the share not quoted) is no price movement: the chart and
// its range pass over it, as if the period were not there.
//
// Columns past the frame: 66 columns fit between x = 1 and the right side of the frame. A chart with more
// columns leaves out its oldest ones and moves the rest left, so that the latest column stands at the
// right of the frame and no glyph is drawn beyond it; every column drawn keeps its full width.
#pragma once

#include <span>
#include <vector>

#include "graphs/graph_frame.h"

namespace tlx::graphs {

inline constexpr int kGlyphCross = 11;
inline constexpr int kGlyphRing = 12;
inline constexpr int kPointFigureBoxes = 40;
inline constexpr float kPointFigureBoxHeight = kPlotHeight / kPointFigureBoxes;
inline constexpr float kPointFigureFirstX = 1.0f;
inline constexpr float kPointFigureColumnStep = 1.5f;
// The columns whose glyphs fit inside the frame: the last at x = 98.5 ends before x = 100.
inline constexpr int kPointFigureColumnsShown = 66;

// The box of price v on the scale low..high, 0..40 (a price outside the scale is kept to its ends; a
// scale whose top is not above its bottom puts every price in box 0).
int PointFigureBox(float v, float low, float high);

// The prices above 0, in order.
std::vector<float> PricesKnown(std::span<const float> prices);
// The chart's range: the scale rule applied to the lowest and highest price.
ValueRange PointFigureRange(std::span<const float> prices);

struct PointFigureMark {
  int column = 0;  // 0 for the first column
  int box = 0;     // 0..40
  int glyph = kGlyphCross;
  bool operator==(const PointFigureMark&) const = default;
};

struct PointFigureChart {
  std::vector<PointFigureMark> marks;  // in the order they are drawn
  int columns = 0;
  // The first column drawn: 0, or the oldest kept when there are more columns than fit.
  int FirstShown() const { return columns > kPointFigureColumnsShown ? columns - kPointFigureColumnsShown : 0; }
  // The x of a column's glyphs' left side (for a column that is shown).
  float ColumnX(int column) const {
    return kPointFigureFirstX + kPointFigureColumnStep * static_cast<float>(column - FirstShown());
  }
};

// The chart of the prices in order (the oldest first) on the scale low..high.
PointFigureChart BuildPointFigure(std::span<const float> prices, float low, float high);

// The frame and the chart's glyphs, each with its corner at (column x, 4 x box), in the graph window.
void DrawPointFigure(platform::GraphicsScreen& screen, const GlyphStore& store, const PointFigureChart& chart);

}  // namespace tlx::graphs
