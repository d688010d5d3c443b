#include "graphs/single_graph.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "database/price_db.h"
#include "graphs/beta.h"
#include "graphs/graph_rows.h"
#include "graphs/point_figure.h"
#include "platform/keyboard.h"
#include "platform/number_format.h"
#include "core/tlx.h"
#include "signals/signal_levels.h"

namespace tlx::graphs {

namespace {

using platform::FormatUsing;
using platform::GraphicsScreen;
namespace Field = signals::Field;

constexpr const char* kValuePattern = "#####.#";

size_t At(int i) { return static_cast<size_t>(i); }

bool ColourMode(const GraphicsScreen& screen) { return screen.Mode() > 3; }
int Colour(const GraphicsScreen& screen, int colour) { return ColourMode(screen) ? colour : screen.Foreground(); }

float Price(const shell::Tlx& t, int i) { return t.PriceSeries[At(i)]; }
float Sig(const shell::Tlx& t, int row, int i) { return t.GraphSignals[At(row)][At(i)]; }

std::string Whole(float v) { return platform::NumberText(v); }

bool SemiLogType(GraphType type) { return type != GraphType::kStrengthIndex && type != GraphType::kTrendMovement; }

// A line through (i, y(i)) for i = first..100; a point without a value breaks the line.
void PlotSeries(GraphicsScreen& screen, int first, int colour, const std::function<std::optional<float>(int)>& y) {
  bool pen = false;
  for (int i = std::max(first, 1); i <= kPoints; ++i) {
    const std::optional<float> v = y(i);
    if (!v || !std::isfinite(*v)) {
      pen = false;
      continue;
    }
    const float x = static_cast<float>(i);
    if (pen) {
      screen.LineTo(x, *v, colour);
    } else {
      screen.Point(x, *v, colour);
      pen = true;
    }
  }
}

GraphScale ScaleFor(const shell::Tlx& t, const GraphInput& in, GraphType type) {
  GraphScale s;
  s.low = in.low;
  s.high = in.high;
  s.lowAboveZero = in.lowAboveZero;
  s.height = type == GraphType::kCombinedSignals ? kSignalGraphHeight : kPlotHeight;
  s.semiLog = t.SemiLogAxis() && SemiLogType(type);
  return s;
}

// The FTSE 100 and sector lines rebased to the first price.
std::optional<float> FtseRebased(const shell::Tlx& t, const GraphInput& in, int i) {
  const float base = Sig(t, GraphRow::kFtse, in.firstPoint);
  if (base == 0.0f) return std::nullopt;
  return Sig(t, GraphRow::kFtse, i) * Price(t, in.firstPoint) / base;
}
std::optional<float> SectorRebased(const shell::Tlx& t, const GraphInput& in, int i) {
  if (in.sectorBase == 0.0f) return std::nullopt;
  return Sig(t, GraphRow::kSector, i) * Price(t, in.firstPoint) / in.sectorBase;
}

// A graph's own lines: the value of each line at point i on its axis.
struct GraphLine {
  int colour;
  std::function<std::optional<float>(int)> height;
  std::function<std::optional<float>(int)> value;  // on the price axis, for the legend
};

std::vector<GraphLine> LinesOf(const shell::Tlx& t, const GraphInput& in, GraphType type, const GraphScale& scale) {
  auto row = [&t, scale](int r) {
    return GraphLine{0, [&t, scale, r](int i) -> std::optional<float> { return ScaleY(scale, Sig(t, r, i)); },
                     [&t, r](int i) -> std::optional<float> { return Sig(t, r, i); }};
  };
  auto fixed = [&t](int r, float a, float b) {
    return GraphLine{0, [&t, r, a, b](int i) -> std::optional<float> { return a * Sig(t, r, i) + b; }, {}};
  };
  std::vector<GraphLine> lines;
  auto add = [&lines](GraphLine l, int colour) {
    l.colour = colour;
    lines.push_back(std::move(l));
  };
  switch (type) {
    case GraphType::kMovingAverages: add(row(Field::kShortMav), 12); add(row(Field::kLongMav), 11); break;
    case GraphType::kRelativeStrength: {
      auto ftse = [&t, &in](int i) { return FtseRebased(t, in, i); };
      add(GraphLine{0, [scale, ftse](int i) -> std::optional<float> {
                      auto v = ftse(i);
                      if (!v) return std::nullopt;
                      return ScaleY(scale, *v);
                    }, ftse}, 11);
      if (!in.index) {
        auto sector = [&t, &in](int i) { return SectorRebased(t, in, i); };
        add(GraphLine{0, [scale, sector](int i) -> std::optional<float> {
                        auto v = sector(i);
                        if (!v) return std::nullopt;
                        return ScaleY(scale, *v);
                      }, sector}, 12);
      }
      break;
    }
    case GraphType::kChannel:
      add(row(Field::kChannelCentre), 12);
      add(row(GraphRow::kUpperBand), 11);
      add(row(GraphRow::kLowerBand), 11);
      break;
    case GraphType::kWeightedAverages: add(row(Field::kWeightedShort), 12); add(row(Field::kWeightedLong), 11); break;
    case GraphType::kStrengthIndex: add(fixed(Field::kRsi, 0.08f, 80.0f), 12); break;
    case GraphType::kTrendMovement: add(fixed(Field::kTrendIndex, 0.08f, 80.0f), 12); break;
    case GraphType::kCombinedSignals: add(fixed(Field::kCombined, 4.0f, 72.0f), 12); break;
    default: break;
  }
  return lines;
}

// Frame, price line, bars and the graph's own lines (no text), in the window already set.
void DrawPlot(shell::Tlx& t, const GraphInput& in, GraphType type, const GraphScale& scale) {
  GraphicsScreen& screen = t.m.graphics;
  DrawFrame(screen, scale.height);
  if (type == GraphType::kCombinedSignals) screen.Line(0.0f, 144.0f, 108.0f, 144.0f);
  PlotSeries(screen, in.firstPoint, screen.Foreground(),
             [&](int i) -> std::optional<float> { return ScaleY(scale, Price(t, i)); });
  const int bar = Colour(screen, 2);
  for (int x = 2; x <= kPoints; x += 2) {
    if (x < in.firstPoint) continue;
    screen.Line(static_cast<float>(x), 0.0f, static_cast<float>(x), ScaleY(scale, Price(t, x)), bar);
  }
  for (const GraphLine& line : LinesOf(t, in, type, scale)) {
    PlotSeries(screen, in.firstPoint, Colour(screen, line.colour), line.height);
  }
  screen.SetForeground(ColourMode(screen) ? 14 : screen.Foreground());
}

void DrawTitle(shell::Tlx& t, const GraphInput& in, GraphType type, bool scaleWord) {
  GraphInput titled = in;
  titled.type = type;
  GraphText(t, 1, 2, GraphTitle(t, titled));
  if (scaleWord) GraphText(t, 1, 75, t.SemiLogAxis() && SemiLogType(type) ? "Log" : "Nat");
  if (type == GraphType::kTrendMovement) GraphText(t, 2, 75, "T.M.I");
}

// The common layout of types 1..7; with `linesToo` false only its texts (types 13, 14 and 17: the
// title, date line, axis figures and the price legend, no frame and no line).
void DrawCommon(shell::Tlx& t, const GraphInput& in, GraphType type, bool linesToo) {
  GraphicsScreen& screen = t.m.graphics;
  const TextGeometry geometry = GraphTextGeometry(screen.Mode());
  const GraphScale scale = ScaleFor(t, in, type);
  ClearGraphScreen(t);
  SetGraphWindow(screen);
  DrawTitle(t, in, type, OfFirstMenu(type));
  DrawDateLine(t, geometry.dateRow, t.Period(), in.extraPeriods);
  DrawAxisFigures(t, scale, geometry, type == GraphType::kCombinedSignals && linesToo ? 5 : 4);
  if (!linesToo) {
    DrawLegend(t, scale, geometry, Price(t, kPoints), in.index ? "Sector  " : "Price   ");
    return;
  }
  DrawPlot(t, in, type, scale);
  const float shortMav = t.ShortAverage(), longMav = t.LongAverage();
  auto legend = [&](std::optional<float> v, const std::string& name) {
    if (v) DrawLegend(t, scale, geometry, *v, name);
  };
  switch (type) {
    case GraphType::kMovingAverages:
      legend(Sig(t, Field::kLongMav, kPoints), "MAV" + Whole(longMav));
      legend(Sig(t, Field::kShortMav, kPoints), "MAV" + Whole(shortMav));
      break;
    case GraphType::kRelativeStrength:
      legend(FtseRebased(t, in, kPoints), "v FTSE  ");
      if (!in.index) legend(SectorRebased(t, in, kPoints), "v Sector");
      break;
    case GraphType::kChannel: legend(Sig(t, Field::kChannelCentre, kPoints), "Channel"); break;
    case GraphType::kWeightedAverages:
      legend(Sig(t, Field::kWeightedShort, kPoints), "WMAV" + Whole(shortMav));
      legend(Sig(t, Field::kWeightedLong, kPoints), "WMAV" + Whole(longMav));
      break;
    case GraphType::kCombinedSignals:
      GraphText(t, 3, 70, "Buy");
      GraphText(t, geometry.rows == 30 ? 7 : 6, 70, "Sell");
      break;
    default: break;
  }
  DrawLegend(t, scale, geometry, Price(t, kPoints), in.index ? "Sector  " : "Price   ");
}

int CursorStep(const GraphInput& in) { return in.extraPeriods == 50 ? 1 : 2; }

CursorPlug BasePlug(const shell::Tlx& t, const GraphInput& in) {
  CursorPlug plug;
  plug.current = t.Period();
  plug.extraPeriods = in.extraPeriods;
  plug.first = std::clamp(in.firstPoint, 1, kPoints);
  plug.step = CursorStep(in);
  plug.price = [&t](int i) { return Price(t, i); };
  return plug;
}

// The single graphs of types 1..7 with their cursor.
void RunCommon(shell::Tlx& t, const GraphInput& in) {
  const GraphType type = in.type;
  t.GraphAxis() = 1.0f;
  const TextGeometry geometry = GraphTextGeometry(t.m.graphics.Mode());
  DrawCommon(t, in, type, true);
  CursorPlug plug = BasePlug(t, in);
  plug.row = geometry.dateRow + 1;
  plug.top = type == GraphType::kCombinedSignals ? kSignalGraphHeight : kPlotHeight;
  plug.priceHeight = [&t, &in, type](int i) { return ScaleY(ScaleFor(t, in, type), Price(t, i)); };
  plug.values = [&t, type](int i) { return ReadoutValues(t, type, i); };
  const int step = plug.step;
  plug.verdict = [&t, type, step, &in](int i) { return ReadoutVerdict(t, type, i, step, in.firstPoint); };
  plug.redraw = [&t, &in, type] { DrawCommon(t, in, type, true); };
  RunCursorLoop(t, plug);
}

// The split screen: four panels, the cursor on the prices-and-combined-signals panel.
struct Panel {
  GraphType type;
  float x1, y1, x2, y2;
  int a, b;  // column and row of the panel's figures
};
constexpr Panel kPanels[] = {
    {GraphType::kMovingAverages, -22.0f, -240.0f, 238.0f, 180.0f, 0, 1},
    {GraphType::kChannel, -22.0f, -50.0f, 238.0f, 370.0f, 0, 0},
    {GraphType::kRelativeStrength, -140.0f, -50.0f, 120.0f, 370.0f, 1, 0},
    {GraphType::kCombinedSignals, -140.0f, -240.0f, 120.0f, 180.0f, 1, 1},
};

void DrawSplit(shell::Tlx& t, const GraphInput& in) {
  GraphicsScreen& screen = t.m.graphics;
  const TextGeometry geometry = GraphTextGeometry(screen.Mode());
  ClearGraphScreen(t);
  DrawTitle(t, in, GraphType::kSplitScreen, true);
  for (const Panel& p : kPanels) {
    screen.SetWindow(p.x1, p.y1, p.x2, p.y2);
    DrawPlot(t, in, p.type, ScaleFor(t, in, p.type));
  }
  SetGraphWindow(screen);
  for (const Panel& p : kPanels) DrawSplitFigures(screen, t.GraphBuffer, ScaleFor(t, in, p.type), p.a, p.b, false);
  GraphText(t, geometry.legendRow, 15, "Moving Averages");
  GraphText(t, geometry.legendRow, 50, "Composite Signal");
  GraphText(t, geometry.dateRow, 15, "Channel Analysis");
  GraphText(t, geometry.dateRow, 50, "FTSE & Sector");
  const Panel& cursor = kPanels[3];
  screen.SetWindow(cursor.x1, cursor.y1, cursor.x2, cursor.y2);
}

void RunSplit(shell::Tlx& t, const GraphInput& in) {
  t.GraphAxis() = 1.0f;
  const TextGeometry geometry = GraphTextGeometry(t.m.graphics.Mode());
  DrawSplit(t, in);
  CursorPlug plug = BasePlug(t, in);
  plug.row = geometry.dateRow + 1;
  plug.top = kSignalGraphHeight;
  plug.priceHeight = [&t, &in](int i) { return ScaleY(ScaleFor(t, in, GraphType::kCombinedSignals), Price(t, i)); };
  plug.values = [&t](int i) { return ReadoutValues(t, GraphType::kCombinedSignals, i); };
  plug.verdict = [&t, &in](int i) { return ReadoutVerdict(t, GraphType::kCombinedSignals, i, CursorStep(in), in.firstPoint); };
  plug.redraw = [&t, &in] { DrawSplit(t, in); };
  RunCursorLoop(t, plug);
}

// The second-menu graphs' common top: the title, and the date line at `dateRow` (0: none).
void SecondMenuTop(shell::Tlx& t, const GraphInput& in, int dateRow) {
  ClearGraphScreen(t);
  SetGraphWindow(t.m.graphics);
  DrawTitle(t, in, in.type, false);
  if (dateRow > 0) DrawDateLine(t, dateRow, t.Period(), in.extraPeriods);
}

// Type 11: three relative series, each scaled by its largest absolute value to +-100 in its band.
void RunRelative(shell::Tlx& t, const GraphInput& in) {
  GraphicsScreen& screen = t.m.graphics;
  SecondMenuTop(t, in, 25);
  // The bases: the first point where both values of a pair are above 0.
  struct Pair {
    std::function<float(int)> y, x;
    float bottom, top;
    int upperRow, zeroRow, lowerRow;
  };
  auto price = [&t](int i) { return Price(t, i); };
  auto sector = [&t](int i) { return Sig(t, GraphRow::kSector, i); };
  auto ftse = [&t](int i) { return Sig(t, GraphRow::kFtse, i); };
  const Pair pairs[] = {
      {price, sector, -650.0f, 150.0f, 2, 5, 8},
      {price, ftse, -400.0f, 400.0f, 10, 13, 16},
      {sector, ftse, -150.0f, 650.0f, 18, 21, 24},
  };
  for (const Pair& pair : pairs) {
    std::array<float, 101> r{};
    std::array<bool, 101> ok{};
    float k = 0.0f;
    for (int i = in.firstPoint; i <= kPoints && k == 0.0f; ++i) {
      if (pair.y(i) > 0.0f && pair.x(i) > 0.0f) k = pair.y(i) / pair.x(i);
    }
    float m = 0.0f;
    for (int i = in.firstPoint; i <= kPoints && k != 0.0f; ++i) {
      // A point without a price or index value has no relative value.
      if (!(pair.x(i) > 0.0f) || !(pair.y(i) > 0.0f)) continue;
      r[At(i)] = pair.y(i) / (pair.x(i) * k) - 1.0f;
      ok[At(i)] = std::isfinite(r[At(i)]);
      if (ok[At(i)]) m = std::max(m, std::fabs(r[At(i)]));
    }
    screen.SetWindow(kWindowLeft, pair.bottom, kWindowRight, pair.top);
    screen.Line(0.0f, 0.0f, 100.0f, 0.0f);
    screen.Line(0.0f, -100.0f, 0.0f, 100.0f);
    PlotSeries(screen, in.firstPoint, Colour(screen, 11), [&](int i) -> std::optional<float> {
      if (!ok[At(i)]) return std::nullopt;
      return m > 0.0f ? r[At(i)] / m * 100.0f : 0.0f;
    });
    GraphText(t, pair.upperRow, 1, FormatUsing("####.#_%", 100.0f * m));
    GraphText(t, pair.zeroRow, 5, "0");
    GraphText(t, pair.lowerRow, 1, FormatUsing("####.#_%", -100.0f * m));
  }
  GraphText(t, 9, 9, t.ShareName.substr(0, 15) + "Relative to " + in.sectorName + "Sector");
  GraphText(t, 17, 9, t.ShareName.substr(0, 15) + "Relative to FTSE 100");
  GraphText(t, 24, 9, in.sectorName + "Sector Relative to FTSE 100");
  SetGraphWindow(screen);
  t.BetaForm() = 1.0f;
  BetaAnalysis(t);
  t.Keys().WaitAny();
}

// Type 12: the price between the lowest and highest of the last ShortMav periods.
void DrawBarrier(shell::Tlx& t, const GraphInput& in, const Barriers& b, int n) {
  GraphicsScreen& screen = t.m.graphics;
  const TextGeometry geometry = GraphTextGeometry(screen.Mode());
  SecondMenuTop(t, in, geometry.dateRow);
  GraphScale linear{in.low, in.high, kPlotHeight, false};
  DrawAxisFigures(t, linear, geometry);
  DrawFrame(screen);
  PlotSeries(screen, in.firstPoint, screen.Foreground(),
             [&](int i) -> std::optional<float> { return ScaleY(linear, Price(t, i)); });
  PlotSeries(screen, n + 1, Colour(screen, 11), [&](int i) -> std::optional<float> {
    if (!b.defined[At(i)]) return std::nullopt;
    return ScaleY(linear, b.low[At(i)]);
  });
  PlotSeries(screen, n + 1, Colour(screen, 12), [&](int i) -> std::optional<float> {
    if (!b.defined[At(i)]) return std::nullopt;
    return ScaleY(linear, b.high[At(i)]);
  });
  screen.SetForeground(ColourMode(screen) ? 14 : screen.Foreground());
}

void RunBarrier(shell::Tlx& t, const GraphInput& in) {
  // The barrier's length in points, from the short average's length as typed: a length beyond the
  // graph (or not a number) leaves no barrier to draw, as one of kPoints + 1 points does.
  const float length = t.ShortAverage() * (2.0f - static_cast<float>(in.extraPeriods) / 50.0f);
  const int n = std::isnan(length) ? kPoints + 1 : static_cast<int>(std::clamp(length, 0.0f, float{kPoints + 1}));
  const Barriers b = HighLowBarriers(t, n, in.firstPoint);
  DrawBarrier(t, in, b, n);
  CursorPlug plug = BasePlug(t, in);
  plug.first = std::clamp(std::max(n + 1, in.firstPoint + n), 1, kPoints);
  plug.wholeSteps = true;
  plug.toggles = false;
  plug.row = 24;
  plug.priceLabel = "Price";
  plug.verdictColumn = 50;
  const GraphScale linear{in.low, in.high, kPlotHeight, false};
  plug.priceHeight = [&t, linear](int i) { return ScaleY(linear, Price(t, i)); };
  const int step = plug.step;
  plug.verdict = [&t, &b, step](int i) { return BarrierVerdict(t, b, i, step); };
  RunCursorLoop(t, plug);
}

// Type 15: the last twelve values of Coppock's index, scaled by the largest to +-100.
void RunCoppock(shell::Tlx& t, const GraphInput& in) {
  GraphicsScreen& screen = t.m.graphics;
  const TextGeometry geometry = GraphTextGeometry(screen.Mode());
  SecondMenuTop(t, in, geometry.dateRow);
  DrawAxisFigures(t, ScaleFor(t, in, GraphType::kCoppock), geometry);
  const int n = t.ShareNo;
  database::PriceFile prices(t.Dir());
  const Coppock c = CoppockIndex(t.Period(), [&](int period) {
    return prices.ReadPrice(n, period);
  });
  screen.SetWindow(kWindowLeft, -140.0f, kWindowRight, 140.0f);
  screen.Line(0.0f, 0.0f, 100.0f, 0.0f);
  bool pen = false;
  for (int j = 1; j <= 12; ++j) {
    const auto k = At(28 + j);
    if (!c.kOk[k]) {
      pen = false;
      continue;
    }
    const float x = static_cast<float>(j) * 100.0f / 12.0f;
    const float y = c.scale > 0.0f ? c.k[k] / c.scale * 100.0f : 0.0f;
    if (pen) {
      screen.LineTo(x, y, Colour(screen, 11));
    } else {
      screen.Point(x, y, Colour(screen, 11));
      pen = true;
    }
  }
  SetGraphWindow(screen);
  GraphText(t, 3, 1, FormatUsing("####_%", c.scale));
  // The lower scale value stands above the date line, where "Date" would otherwise overwrite it, and
  // clear of the bottom axis figure: as the upper one stands a row below the top figure, it stands a
  // row above the bottom one where the two would share a row.
  int lowerRow = geometry.dateRow - 1;
  if (lowerRow == AxisFigureRow(geometry, 4)) --lowerRow;
  GraphText(t, lowerRow, 1, FormatUsing("####_%", -c.scale));
  t.Keys().WaitAny();
}

// Type 16: the point-and-figure chart of the points on file, on the range of its prices alone.
void RunPointFigure(shell::Tlx& t, const GraphInput& in) {
  GraphicsScreen& screen = t.m.graphics;
  const int first = std::clamp(in.firstPoint, 1, kPoints + 1);
  const std::span<const float> prices(t.PriceSeries.data() + first, static_cast<size_t>(kPoints + 1 - first));
  const ValueRange range = PointFigureRange(prices);
  SecondMenuTop(t, in, 0);
  DrawAxisFigures(t, GraphScale{range.low, range.high, kPlotHeight, false}, GraphTextGeometry(screen.Mode()));
  DrawPointFigure(screen, t.GraphBuffer, BuildPointFigure(prices, range.low, range.high));
  t.Keys().WaitAny();
}

// Types 13, 14 and 17: the common title, date line, figures and the price legend.
void RunTitleOnly(shell::Tlx& t, const GraphInput& in) {
  DrawCommon(t, in, in.type, false);
  t.Keys().WaitAny();
}

}  // namespace

std::string TypeTitle(GraphType type) {
  switch (type) {
    case GraphType::kMovingAverages: return " Moving Averages";
    case GraphType::kRelativeStrength: return " FTSE & Sector";
    case GraphType::kChannel: return " Channel Analysis";
    case GraphType::kWeightedAverages: return "Weighted Moving Averages";
    case GraphType::kStrengthIndex: return " Relative Strength Index";
    case GraphType::kTrendMovement: return " Trend Movement Index";
    case GraphType::kCombinedSignals: return " Combined Signal";
    case GraphType::kSplitScreen: return " Split Screen";
    case GraphType::kRelativeWithBeta: return " Relative Price";
    case GraphType::kHighLowBarrier: return " High / Low Barrier";
    case GraphType::kNotReady13:
    case GraphType::kNotReady14:
    case GraphType::kNotReady17: return " Combined Signal";
    case GraphType::kCoppock: return " Coppock Index";
    case GraphType::kPointFigure: return " Point & Figure Chart";
    default: return "";
  }
}

std::string GraphTitle(const shell::Tlx& t, const GraphInput& in) {
  const std::string periods = platform::PrintedNumber(static_cast<float>(50 + in.extraPeriods));
  const std::string number = platform::PrintedNumber(static_cast<float>(t.ShareNo));
  if (in.index) {
    return "Value." + periods + t.PeriodUnit + " Graph of FTSE & Sector Index No." + number + in.name;
  }
  return "Price.   " + periods + t.PeriodUnit + TypeTitle(in.type) + " Graph of Coy No." + number + in.name;
}

std::vector<ReadoutItem> ReadoutValues(const shell::Tlx& t, GraphType type, int i) {
  const std::string shortMav = Whole(t.ShortAverage()), longMav = Whole(t.LongAverage());
  auto value = [&](int row) { return FormatUsing(kValuePattern, Sig(t, row, i)); };
  switch (type) {
    case GraphType::kMovingAverages:
      return {{30, "MAV" + shortMav + value(Field::kShortMav)}, {52, "MAV" + longMav + value(Field::kLongMav)}};
    case GraphType::kRelativeStrength:
      return {{30, "FTSE " + value(GraphRow::kFtse)}, {54, "Sector Index " + value(GraphRow::kSector)}};
    case GraphType::kChannel: return {{30, "Channel Value " + value(Field::kChannelCentre)}};
    case GraphType::kWeightedAverages:
      return {{30, "WMAV" + shortMav + value(Field::kWeightedShort)},
              {52, " WMAV" + longMav + value(Field::kWeightedLong)}};
    case GraphType::kStrengthIndex: return {{30, "R.S.I. " + value(Field::kRsi)}};
    case GraphType::kTrendMovement: return {{30, "T.M.I " + value(Field::kTrendIndex)}};
    case GraphType::kCombinedSignals: return {{52, signals::CombinedSignalName(Sig(t, Field::kCombined, i))}};
    default: return {};
  }
}

std::string ChannelVerdict(float p, float pp, float c, float cp, float upper, float lower, float r, bool back) {
  if (lower < p && p < upper) return "Hold";
  if (!back) return "";
  std::string v = "Hold";
  if (p > pp && (p < c || (p > c && c > cp))) v = "Buy ";
  if (p < pp && (p > c || (p < c && c < cp))) v = "Sell";
  if (pp != 0.0f && cp != 0.0f) {
    const float rp = (p - pp) / pp;
    const float rc = (c - cp) / cp;
    if (p > upper * r && rp < rc) v = "Sell";
    if (p < (2.0f - r) * lower && rp > rc) v = "Buy ";
    if (p > upper * r * r * r * r) v = "SELL";
    const float d = 2.0f - r;
    if (p < lower * d * d * d * d) v = "BUY ";
  }
  return v;
}

std::string ReadoutVerdict(const shell::Tlx& t, GraphType type, int i, int s, int firstPoint) {
  const bool back = i - s >= std::max(firstPoint, 1);
  const int j = back ? i - s : i;
  const float p = Price(t, i), pp = Price(t, j);
  switch (type) {
    case GraphType::kMovingAverages: {
      if (!back) return "";
      const float sm = Sig(t, Field::kShortMav, i), lm = Sig(t, Field::kLongMav, i);
      if (p > pp && sm > lm && p > sm) return "Buy ";
      if (p < pp && sm < lm && p < sm) return "Sell";
      return "Hold";
    }
    case GraphType::kChannel:
      return ChannelVerdict(p, pp, Sig(t, Field::kChannelCentre, i), Sig(t, Field::kChannelCentre, j),
                            Sig(t, GraphRow::kUpperBand, i), Sig(t, GraphRow::kLowerBand, i),
                            1.0f + t.ChannelWidth() / 100.0f, back);
    case GraphType::kWeightedAverages: {
      if (!back) return "";
      const float ws = Sig(t, Field::kWeightedShort, i), wl = Sig(t, Field::kWeightedLong, i);
      if (ws > wl && ws > Sig(t, Field::kWeightedShort, j) && wl > Sig(t, Field::kWeightedLong, j)) return "Buy ";
      if (ws < wl && ws < Sig(t, Field::kWeightedShort, j) && wl < Sig(t, Field::kWeightedLong, j)) return "Sell";
      return "Hold";
    }
    case GraphType::kStrengthIndex:
    case GraphType::kTrendMovement: {
      const float v = Sig(t, type == GraphType::kStrengthIndex ? Field::kRsi : Field::kTrendIndex, i);
      if (v > 400.0f) return "Buy ";
      if (v < -400.0f) return "Sell";
      return "Hold";
    }
    default: return "";
  }
}

Barriers HighLowBarriers(const shell::Tlx& t, int n, int firstPoint) {
  Barriers b;
  if (n < 1) return b;
  for (int i = std::max(n + 1, firstPoint + n); i <= kPoints; ++i) {
    float low = Price(t, i - n), high = low;
    for (int j = i - n; j <= i - 1; ++j) {
      low = std::min(low, Price(t, j));
      high = std::max(high, Price(t, j));
    }
    b.low[At(i)] = low;
    b.high[At(i)] = high;
    b.defined[At(i)] = true;
  }
  return b;
}

std::string BarrierVerdict(const shell::Tlx& t, const Barriers& b, int i, int step) {
  const int j = i + 1 - step;
  if (j < 1 || j > kPoints || !b.defined[At(j)]) return "     ";
  if (Price(t, i) < b.low[At(j)]) return "Sell";
  if (Price(t, i) > b.high[At(j)]) return "Buy ";
  return "     ";
}

Coppock CoppockIndex(int current, const std::function<float(int)>& price) {
  Coppock c;
  for (int k = 1; k <= 40; ++k) {
    const int from = current - 160 + 4 * (k - 1) + 1;
    if (from < 1) continue;
    float sum = 0.0f;
    for (int p = from; p < from + 4; ++p) sum += price(p);
    c.m[At(k)] = sum;
    c.mOk[At(k)] = true;
  }
  for (int k = 14; k <= 40; ++k) {
    if (!c.mOk[At(k)] || !c.mOk[At(k - 13)] || c.m[At(k - 13)] == 0.0f) continue;
    c.roc[At(k)] = c.m[At(k)] / c.m[At(k - 13)] * 100.0f - 100.0f;
    c.rocOk[At(k)] = std::isfinite(c.roc[At(k)]);
  }
  for (int k = 23; k <= 40; ++k) {
    float sum = 0.0f;
    bool ok = true;
    for (int j = 1; j <= 10; ++j) {
      const auto r = At(k - 10 + j);
      ok = ok && c.rocOk[r];
      sum += c.roc[r] * static_cast<float>(j) / 55.0f;
    }
    if (!ok) continue;
    c.k[At(k)] = sum;
    c.kOk[At(k)] = true;
  }
  for (int k = 29; k <= 40; ++k) {
    if (c.kOk[At(k)]) c.scale = std::max(c.scale, std::fabs(c.k[At(k)]));
  }
  return c;
}

void ClearGraphScreen(shell::Tlx& t) {
  t.Out().Cls();
  t.m.graphics.Clear();
}

void ShowSingleGraph(shell::Tlx& t, const GraphInput& in) {
  switch (in.type) {
    case GraphType::kMovingAverages:
    case GraphType::kRelativeStrength:
    case GraphType::kChannel:
    case GraphType::kWeightedAverages:
    case GraphType::kStrengthIndex:
    case GraphType::kTrendMovement:
    case GraphType::kCombinedSignals: RunCommon(t, in); break;
    case GraphType::kSplitScreen: RunSplit(t, in); break;
    case GraphType::kRelativeWithBeta: RunRelative(t, in); break;
    case GraphType::kHighLowBarrier: RunBarrier(t, in); break;
    case GraphType::kCoppock: RunCoppock(t, in); break;
    case GraphType::kPointFigure: RunPointFigure(t, in); break;
    default: RunTitleOnly(t, in); break;
  }
}

}  // namespace tlx::graphs
