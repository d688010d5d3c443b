// The real tlx in the real terminals that show pictures in other ways than xterm's: mlterm (sixel)
// and kitty (its own graphics protocol, on Mesa's software renderer), each of 80 x 25 cells on an X
// server of its own. A graph reached with the keys a person types must show as its framebuffer
// (a headless run of the same keys on a copy of the system writes it, {png}), the title row on
// top; ten cursor steps, watched in screenshots about 20 ms apart, never show a black screen, and
// end on the framebuffer of the tenth step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "support/screenshot.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/x_server.h"
#include "support/xwd_file.h"

namespace tlx::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Keep;
using testing::Place;
using testing::Placement;
using testing::Quote;
using testing::ReadXwd;
using testing::Sh;
using testing::XServer;

struct Terminal {
  const char* name;
  const char* binary;
  // The shell command that starts it on 80 x 25 cells running `command`, in the background.
  std::string (*start)(const std::string& command);
};

const Terminal kMlterm{"mlterm", "mlterm", [](const std::string& command) {
                         return "mlterm --sb=false --border=0 -g 80x25+0+0 -e " + command + " >/dev/null 2>&1 &";
                       }};
const Terminal kKitty{"kitty", "kitty", [](const std::string& command) {
                        return "LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o initial_window_width=80c "
                               "-o initial_window_height=25c -o window_padding_width=0 -o remember_window_size=no " +
                               command + " >/dev/null 2>&1 &";
                      }};

// The terminal's window on `x`: its id and size in pixels; 0 when it has none (yet).
struct Window {
  std::string id;
  int width = 0, height = 0;
};
Window FindWindow(const XServer& x, const char* name) {
  Window w;
  const std::string ids = Sh(x.On(std::string("xdotool search --class ") + name + " 2>/dev/null"));
  if (ids.empty()) return w;
  w.id = ids.substr(0, ids.find('\n'));
  const std::string geometry = Sh(x.On("xdotool getwindowgeometry --shell " + w.id));
  auto value = [&](const std::string& key) {
    const size_t at = geometry.find(key + "=");
    return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + key.size() + 1));
  };
  w.width = value("WIDTH");
  w.height = value("HEIGHT");
  return w;
}

std::optional<frontend::RgbImage> Shot(const XServer& x, const Window& w, const fs::path& file) {
  Sh(x.On("xwd -silent -id " + w.id + " -out " + Quote(file.string())));
  return ReadXwd(file);
}

// The lit pixels (not black) in the picture's area of a screenshot.
int LitPixels(const frontend::RgbImage& shot, int width, int height) {
  int lit = 0;
  for (int y = 0; y < std::min(height, shot.height); ++y) {
    for (int x = 0; x < std::min(width, shot.width); ++x) {
      const uint8_t* p = shot.rgb.data() + (static_cast<size_t>(y) * shot.width + x) * 3;
      lit += p[0] > 24 || p[1] > 24 || p[2] > 24;
    }
  }
  return lit;
}

void ShowsGraphsAndCursorSteps(const Terminal& t) {
  for (const char* tool : {"Xvfb", "xwd", "xdotool", t.binary}) {
    if (!testing::Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
  }
  XServer x;
  if (!x.Ok()) GTEST_SKIP() << "no X server can run here (Xvfb did not start)";

  testing::TempDir temp;
  ASSERT_EQ(testing::MakeDemoPair(temp.Path()), "");
  int status = -1;
  // The framebuffers of the graph and of its tenth cursor step, from a headless run of the keys.
  const fs::path graphPng = temp.Path() / "graph.png", stepsPng = temp.Path() / "steps.png";
  std::string keys = "x<F10><F2>2<Enter><F1>F<Enter>{png " + graphPng.string() + "}";
  for (int i = 0; i < 10; ++i) keys += "<Left>";
  keys += "{png " + stepsPng.string() + "}";
  std::string out = Sh(Quote(TLX_BINARY) + " --dir " + Quote((temp.Path() / "B").string()) +
                           " --date 2026-12-22 --keys " + Quote(keys),
                       &status);
  ASSERT_EQ(status, 0) << out;
  const auto graph = testing::PcColoursOfPng(graphPng), steps = testing::PcColoursOfPng(stepsPng);
  ASSERT_TRUE(graph && steps);
  ASSERT_NE(graph->colours, steps->colours) << "the cursor steps change the graph";

  Sh(x.On(t.start(Quote(TLX_BINARY) + " --date 2026-12-22 --dir " + Quote((temp.Path() / "A").string()))));
  Window w;
  for (int i = 0; i < 200 && w.width == 0; ++i) {
    std::this_thread::sleep_for(100ms);
    w = FindWindow(x, t.name);
  }
  if (w.width == 0) GTEST_SKIP() << t.name << " did not open a window on Xvfb here";
  std::this_thread::sleep_for(1s);  // the window takes its size, tlx its first screen
  w = FindWindow(x, t.name);
  const int cw = w.width / 80, ch = w.height / 25;
  ASSERT_GT(cw, 4) << t.name << " window " << w.width << " x " << w.height;
  for (const char* key : {"space", "F10", "F2", "2", "Return", "F1", "shift+f", "Return"}) {
    std::this_thread::sleep_for(700ms);
    Sh(x.On(std::string("xdotool mousemove 200 150 key ") + key));
  }

  // Within the terminal's scaling: a picture of exactly its cells is shown pixel for pixel; a few
  // pixels at the edges of the cells may be the terminal's own.
  const frontend::ColourImage want = frontend::ScaleKeepingLines(*graph, 80 * cw, 25 * ch, 0);
  const int allowed = want.width * want.height / 500;
  const fs::path shotFile = temp.Path() / "shot.xwd";
  Placement at;
  std::optional<frontend::RgbImage> screen;
  for (int i = 0; i < 30 && (at.wrong < 0 || at.wrong > allowed); ++i) {
    std::this_thread::sleep_for(500ms);
    screen = Shot(x, w, shotFile);
    if (screen) at = Place(*screen, want, 2);
  }
  ASSERT_TRUE(screen.has_value()) << "the screenshot is not a 32-bit TrueColor dump";
  EXPECT_LE(at.wrong, allowed) << t.name << ": pixels of the graph that differ from its framebuffer (cells " << cw
                               << " x " << ch << "); the screenshot is " << Keep(*screen, want, std::string(t.name) + "-graph");
  // The title row stands on top: the picture has not been scrolled up by a row.
  const frontend::ColourImage title{want.width, ch,
                                    std::vector<uint8_t>(want.colours.begin(),
                                                         want.colours.begin() + static_cast<std::ptrdiff_t>(ch) * want.width)};
  const Placement titleAt = Place(*screen, title, 2);
  EXPECT_LE(titleAt.wrong, allowed / 25) << t.name << ": the title row";
  EXPECT_EQ(titleAt.y, at.y) << t.name << ": the title row where the picture starts";

  // Ten cursor steps, a key every 120 ms, watched by screenshots about 20 ms apart.
  const int wantLit = LitPixels(frontend::ToRgb(want), want.width, want.height);
  std::atomic<bool> typing{true};
  std::thread typist([&] {
    for (int i = 0; i < 10; ++i) {
      Sh(x.On("xdotool mousemove 200 150 key Left"));
      std::this_thread::sleep_for(120ms);
    }
    std::this_thread::sleep_for(300ms);
    typing = false;
  });
  // The screenshots are only taken while the keys go (xwd alone, about 20 ms apart), and looked at
  // afterwards.
  std::vector<fs::path> files;
  while (typing) {
    files.push_back(temp.Path() / ("step-" + std::to_string(files.size()) + ".xwd"));
    Sh(x.On("xwd -silent -id " + w.id + " -out " + Quote(files.back().string())));
    std::this_thread::sleep_for(20ms);
  }
  typist.join();
  int shots = 0, black = 0;
  for (const fs::path& f : files) {
    if (auto shot = ReadXwd(f)) {
      ++shots;
      black += LitPixels(*shot, want.width, want.height) < wantLit / 4;
    }
  }
  EXPECT_GT(shots, 10);
  EXPECT_EQ(black, 0) << t.name << ": black (or nearly black) screens among " << shots << " taken during the steps";

  const frontend::ColourImage wantSteps = frontend::ScaleKeepingLines(*steps, 80 * cw, 25 * ch, 0);
  Placement stepAt;
  for (int i = 0; i < 10 && (stepAt.wrong < 0 || stepAt.wrong > allowed); ++i) {
    std::this_thread::sleep_for(300ms);
    screen = Shot(x, w, shotFile);
    if (screen) stepAt = Place(*screen, wantSteps, 2);
  }
  ASSERT_TRUE(screen.has_value());
  EXPECT_LE(stepAt.wrong, allowed) << t.name << ": after ten cursor steps; the screenshot is "
                                   << Keep(*screen, wantSteps, std::string(t.name) + "-steps");
  for (const char* key : {"q", "Escape", "F1"}) {
    std::this_thread::sleep_for(300ms);
    Sh(x.On(std::string("xdotool mousemove 200 150 key ") + key));
  }
}

TEST(PictureTerminalsTest, MltermShowsTheGraphAsSixelsAndItsCursorStepsWithoutABlackScreen) {
  ShowsGraphsAndCursorSteps(kMlterm);
}

TEST(PictureTerminalsTest, KittyShowsTheGraphWithItsTitleRowAndItsCursorStepsWithoutABlackScreen) {
  ShowsGraphsAndCursorSteps(kKitty);
}

}  // namespace
}  // namespace tlx::e2e
