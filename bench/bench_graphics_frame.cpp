// Drawing and encoding a graphics frame for the terminal, measured:
//   1. a full 640 x 350 graph screen (mode 9): frame, a 100-point price line, a second line, axis
//      figures, a date line and a readout row written over the graphics, then encoded whole as a
//      sixel picture (80 x 25 cells of 8 x 16 pixels) and as libchafa symbols (each repetition a
//      graph of other prices, so that the symbols of unchanged cells cannot be reused);
//   2. a cursor step on that graph: the cursor line erased and drawn one point on, the readout row
//      rewritten, and the frame sent again as only the changed sixel rows, or as symbols through the
//      terminal output's cell diff (the bytes a terminal would receive).
// It measures and prints (the median of the repetitions); it does not pass or fail.
//
//   bench_graphics_frame [repetitions]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frontend/terminal_output.h"
#include "frontend/terminal_pictures.h"
#include "platform/console.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using tlx::frontend::CellSize;
using tlx::frontend::GraphicsProtocol;
using tlx::frontend::PictureEncoder;

struct Screens {
  tlx::platform::TextScreen text;
  tlx::platform::GraphicsScreen graphics{[](int) { return true; }};
  tlx::platform::ScreenConsole out{text, &graphics};
  Screens() { graphics.AttachText(&text); }
  tlx::platform::Frame Frame() const { return tlx::platform::Frame(text, graphics); }
};

// The price at point i of graph number `shift` (each repetition draws another graph, so that nothing
// is kept from the frame before).
int gShift = 0;
float Price(int i) {
  return 200.0f + 40.0f * std::sin(static_cast<float>(i + gShift) / 9.0f) + static_cast<float>(i) * 0.6f;
}
float Height(float v) { return (v - 150.0f) * 160.0f / 150.0f; }

void DrawGraph(Screens& s) {
  auto& g = s.graphics;
  g.SetMode(9, 0);
  s.out.Color(14, 1);
  s.out.Cls();
  g.SetWindow(-12, -24, 120, 172);
  g.Line(0, 160, 0, 0, 14);
  g.LineTo(100, 0, 14);
  g.LineTo(100, 160, 14);
  g.MoveTo(1, Height(Price(1)));
  for (int i = 2; i <= 100; ++i) g.LineTo(static_cast<float>(i), Height(Price(i)), 15);
  g.MoveTo(1, Height(Price(1) - 20));
  for (int i = 2; i <= 100; ++i) g.LineTo(static_cast<float>(i), Height(Price(i) - 20), 12);
  for (int k = 0; k <= 4; ++k) {
    s.out.Locate(5 * k + 2, 2);
    s.out.Num(300.0f - 37.5f * static_cast<float>(k));
  }
  s.out.Locate(23, 2);
  s.out.Text("Date 01-02-26");
  for (int k = 1; k <= 4; ++k) {
    s.out.Locate(23, 15 * k + 6);
    s.out.Text("15-03-26");
  }
  s.out.Locate(12, 70);
  s.out.Text("Price");
}

void CursorStep(Screens& s, int from, int to) {
  auto& g = s.graphics;
  g.Line(static_cast<float>(from), Height(Price(from)) + 1, static_cast<float>(from), 160, 0);
  g.Line(static_cast<float>(to), Height(Price(to)) + 1, static_cast<float>(to), 160, 11);
  s.out.Locate(24, 1);
  s.out.Text("15-03-26    Price ").Using("#####.#", Price(to)).Text("   Buy ");
}

double MedianMs(int repetitions, const std::function<void()>& body) {
  std::vector<double> ms;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = Clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const tlx::frontend::Environment env{{"TERM", "xterm-256color"}};
  const CellSize cell{8, 16};
  PictureEncoder sixel(GraphicsProtocol::kSixel, env);
  PictureEncoder symbols(GraphicsProtocol::kSymbols, env);
  Screens s;
  size_t bytes = 0;

  const double drawMs = MedianMs(repetitions, [&] {
    ++gShift;
    DrawGraph(s);
  });
  const double sixelMs = MedianMs(repetitions, [&] {
    ++gShift;
    DrawGraph(s);
    bytes = sixel.Picture(s.Frame(), cell).size();
  });
  const size_t sixelBytes = bytes;
  tlx::frontend::TerminalOutput output;
  const double symbolsMs = MedianMs(repetitions, [&] {
    ++gShift;
    DrawGraph(s);
    output.Invalidate();
    bytes = output.Frame(symbols.Symbols(s.Frame())).size();
  });
  const size_t symbolsBytes = bytes;

  // Cursor steps back and forth over the graph, each sent as its changed rows.
  DrawGraph(s);
  int point = 100;
  auto stamp = s.Frame().Now();
  const double stepSixelMs = MedianMs(repetitions, [&] {
    const int to = point > 1 ? point - 1 : 100;
    CursorStep(s, point, to);
    point = to;
    const auto frame = s.Frame();
    int first = -1, last = -1;
    for (int y = 0; y < frame.Height(); ++y) {
      if (frame.PixelRowChangedSince(y, stamp)) {
        if (first < 0) first = y / frame.CellHeight();
        last = y / frame.CellHeight();
      }
    }
    bytes = first < 0 ? 0 : sixel.Picture(frame, cell, first, last).size();
    stamp = frame.Now();
  });
  const size_t stepSixelBytes = bytes;
  output.Invalidate();
  output.Frame(symbols.Symbols(s.Frame()));
  const double stepSymbolsMs = MedianMs(repetitions, [&] {
    const int to = point > 1 ? point - 1 : 100;
    CursorStep(s, point, to);
    point = to;
    bytes = output.Frame(symbols.Symbols(s.Frame())).size();
  });
  const size_t stepSymbolsBytes = bytes;

  std::printf("graphics frame, 640 x 350 (mode 9), median of %d runs:\n", repetitions);
  std::printf("  drawing the graph screen                 %7.3f ms\n", drawMs);
  std::printf("  drawing + sixel picture (640 x 400)      %7.3f ms  %7zu bytes\n", sixelMs, sixelBytes);
  std::printf("  drawing + symbols (80 x 25 cells)        %7.3f ms  %7zu bytes\n", symbolsMs, symbolsBytes);
  std::printf("  cursor step, changed sixel rows          %7.3f ms  %7zu bytes\n", stepSixelMs, stepSixelBytes);
  std::printf("  cursor step, symbols and cell diff       %7.3f ms  %7zu bytes\n", stepSymbolsMs, stepSymbolsBytes);
  return 0;
}
