#include "graphs/graph_labels.h"

#include <algorithm>
#include <cmath>

#include "database/price_db.h"
#include "platform/keyboard.h"
#include "platform/number_format.h"
#include "core/tlx.h"

namespace tlx::graphs {

void GraphText(shell::Tlx& t, int row, int column, std::string_view text) {
  if (row < 1 || row > 30 || column < 1 || column > 80) return;
  const size_t room = static_cast<size_t>(81 - column);
  t.Out().Locate(row, column);
  t.Out().Text(text.substr(0, std::min(room, text.size())));
}

std::vector<std::string> AxisFigureTexts(const GraphScale& scale, int intervals) {
  std::vector<std::string> out;
  for (int k = 0; k <= intervals; ++k) {
    const float v = AxisFigure(scale, k, intervals);
    out.push_back(platform::NumberText(std::isfinite(v) ? std::floor(v) : 0.0f));
  }
  return out;
}

void DrawAxisFigures(shell::Tlx& t, const GraphScale& scale, const TextGeometry& geometry, int intervals) {
  const std::vector<std::string> texts = AxisFigureTexts(scale, intervals);
  for (int k = 0; k <= intervals; ++k) {
    GraphText(t, AxisFigureRow(geometry, k, intervals), 2, texts[static_cast<size_t>(k)]);
  }
}

std::array<int, 5> DateLinePeriods(int current, int extraPeriods) {
  std::array<int, 5> p{};
  p[0] = current - 50 - extraPeriods;
  for (int k = 1; k <= 4; ++k) {
    p[static_cast<size_t>(k)] = extraPeriods == 0 ? current - 50 + static_cast<int>(std::floor(12.5f * static_cast<float>(k)))
                                                   : current - 100 + 25 * k;
  }
  return p;
}

std::string ShortDate(shell::Tlx& t, int period) {
  if (period < 1 || period > shell::kMaxPeriods) return std::string(8, ' ');
  database::ReadPeriodDate(t, period);
  std::string d = t.PeriodDate.substr(0, 8);
  d.resize(8, ' ');
  return d;
}

void DrawDateLine(shell::Tlx& t, int row, int current, int extraPeriods) {
  const std::array<int, 5> periods = DateLinePeriods(current, extraPeriods);
  GraphText(t, row, 2, "Date" + ShortDate(t, periods[0]));
  for (int k = 1; k <= 4; ++k) GraphText(t, row, 15 * k + 6, ShortDate(t, periods[static_cast<size_t>(k)]));
}

int LegendRowWithin(const GraphScale& scale, const TextGeometry& geometry, float v) {
  return std::clamp(LegendRow(scale, geometry, v), 2, geometry.dateRow - 1);
}

void DrawLegend(shell::Tlx& t, const GraphScale& scale, const TextGeometry& geometry, float v,
                std::string_view name) {
  GraphText(t, LegendRowWithin(scale, geometry, v), 70, name);
}

void WriteReadout(shell::Tlx& t, const CursorPlug& plug, int point) {
  GraphText(t, plug.row, 1, std::string(79, ' '));
  GraphText(t, plug.row, 1, ShortDate(t, PointPeriod(point, plug.current, plug.extraPeriods)));
  GraphText(t, plug.row, 12, plug.priceLabel + platform::FormatUsing("#####.#", plug.price(point)));
  if (plug.values) {
    for (const ReadoutItem& item : plug.values(point)) GraphText(t, plug.row, item.column, item.text);
  }
  if (plug.verdict) GraphText(t, plug.row, plug.verdictColumn, plug.verdict(point));
}

void RunCursorLoop(shell::Tlx& t, const CursorPlug& plug) {
  auto& screen = t.m.graphics;
  const int first = std::clamp(plug.first, 1, kPoints);
  const int last = std::clamp(plug.last, first, kPoints);
  int point = std::clamp(plug.start, first, last);
  auto show = [&] {
    DrawCursorLine(screen, point, plug.priceHeight(point), plug.top, false);
    WriteReadout(t, plug, point);
  };
  show();
  for (;;) {
    const platform::KeyEvent key = t.Keys().Wait();
    if (key.kind == platform::KeyKind::kCursor &&
        (key.cursor == platform::CursorKey::kLeft || key.cursor == platform::CursorKey::kRight)) {
      const int direction = key.cursor == platform::CursorKey::kLeft ? -1 : 1;
      int to = MoveCursor(point, plug.step, direction, first, last);
      if (plug.wholeSteps && to != point + plug.step * direction) to = point;
      if (to == point) continue;
      DrawCursorLine(screen, point, plug.priceHeight(point), plug.top, true);
      point = to;
      show();
    } else if (plug.toggles && key.IsFunction(10)) {
      t.GraphAxis() = t.SemiLogAxis() ? 1.0f : 2.0f;
      if (plug.redraw) plug.redraw();
      show();
    } else if (plug.toggles && (key.IsChar('P') || key.IsChar('p'))) {
      t.Lpt().FormFeed();
    } else {
      return;
    }
  }
}

}  // namespace tlx::graphs
