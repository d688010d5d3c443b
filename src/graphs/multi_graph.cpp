#include "graphs/multi_graph.h"

#include <algorithm>
#include <string>

#include "graphs/graph_frame.h"
#include "platform/number_format.h"
#include "core/tlx.h"

namespace tlx::graphs {

namespace {

constexpr float kBarStep = 4.0f;
// Wide enough for a sector number and a 20-character sector name, so a label overwrites the one before
// it; no wider, so that a left quarter's label stays clear of the right quarters' figures.
constexpr size_t kLabelWidth = 24;
constexpr int kPromptRow = 24;
constexpr int kPromptCol = 20;
constexpr std::string_view kFreezePrompt = "Q to Quit.      Any Other Key To Freeze Display.";
constexpr std::string_view kContinuePrompt = "Q to Quit.      Any Other Key to Continue.      ";

bool IsQuit(const platform::KeyEvent& key) { return key.IsChar('Q') || key.IsChar('q'); }

// A line through (i, y(v(i))) for the points first..100.
void DrawSeries(platform::GraphicsScreen& screen, const GraphScale& scale, int first, int colour,
                const auto& value) {
  for (int i = first; i <= kPoints; ++i) {
    const float x = static_cast<float>(i);
    const float y = ScaleY(scale, value(i));
    if (i == first) {
      screen.Point(x, y, colour);
    } else {
      screen.LineTo(x, y, colour);
    }
  }
}

void PutAt(shell::Tlx& t, int row, int col, std::string_view text) {
  t.Out().Locate(row, col);
  t.Out().Text(text);
}

MultiGraphEnd Quit(shell::Tlx& t) {
  t.m.graphics.Clear();
  t.m.graphics.SetTextMode();
  t.Out().Cls();
  t.GraphCount() = 0.0f;
  return MultiGraphEnd::kQuit;
}

}  // namespace

MultiQuarter QuarterOf(int count) {
  MultiQuarter m;
  count = std::max(count, 0);
  m.q = count - 4 * (count / 4);
  m.a = m.q == 3 || m.q == 0 ? 1 : 0;
  m.b = m.q == 1 || m.q == 3 ? 1 : 0;
  m.x1 = m.a == 0 ? -22.0f : -140.0f;
  m.x2 = m.a == 0 ? 238.0f : 120.0f;
  m.y1 = m.b == 1 ? -240.0f : -50.0f;
  m.y2 = m.b == 1 ? 180.0f : 370.0f;
  m.labelRow = m.b == 1 ? 12 : 23;
  m.labelCol = m.a == 0 ? 15 : 52;
  return m;
}

MultiGraphEnd ShowMultiGraph(shell::Tlx& t, const MultiGraph& graph) {
  platform::GraphicsScreen& screen = t.m.graphics;
  const int count = static_cast<int>(t.GraphCount());
  const MultiQuarter quarter = QuarterOf(count);
  const int first = std::max(graph.firstPoint, 1);
  const bool colourMode = screen.Mode() > 3;
  const auto at = [](std::span<const float> s, int i) {
    return static_cast<size_t>(i) < s.size() ? s[static_cast<size_t>(i)] : 0.0f;
  };

  // The quarter's window, and the quarter cleared.
  screen.SetWindow(quarter.x1, quarter.y1, quarter.x2, quarter.y2);
  screen.FilledBox(-15.0f, -19.0f, 100.0f, 170.0f, 0);
  screen.SetForeground(14);

  std::string title = graph.sectors ? "Multi Sector" : "Multi Share";
  title += " Graph Display of Prices & Channels for ";
  title += platform::PrintedNumber(static_cast<float>(graph.periods));
  title += t.PeriodUnit;
  title += t.GraphAxis() == 2.0f ? " Log" : " Nat";
  PutAt(t, 1, 10, title);

  DrawFrame(screen);
  const GraphScale scale{graph.low, graph.high, kPlotHeight, t.GraphAxis() == 2.0f, graph.lowAboveZero};
  if (first <= kPoints) {
    DrawSeries(screen, scale, first, 14, [&](int i) { return at(graph.price, i); });
    if (!graph.sectors) {
      for (int i = 4; i <= kPoints; i += static_cast<int>(kBarStep)) {
        if (i < first) continue;
        const float x = static_cast<float>(i);
        screen.Line(x, 0.0f, x, ScaleY(scale, at(graph.price, i)), 14);
      }
      const float ftseBase = at(graph.ftse, first);
      if (!graph.ftse.empty() && ftseBase > 0.0f) {
        const float priceBase = at(graph.price, first);
        DrawSeries(screen, scale, first, colourMode ? 11 : 14,
                   [&](int i) { return at(graph.ftse, i) * priceBase / ftseBase; });
      }
    }
  }

  std::string label = platform::PrintedNumber(static_cast<float>(graph.number));
  label += graph.name;
  label.resize(std::max(label.size(), kLabelWidth), ' ');
  PutAt(t, quarter.labelRow, quarter.labelCol, label);

  SetGraphWindow(screen);
  DrawSplitFigures(screen, t.GraphBuffer, scale, quarter.a, quarter.b, true);

  // The first screen fills without a pause; from the fourth graph on a key freezes or quits.
  const bool prompt = count >= 4;
  if (prompt) PutAt(t, kPromptRow, kPromptCol, kFreezePrompt);
  t.Keys().Show(true);
  t.m.clock.Sleep(kMultiGraphSeconds);
  if (!prompt) return MultiGraphEnd::kNext;

  const auto key = t.Keys().Poll();
  if (!key) return MultiGraphEnd::kNext;
  if (IsQuit(*key)) return Quit(t);
  PutAt(t, kPromptRow, kPromptCol, kContinuePrompt);
  if (IsQuit(t.Keys().Wait())) return Quit(t);
  return MultiGraphEnd::kHeld;
}

void HoldLastMultiGraphs(shell::Tlx& t) {
  PutAt(t, kPromptRow, kPromptCol, kContinuePrompt);
  t.Keys().Wait();
}

}  // namespace tlx::graphs
