// The texts around a graph: the y-axis figures, the date line, the legends and the cursor readout row,
// all written at cursor positions over the graphics, and the one cursor loop of the graph displays.
//
// No text written here ever scrolls the screen: a text is cut at the end of its row.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graphs/graph_frame.h"

namespace tlx::shell {
struct Tlx;
}

namespace tlx::graphs {

// Writes `text` at 1-based (row, column) with the console, cut at column 80 so that it never scrolls.
void GraphText(shell::Tlx& t, int row, int column, std::string_view text);

// The y-axis figures at column 2: `intervals` + 1 integers in number style from the top of the scale
// down, at rows 5k + 2 (6k + 2 on 30-row screens), or with 5 intervals at rows 3k + 7.
void DrawAxisFigures(shell::Tlx& t, const GraphScale& scale, const TextGeometry& geometry, int intervals = 4);
// The figure texts themselves (the integer part of each figure in number style), top first.
std::vector<std::string> AxisFigureTexts(const GraphScale& scale, int intervals = 4);

// The periods the date line names: the period before point 1, then four more, the last one the
// current period.
std::array<int, 5> DateLinePeriods(int current, int extraPeriods);
// "Date" and the first 8 characters of the dates of those periods at columns 2 (after "Date"), 21,
// 36, 51 and 66 of `row` (a period before the first has a blank date).
void DrawDateLine(shell::Tlx& t, int row, int current, int extraPeriods);
// The first 8 characters of a period's date (blanks for a period before the first).
std::string ShortDate(shell::Tlx& t, int period);

// A line's name at column 70 on the row of its value v at point 100, kept within rows 2 .. date row
// - 1 so that it never lands on the title or the date line.
void DrawLegend(shell::Tlx& t, const GraphScale& scale, const TextGeometry& geometry, float v,
                std::string_view name);
int LegendRowWithin(const GraphScale& scale, const TextGeometry& geometry, float v);

// A text of the readout row.
struct ReadoutItem {
  int column = 0;
  std::string text;
};

// What a display plugs into the cursor loop. The loop draws the cursor at `start`, writes the readout
// row for it and takes keys:
//   Left / Right: the line is removed, the point moves by `step` within first..last (with
//     `wholeSteps` only when the whole step fits, else as far as the limit), the line is drawn again
//     and the readout rewritten;
//   F10 (when `toggles`): SysParam slot 21 switches between 1 (natural) and 2 (semi-log), `redraw`
//     clears the screen and draws the graph again, the cursor and readout follow;
//   P or p (when `toggles`): a form feed to the printer;
//   any other key ends the loop (Esc, as everywhere, abandons the routine).
struct CursorPlug {
  int current = 0;       // the current period (slot 2)
  int extraPeriods = 0;  // 0 or 50
  int first = 1;
  int last = kPoints;
  int start = kPoints;
  int step = 1;
  bool wholeSteps = false;
  bool toggles = true;
  float top = kPlotHeight;
  int row = 24;                      // the readout row
  std::string priceLabel = " Price ";
  int verdictColumn = 70;
  std::function<float(int point)> price;
  std::function<float(int point)> priceHeight;
  std::function<std::vector<ReadoutItem>(int point)> values;
  std::function<std::string(int point)> verdict;
  std::function<void()> redraw;
};

// The readout row's texts for a point: date at column 1, the price label and price ("#####.#") at
// column 12, the display's values, the verdict. The row is blanked first.
void WriteReadout(shell::Tlx& t, const CursorPlug& plug, int point);
// Runs the loop until a key ends it.
void RunCursorLoop(shell::Tlx& t, const CursorPlug& plug);

}  // namespace tlx::graphs
