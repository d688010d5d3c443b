// Drawing and encoding a graphics frame for the terminal, measured:
//   1. a full 640 x 350 graph screen (mode 9): frame, a 100-point price line, a second line, axis
//      figures, a date line and a readout row written over the graphics, then encoded whole in each
//      way (sixel, kitty and iTerm2 pictures of 80 x 25 cells of 8 x 16 pixels, symbols through
//      the terminal output), each repetition a graph of other prices;
//   2. a cursor step on that graph: the cursor line erased and drawn one point on, the readout row
//      rewritten, and the frame sent again as only what changed (the pictures' changed rectangles,
//      the symbols' changed cells): the time and the bytes a terminal receives a step.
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

#include "bench_support.h"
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

using tlx::bench::Screens;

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
  const CellSize cell{8, 16};
  Screens s;
  size_t bytes = 0;

  const double drawMs = MedianMs(repetitions, [&] {
    ++gShift;
    DrawGraph(s);
  });
  std::printf("graphics frame, 640 x 350 (mode 9), 80 x 25 cells of 8 x 16 pixels, median of %d runs:\n",
              repetitions);
  std::printf("  drawing the graph screen                        %7.3f ms\n", drawMs);

  // Each way: the whole graph drawn and encoded, then cursor steps back and forth over the graph, each
  // sent as what changed (the bytes a terminal would receive after the key).
  const struct {
    GraphicsProtocol way;
    const char* name;
  } ways[] = {{GraphicsProtocol::kSixel, "sixel"},
              {GraphicsProtocol::kKitty, "kitty"},
              {GraphicsProtocol::kIterm2, "iterm2"},
              {GraphicsProtocol::kSymbols, "symbols"}};
  for (const auto& w : ways) {
    PictureEncoder encoder(w.way);
    tlx::frontend::TerminalOutput output;
    auto send = [&](bool whole) {
      if (w.way == GraphicsProtocol::kSymbols) {
        if (whole) output.Invalidate();
        return output.Frame(encoder.Symbols(s.Frame())).size();
      }
      return (whole ? encoder.Picture(s.Frame(), cell) : encoder.Update(s.Frame(), cell)).size();
    };
    const double wholeMs = MedianMs(repetitions, [&] {
      ++gShift;
      DrawGraph(s);
      bytes = send(true);
    });
    const size_t wholeBytes = bytes;
    int point = 100;
    std::vector<size_t> stepBytes;
    const double stepMs = MedianMs(repetitions, [&] {
      const int to = point > 1 ? point - 1 : 100;
      CursorStep(s, point, to);
      point = to;
      stepBytes.push_back(send(false));
    });
    std::sort(stepBytes.begin(), stepBytes.end());
    std::printf("  %-8s whole graph drawn and encoded        %7.3f ms  %8zu bytes\n", w.name, wholeMs, wholeBytes);
    std::printf("  %-8s cursor step, what changed            %7.3f ms  %8zu bytes a step (median; most %zu)\n",
                w.name, stepMs, stepBytes[stepBytes.size() / 2], stepBytes.back());
  }
  return 0;
}
