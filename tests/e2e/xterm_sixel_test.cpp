// The real tlx in a real terminal that shows pictures: xterm with sixel graphics (-ti vt340) on an X
// server of its own (Xvfb), screenshots of the X display (xwd) compared pixel for pixel with the
// framebuffer scaled as tlx scales it:
//   - a new system's first run probes the graphics modes; the relay between xterm and tlx holds the
//     output back once the first picture has gone out, so that the probe's screen can be looked at;
//   - a graph of a demo system, reached with the keys a person types, compared with the picture a
//     headless run of the same keys writes ({png}).
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "platform/console.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"
#include "support/screenshot.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "support/x_server.h"
#include "support/xwd_file.h"

namespace tlx::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Quote;
using testing::Sh;

using testing::Keep;
using testing::Place;
using testing::Placement;
using testing::ReadXwd;
using testing::WaitForFile;
using testing::XServer;

// The cell size of the xterm window on `x` (80 x 26 cells and a border of a few pixels); 0 x 0 when
// there is no such window.
std::pair<int, int> XtermCell(const XServer& x) {
  const std::string geometry = Sh(x.On("xdotool search --class xterm getwindowgeometry --shell"));
  auto value = [&](const std::string& key) {
    const size_t at = geometry.find(key + "=");
    return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + key.size() + 1));
  };
  return {value("WIDTH") / 80, value("HEIGHT") / 26};
}

// The xterm with sixel graphics this test uses: its text area grey so that the picture's edges
// show, one line more than the picture's 25 (xterm draws no sixel picture into the last few pixel
// rows of its screen).
std::string XtermRunning(const std::string& command) {
  return "xterm -ti vt340 -bg grey50 -fg white -geometry 80x26+0+0 -e " + command + " >/dev/null 2>&1 &";
}

bool HaveTools() {
  for (const char* tool : {"Xvfb", "xterm", "xwd", "xdotool"}) {
    if (!testing::Have(tool)) return false;
  }
  return true;
}

// The framebuffer the probe shows first: mode 2 with its line of text.
struct ProbeScreen {
  platform::TextScreen text;
  platform::GraphicsScreen graphics{[](int) { return true; }};
  platform::ScreenConsole out{text, &graphics};
  ProbeScreen() {
    graphics.AttachText(&text);
    graphics.SetMode(2, 0);
    out.Color(15, 1);
    out.Text("Mode").Num(2).Line("is available.");
  }
};

TEST(XtermSixelTest, TheFirstRunsGraphicsScreenShowsInXtermWithTheFramebuffersPixels) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb, xterm, xwd or xdotool is not installed (scripts/setup.sh installs them)";
  XServer x;
  if (!x.Ok()) GTEST_SKIP() << "no X server can run here (Xvfb did not start)";

  testing::TempDir temp;
  const fs::path dir = temp.Path() / "T";
  const testing::ToolRun made = testing::NewSystem(dir);
  ASSERT_EQ(made.status, 0) << made.output;
  int status = -1;
  const fs::path held = temp.Path() / "held", release = temp.Path() / "release", shot = temp.Path() / "shot.xwd";
  const std::string relay = std::string(TLX_TOOLS_DIR) + "/tlx_hold_relay";
  Sh(x.On(XtermRunning(Quote(relay) + " " + Quote("\\e\\\\") + " " + Quote(held.string()) + " " +
                        Quote(release.string()) + " " + Quote(TLX_BINARY) + " --dir " + Quote(dir.string()))));
  ASSERT_TRUE(WaitForFile(fs::path(held.string() + ".started"), 20s)) << "tlx did not start in xterm";
  // The title screen waits for a key; the probe's first graphics screen follows it.
  for (int i = 0; i < 20 && !fs::exists(held); ++i) {
    std::this_thread::sleep_for(300ms);
    Sh(x.On("xdotool mousemove 200 150 key space"));
    WaitForFile(held, 700ms);
  }
  ASSERT_TRUE(fs::exists(held)) << "no picture reached xterm";
  std::this_thread::sleep_for(300ms);  // xterm draws what it was sent
  const auto [cw, ch] = XtermCell(x);
  ASSERT_GT(cw, 0) << "no xterm window";
  Sh(x.On("xwd -root -silent -out " + Quote(shot.string())), &status);
  std::ofstream(release).put('\n');
  ASSERT_EQ(status, 0) << "xwd failed";
  auto screen = ReadXwd(shot);
  ASSERT_TRUE(screen.has_value()) << "the screenshot is not a 32-bit TrueColor dump";


  // What the picture must be: the framebuffer scaled to the 80 x 25 cells, as tlx scales it.
  ProbeScreen probe;
  const platform::Frame frame(probe.text, probe.graphics);
  frontend::PictureStyle style;
  style.doubleShortRows = false;
  const frontend::ColourImage want = frontend::ScaleKeepingLines(frontend::FrameColours(frame, style), 80 * cw,
                                                                 25 * ch, 0);
  int lit = 0;
  for (uint8_t c : want.colours) lit += c != 0;
  ASSERT_GT(lit, 100) << "the text of the probe screen is in the framebuffer";

  const Placement at = Place(*screen, want);
  EXPECT_EQ(at.wrong, 0) << "pixels of the picture that differ from the framebuffer (at offset " << at.x << ","
                         << at.y << ", cells " << cw << " x " << ch << "); the screenshot is "
                         << (at.wrong != 0 ? Keep(*screen, want, "xterm-probe") : "");
  // Below the picture the text area's own grey shows: the picture is no bigger than its cells.
  const uint8_t* below = screen->rgb.data() + (static_cast<size_t>(at.y + want.height + 2) * screen->width + 20) * 3;
  EXPECT_EQ(below[0], 127) << "under the picture";

  // The program goes on to its installation screen and ends; xterm closes with it.
  EXPECT_TRUE(WaitForFile(dir / "PARAM.T", 1s));
  for (int i = 0; i < 100; ++i) {
    if (Sh(x.On("xdotool search --class xterm 2>/dev/null")).empty()) break;
    std::this_thread::sleep_for(100ms);
  }
}

// A graph reached from the main menu (F10, a share, the moving-averages graph of fifty weeks) shows
// in xterm as the picture of its framebuffer: the frame, the lines and the text over them. What the
// framebuffer holds comes from a headless run of the same keys on a copy of the same system ({png}).
TEST(XtermSixelTest, AGraphShowsInXtermWithItsLinesWhereTheFramebufferHasThem) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb, xterm, xwd or xdotool is not installed (scripts/setup.sh installs them)";
  XServer x;
  if (!x.Ok()) GTEST_SKIP() << "no X server can run here (Xvfb did not start)";

  testing::TempDir temp;
  ASSERT_EQ(testing::MakeDemoPair(temp.Path()), "");
  int status = -1;
  const fs::path png = temp.Path() / "graph.png";
  const std::string keys = "x<F10><F2>2<Enter><F1>F<Enter>";
  std::string out = Sh(Quote(TLX_BINARY) + " --dir " + Quote((temp.Path() / "B").string()) +
                           " --date 2026-12-22 --keys " + Quote(keys + "{png " + png.string() + "}"),
                       &status);
  ASSERT_EQ(status, 0) << out;
  const auto framebuffer = testing::PcColoursOfPng(png);
  ASSERT_TRUE(framebuffer.has_value());
  ASSERT_EQ(framebuffer->height, 350) << "the demo system's graph mode 9";
  const frontend::ColourImage& colours = *framebuffer;
  int lit = 0;
  for (uint8_t c : colours.colours) lit += c != 0;
  ASSERT_GT(lit, 3000) << "the graph's lines and text are in the framebuffer";

  Sh(x.On(XtermRunning(Quote(TLX_BINARY) + " --date 2026-12-22 --dir " + Quote((temp.Path() / "A").string()))));
  std::pair<int, int> cell{0, 0};
  for (int i = 0; i < 100 && cell.first == 0; ++i) {
    std::this_thread::sleep_for(100ms);
    cell = XtermCell(x);
  }
  ASSERT_GT(cell.first, 0) << "no xterm window";
  // The keys as a person types them, each once the screen before it has had time to come up.
  for (const char* key : {"space", "F10", "F2", "2", "Return", "F1", "shift+f", "Return"}) {
    std::this_thread::sleep_for(600ms);
    Sh(x.On(std::string("xdotool mousemove 200 150 key ") + key));
  }
  const frontend::ColourImage want = frontend::ScaleKeepingLines(colours, 80 * cell.first, 25 * cell.second, 0);
  const fs::path shot = temp.Path() / "shot.xwd";
  Placement at;
  std::optional<frontend::RgbImage> screen;
  // The wait screen stands two seconds; the graph follows and waits for a key.
  for (int i = 0; i < 30 && at.wrong != 0; ++i) {
    std::this_thread::sleep_for(500ms);
    Sh(x.On("xwd -root -silent -out " + Quote(shot.string())));
    screen = ReadXwd(shot);
    if (screen) at = Place(*screen, want);
  }
  ASSERT_TRUE(screen.has_value());
  EXPECT_EQ(at.wrong, 0) << "pixels of the graph's picture that differ from its framebuffer (cells " << cell.first
                         << " x " << cell.second << "); the screenshot is "
                         << (at.wrong != 0 ? Keep(*screen, want, "xterm-graph") : "");
  // Leave the graph, the routine and the program.
  for (const char* key : {"q", "Escape", "F1"}) {
    std::this_thread::sleep_for(300ms);
    Sh(x.On(std::string("xdotool key ") + key));
  }
}

}  // namespace
}  // namespace tlx::e2e

