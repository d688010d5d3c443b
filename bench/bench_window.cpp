// The window front end, measured on an X server of its own (Xvfb):
//   1. a cursor step on a graph (mode 9, shown at scale 2 in a 1280 x 960 window): the cursor line
//      moved one point and the readout row rewritten, then Show() draws the changed rows and sends
//      them to the X server - the time from the step's last write to the window holding it;
//   2. the start of `tlx --window` on a demo system until its window's title names the title
//      screen (the title is set once the title screen is drawn), watched with xdotool (a few
//      milliseconds of its own are in each figure).
// It measures and prints (the median of the repetitions); it does not pass or fail.
//
//   bench_window [repetitions]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../tests/support/shell_command.h"
#include "../tests/support/x_server.h"
#include "bench_support.h"
#include "frontend/window_front_end.h"
#include "platform/console.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

namespace {

using tlx::bench::Clock;
using tlx::bench::Figures;

using tlx::bench::Screens;

// The price line's height (pixel row) at point i of 100.
int LineY(int i) { return 170 - static_cast<int>(60.0 * std::sin(i / 11.0) + i * 0.5); }
int PointX(int i) { return 60 + i * 5; }

void DrawGraph(Screens& s) {
  auto& g = s.graphics;
  g.SetMode(9, 0);
  s.out.Color(14, 0);
  s.out.Cls();
  for (int x = 60; x <= 560; ++x) g.SetPixel(x, 300, 14);
  for (int y = 20; y <= 300; ++y) g.SetPixel(60, y, 14);
  for (int i = 1; i < 100; ++i) {
    for (int x = PointX(i); x <= PointX(i + 1); ++x) {
      g.SetPixel(x, LineY(i) + (LineY(i + 1) - LineY(i)) * (x - PointX(i)) / 5, 15);
    }
  }
  s.out.Locate(1, 10);
  s.out.Text("Price.    50 Week Moving Averages Graph");
  s.out.Locate(23, 2);
  s.out.Text("Date 02/01/26      27/03/26      26/06/26");
}

void CursorStep(Screens& s, int from, int to) {
  auto& g = s.graphics;
  for (int y = LineY(from) + 1; y < 300; ++y) g.SetPixel(PointX(from), y, 0);
  for (int y = LineY(to) + 1; y < 300; ++y) g.SetPixel(PointX(to), y, 11);
  s.out.Locate(24, 1);
  s.out.Text("18/12/26   Price ").Using("#####.#", static_cast<float>(300 - LineY(to))).Text("   Hold ");
}

std::string Quoted(const std::string& s) { return tlx::testing::Quote(s); }

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  tlx::testing::XServer x("1600x1200x24");
  if (!x.Ok()) {
    std::fprintf(stderr, "bench_window: no X server (Xvfb) can run here\n");
    return 1;
  }
  const std::string display = x.On("");
  setenv("DISPLAY", display.substr(display.find('=') + 1, display.find(' ') - display.find('=') - 1).c_str(), 1);

  {
    tlx::frontend::WindowOptions options;
    options.scale = 2;
    options.dataDirName = "bench";
    tlx::frontend::WindowFrontEnd window(options);
    Screens s;
    DrawGraph(s);
    window.Show(s.Frame(), true);
    window.ReadKey(200);  // the window comes up
    int point = 99;
    int rows = 0;
    Figures step;
    for (int r = 0; r < repetitions; ++r) {
      const int to = point > 1 ? point - 1 : 99;
      CursorStep(s, point, to);
      point = to;
      const auto start = Clock::now();
      window.Show(s.Frame(), true);
      step.Add(Clock::now() - start);
      rows += window.RowsSentLastFrame();
    }
    step.Print("cursor step on a graph, drawn and sent (scale 2)");
    std::printf("  picture rows sent per step: %d of 350\n", rows / repetitions);
    window.Close(s.text);
  }

  // The start of the program to its title screen.
  tlx::bench::fs::path dir = tlx::bench::fs::temp_directory_path() / ("tlx-bench-window-" + std::to_string(getpid()));
  std::error_code ec;
  tlx::bench::fs::remove_all(dir, ec);
  const std::string demo = std::string(TLX_TOOLS_DIR) + "/tlx_demo";
  if (std::system((Quoted(demo) + " " + Quoted(dir.string()) + " --shares 6 --end 2026-12-18 >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "bench_window: tlx_demo failed\n");
    return 1;
  }
  Figures start;
  const int starts = std::min(repetitions, 20);
  for (int r = 0; r < starts; ++r) {
    const std::string binary = TLX_BINARY;
    std::vector<std::string> args = {binary, "--window", "--window-scale", "1", "--dir", dir.string()};
    std::vector<char*> argvs;
    for (auto& a : args) argvs.push_back(a.data());
    argvs.push_back(nullptr);
    pid_t pid = -1;
    const auto t0 = Clock::now();
    if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argvs.data(), environ) != 0) return 1;
    bool seen = false;
    for (int i = 0; i < 2000 && !seen; ++i) {
      seen = std::system(x.On("xdotool search --name ' - title$' >/dev/null 2>&1").c_str()) == 0;
    }
    if (seen) start.Add(Clock::now() - t0);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (!start.ms.empty()) start.Print("tlx --window to its title screen (with xdotool's look)");
  Figures look;
  for (int r = 0; r < starts; ++r) {
    const auto t0 = Clock::now();
    (void)std::system(x.On("xdotool search --name ' - title$' >/dev/null 2>&1").c_str());
    look.Add(Clock::now() - t0);
  }
  look.Print("  of which one look of xdotool");
  tlx::bench::fs::remove_all(dir, ec);
  return 0;
}
