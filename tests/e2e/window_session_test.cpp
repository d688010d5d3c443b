// The real tlx in a window of its own (tlx --window) on an X server of the test's own (Xvfb): the
// keys a person types (xdotool) from the title screen through the main menu to a graph, a cursor
// step on it, Esc and F1; at each screen a screenshot of the window (xwd) is compared pixel for
// pixel with the pictures a headless run of the same keys writes ({png}): the text screen in its
// font and colours, the framebuffer of the graph, centred on black in the window's 4:3 area, at
// scale 1 and 2. Closing the window ends the program as F1 on the main menu does, with the same
// files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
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
using testing::XServer;

bool HaveTools() {
  for (const char* tool : {"Xvfb", "xwd", "xdotool"}) {
    if (!testing::Have(tool)) return false;
  }
  return true;
}

struct Geometry {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// The window of tlx on `x`; no id when there is none.
Geometry TlxWindow(const XServer& x) {
  const std::string shell = Sh(x.On("xdotool search --name '^tlx - ' getwindowgeometry --shell 2>/dev/null"));
  auto value = [&](const std::string& key) {
    const size_t at = shell.find(key + "=");
    return at == std::string::npos ? 0 : std::stoi(shell.substr(at + key.size() + 1));
  };
  Geometry g;
  if (shell.find("WINDOW=") == std::string::npos) return g;
  g.id = std::to_string(value("WINDOW"));
  g.x = value("X");
  g.y = value("Y");
  g.width = value("WIDTH");
  g.height = value("HEIGHT");
  return g;
}

std::string WindowName(const XServer& x) {
  return Sh(x.On("xdotool search --name '^tlx - ' getwindowname 2>/dev/null"));
}

// The pixels of the window's 640s x 480s area that differ from `want` (640 wide) scaled by s and
// centred on black.
int WrongPixels(const frontend::RgbImage& shot, const Geometry& w, int s, const frontend::RgbImage& want) {
  const int offX = (640 * s - want.width * s) / 2, offY = (480 * s - want.height * s) / 2;
  int wrong = 0;
  for (int y = 0; y < 480 * s; ++y) {
    for (int x = 0; x < 640 * s; ++x) {
      const int sx = w.x + x, sy = w.y + y;
      if (sx >= shot.width || sy >= shot.height) {
        ++wrong;
        continue;
      }
      const uint8_t* got = shot.rgb.data() + (static_cast<size_t>(sy) * shot.width + sx) * 3;
      const int px = x - offX, py = y - offY;
      uint8_t black[3] = {0, 0, 0};
      const uint8_t* expect = black;
      if (px >= 0 && py >= 0 && px < want.width * s && py < want.height * s) {
        expect = want.rgb.data() + (static_cast<size_t>(py / s) * want.width + px / s) * 3;
      }
      wrong += got[0] != expect[0] || got[1] != expect[1] || got[2] != expect[2];
    }
  }
  return wrong;
}

// Every regular file under `dir` (but prints/) with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = e.path().lexically_relative(dir).string();
    if (!e.is_regular_file() || rel.starts_with("prints")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[rel] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return out;
}

// One screen of the session: the keys typed to reach it and the picture it must show.
struct Step {
  std::vector<std::string> keys;
  std::string picture;
};

void RunSession(int scale, bool closeTheWindow) {
  if (!HaveTools()) GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed (scripts/setup.sh installs them)";
  XServer x("1600x1200x24");
  if (!x.Ok()) GTEST_SKIP() << "no X server can run here (Xvfb did not start)";

  testing::TempDir temp;
  int status = -1;
  for (const char* name : {"A", "B"}) {
    const testing::ToolRun made = testing::RunDemo(testing::Q(temp.Path() / name) + " --shares 6 --end 2026-12-18");
    ASSERT_EQ(made.status, 0) << made.output;
  }
  const std::string clock = " --date 2026-12-22 --time 09:30:00";
  auto png = [&](const std::string& name) { return (temp.Path() / (name + ".png")).string(); };
  // The same keys headless, each screen kept as the picture a screen print makes.
  const std::string keys = "{png " + png("title") + "}x{png " + png("menu") + "}<F10><F2>2<Enter><F1>F<Enter>{png " +
                           png("graph") + "}<Left>{png " + png("step") + "}<Esc>{png " + png("back") + "}<F1>";
  std::string out =
      Sh(Quote(TLX_BINARY) + " --dir " + Quote((temp.Path() / "B").string()) + clock + " --keys " + Quote(keys), &status);
  ASSERT_EQ(status, 0) << out;

  const fs::path statusFile = temp.Path() / "status";
  const std::string scaleOption = scale == 1 ? " --window-scale 1" : "";
  Sh(x.On("sh -c " + Quote(Quote(TLX_BINARY) + " --window" + scaleOption + " --dir " +
                           Quote((temp.Path() / "A").string()) + clock + " </dev/null >/dev/null 2>&1; echo $? >" +
                           Quote(statusFile.string())) +
          " >/dev/null 2>&1 &"));
  Geometry window;
  for (int i = 0; i < 100 && window.id.empty(); ++i) {
    std::this_thread::sleep_for(100ms);
    window = TlxWindow(x);
  }
  ASSERT_FALSE(window.id.empty()) << "no window of tlx";
  EXPECT_EQ(window.width, 640 * scale);
  EXPECT_EQ(window.height, 480 * scale);

  const std::vector<Step> steps = {
      {{}, "title"},
      {{"space"}, "menu"},
      {{"F10", "F2", "2", "Return", "F1", "shift+f", "Return"}, "graph"},
      {{"Left"}, "step"},
      {{"Escape"}, "back"},
  };
  const fs::path shot = temp.Path() / "shot.xwd";
  for (const Step& step : steps) {
    for (const std::string& key : step.keys) {
      std::this_thread::sleep_for(400ms);
      Sh(x.On("xdotool key --window " + window.id + " " + key));
    }
    auto want = frontend::ReadPng(png(step.picture));
    ASSERT_TRUE(want.has_value()) << step.picture;
    int wrong = -1;
    std::optional<frontend::RgbImage> screen;
    for (int i = 0; i < 40 && wrong != 0; ++i) {
      std::this_thread::sleep_for(150ms);
      Sh(x.On("xwd -root -silent -out " + Quote(shot.string())));
      screen = testing::ReadXwd(shot);
      if (screen) wrong = WrongPixels(*screen, window, scale, *want);
    }
    ASSERT_TRUE(screen.has_value()) << "the screenshot is not a 32-bit TrueColor dump";
    std::string kept;
    if (wrong != 0) {
      kept = (fs::temp_directory_path() / ("tlx-window-" + step.picture + "-shot.png")).string();
      frontend::WritePng(kept, *screen);
    }
    EXPECT_EQ(wrong, 0) << "pixels of the " << step.picture << " screen at scale " << scale
                        << " that differ from its picture; the screenshot is " << kept;
    // The title names the data directory and the screen.
    const std::string name = WindowName(x);
    EXPECT_NE(name.find((temp.Path() / "A").string()), std::string::npos) << name;
    const std::string screenName = step.picture == "title"   ? "- title"
                                   : step.picture == "graph" ? "- graph"
                                   : step.picture == "step"  ? "- graph"
                                                             : "- main menu";
    EXPECT_NE(name.find(screenName), std::string::npos) << name;
  }

  if (closeTheWindow) {
    // From the graph: the window's close button.
    Sh(x.On("xdotool key --window " + window.id + " F10"));
    std::this_thread::sleep_for(400ms);
    Sh(x.On(Quote(std::string(TLX_TOOLS_DIR) + "/tlx_close_window") + " " + window.id), &status);
    ASSERT_EQ(status, 0) << "the close message could not be sent";
  } else {
    Sh(x.On("xdotool key --window " + window.id + " F1"));
  }
  for (int i = 0; i < 100 && !fs::exists(statusFile); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(statusFile)) << "tlx did not end";
  std::ifstream in(statusFile);
  int exitStatus = -1;
  in >> exitStatus;
  EXPECT_EQ(exitStatus, 0);
  EXPECT_TRUE(TlxWindow(x).id.empty()) << "the window is still there";
  // The data directory stands as the F1 of the headless run left it.
  const auto window_files = Files(temp.Path() / "A"), headless = Files(temp.Path() / "B");
  ASSERT_FALSE(headless.empty());
  for (const auto& [name, bytes] : headless) {
    auto it = window_files.find(name);
    ASSERT_NE(it, window_files.end()) << name << " is missing after the window's session";
    EXPECT_TRUE(it->second == bytes) << name << " differs from the headless session's";
  }
  EXPECT_EQ(window_files.size(), headless.size());
}

TEST(WindowSessionTest, ScreensShowTheirPicturesAtScaleOneAndF1Ends) { RunSession(1, false); }

TEST(WindowSessionTest, ScreensShowTheirPicturesAtTheFittingScaleTwoAndClosingTheWindowEnds) { RunSession(2, true); }

// Where no window can be opened, --window (or TLX_FRONT_END=window) says so and gives 2; the
// automatic choice is the terminal.
TEST(WindowSessionTest, WithoutADisplayTheWindowIsRefusedAndAutoStaysTheTerminal) {
  testing::TempDir temp;
  const testing::ToolRun made = testing::NewSystem(temp.Path());
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string tlx = Quote(TLX_BINARY) + " --dir " + Quote(temp.Path().string());
  const struct {
    std::string command;
    std::string says;
  } cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY " + tlx + " --window", "neither DISPLAY nor WAYLAND_DISPLAY"},
      {"env -u DISPLAY -u WAYLAND_DISPLAY TLX_FRONT_END=window " + tlx, "neither DISPLAY nor WAYLAND_DISPLAY"},
      {"env -u WAYLAND_DISPLAY DISPLAY=:4999 " + tlx + " --window", "the window cannot be opened"},
      {"env -u DISPLAY -u WAYLAND_DISPLAY TLX_FRONT_END=auto " + tlx, "the terminal front end needs a terminal"},
      {"env TLX_FRONT_END=desktop " + tlx, "TLX_FRONT_END is auto, terminal or window"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = Sh(c.command + " </dev/null 2>&1", &status);
    EXPECT_EQ(status, 2) << c.command << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.command << "\n" << out;
  }
}

}  // namespace
}  // namespace tlx::e2e
