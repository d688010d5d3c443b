#include "graphs/point_figure.h"

#include <algorithm>
#include <cmath>

namespace tlx::graphs {

int PointFigureBox(float v, float low, float high) {
  if (!(high > low)) return 0;
  const float box = std::floor((v - low) * static_cast<float>(kPointFigureBoxes) / (high - low));
  if (!(box >= 0.0f)) return 0;  // below the scale, or not a number
  return box >= static_cast<float>(kPointFigureBoxes) ? kPointFigureBoxes : static_cast<int>(box);
}

std::vector<float> PricesKnown(std::span<const float> prices) {
  std::vector<float> known;
  for (const float v : prices) {
    if (v > 0.0f) known.push_back(v);
  }
  return known;
}

ValueRange PointFigureRange(std::span<const float> prices) {
  const std::vector<float> known = PricesKnown(prices);
  if (known.empty()) return RoundRange(0.0f, 0.0f);
  const auto [lo, hi] = std::minmax_element(known.begin(), known.end());
  return RoundRange(*lo, *hi);
}

PointFigureChart BuildPointFigure(std::span<const float> allPrices, float low, float high) {
  PointFigureChart chart;
  const std::vector<float> prices = PricesKnown(allPrices);
  if (prices.empty()) return chart;
  const auto box = [&](float v) { return PointFigureBox(v, low, high); };

  int glyph = kGlyphCross;
  int direction = 1;
  int column = 0;
  int last = box(prices[0]) - 1;
  if (prices.size() > 1 && prices[0] > prices[1]) {
    last = box(prices[0]) + 1;
    direction = -1;
    glyph = kGlyphRing;
  }
  chart.columns = 1;

  const auto fill = [&](int from, int to) {
    for (int q = from; q <= to; ++q) chart.marks.push_back({column, q, glyph});
  };
  for (const float price : prices) {
    const int b = box(price);
    if (b == last) continue;
    const bool onward = direction > 0 ? b > last : b < last;
    if (!onward) {
      glyph = glyph == kGlyphCross ? kGlyphRing : kGlyphCross;
      direction = -direction;
      ++column;
      chart.columns = column + 1;
    }
    if (direction > 0) {
      fill(last + 1, b);
    } else {
      fill(b, last - 1);
    }
    last = b;
  }
  return chart;
}

void DrawPointFigure(platform::GraphicsScreen& screen, const GlyphStore& store, const PointFigureChart& chart) {
  SetGraphWindow(screen);
  DrawFrame(screen);
  const int first = chart.FirstShown();
  for (const PointFigureMark& mark : chart.marks) {
    if (mark.column < first) continue;
    PutGlyph(screen, store, mark.glyph, chart.ColumnX(mark.column),
             kPointFigureBoxHeight * static_cast<float>(mark.box));
  }
}

}  // namespace tlx::graphs
