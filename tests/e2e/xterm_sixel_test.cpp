// The real tlx in a real terminal that shows pictures: xterm with sixel graphics (-ti vt340) on an X
// server of its own (Xvfb). A new system's first run probes the graphics modes; the relay between
// xterm and tlx holds the output back once the first picture has gone out, a screenshot of the X
// display is taken, and its pixels are compared with the framebuffer that screen had.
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
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace tlx::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Quote;
using testing::Sh;

// An X server of its own on the first free display number, gone with the object.
class XServer {
 public:
  XServer() {
    for (int n = 90; n < 190; ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        continue;
      }
      display_ = ":" + std::to_string(n);
      pid_ = fork();
      if (pid_ == 0) {
        execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i) {
        std::this_thread::sleep_for(50ms);
      }
      ok_ = fs::exists("/tmp/.X11-unix/X" + std::to_string(n));
      return;
    }
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ok() const { return ok_; }
  // A shell command run on this display.
  std::string On(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }

 private:
  std::string display_;
  pid_t pid_ = -1;
  bool ok_ = false;
};

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// An X window dump (xwd) of a 24- or 32-bit TrueColor screen as RGB.
std::optional<frontend::RgbImage> ReadXwd(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) return std::nullopt;
  const uint32_t headerSize = Be32(b, 0), width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28);
  const uint32_t bitsPerPixel = Be32(b, 44), bytesPerLine = Be32(b, 48);
  const uint32_t redMask = Be32(b, 56), greenMask = Be32(b, 60), blueMask = Be32(b, 64), colours = Be32(b, 76);
  if (bitsPerPixel != 32 || redMask == 0) return std::nullopt;
  const size_t start = headerSize + static_cast<size_t>(colours) * 12;
  if (b.size() < start + static_cast<size_t>(bytesPerLine) * height) return std::nullopt;
  auto channel = [](uint32_t v, uint32_t mask) {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    return static_cast<uint8_t>((v & mask) >> shift);
  };
  frontend::RgbImage out{static_cast<int>(width), static_cast<int>(height), {}};
  out.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * 4;
      const uint32_t v = byteOrder == 0 ? uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
                                              uint32_t{b[at + 3]} << 24
                                        : Be32(b, at);
      uint8_t* p = out.rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = channel(v, redMask);
      p[1] = channel(v, greenMask);
      p[2] = channel(v, blueMask);
    }
  }
  return out;
}

bool WaitForFile(const fs::path& file, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return fs::exists(file);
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
  for (const char* tool : {"Xvfb", "xterm", "xwd", "xdotool"}) {
    if (!testing::Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
  }
  XServer x;
  if (!x.Ok()) GTEST_SKIP() << "no X server can run here (Xvfb did not start)";

  testing::TempDir temp;
  const fs::path dir = temp.Path() / "T";
  int status = -1;
  std::string out = Sh(Quote(TLX_BINARY) + " --new-system " + Quote(dir.string()), &status);
  ASSERT_EQ(status, 0) << out;
  const fs::path held = temp.Path() / "held", release = temp.Path() / "release", shot = temp.Path() / "shot.xwd";
  const std::string relay = std::string(TLX_TOOLS_DIR) + "/tlx_hold_relay";
  // xterm with sixel graphics, its text area grey so that the picture's edges show, one line more
  // than the picture's 25 (xterm draws no sixel picture into the last few pixel rows of its screen).
  Sh(x.On("xterm -ti vt340 -bg grey50 -fg white -geometry 80x26+0+0 -e " + Quote(relay) + " " + Quote("\\e\\\\") +
          " " + Quote(held.string()) + " " + Quote(release.string()) + " " + Quote(TLX_BINARY) + " --dir " +
          Quote(dir.string()) + " >/dev/null 2>&1 &"));
  ASSERT_TRUE(WaitForFile(fs::path(held.string() + ".started"), 20s)) << "tlx did not start in xterm";
  // The title screen waits for a key; the probe's first graphics screen follows it.
  for (int i = 0; i < 20 && !fs::exists(held); ++i) {
    std::this_thread::sleep_for(300ms);
    Sh(x.On("xdotool mousemove 200 150 key space"));
    WaitForFile(held, 700ms);
  }
  ASSERT_TRUE(fs::exists(held)) << "no picture reached xterm";
  std::this_thread::sleep_for(300ms);  // xterm draws what it was sent
  // The xterm window's size gives its cell size: 80 x 26 cells and a border of a few pixels.
  const std::string geometry = Sh(x.On("xdotool search --class xterm getwindowgeometry --shell"));
  auto value = [&](const std::string& key) {
    const size_t at = geometry.find(key + "=");
    return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + key.size() + 1));
  };
  const int windowW = value("WIDTH"), windowH = value("HEIGHT");
  ASSERT_GT(windowW, 80) << geometry;
  const int cw = windowW / 80, ch = windowH / 26;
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

  // The picture stands at the top left of the text area, a few pixels in; the best placement counts.
  auto mismatches = [&](int ox, int oy) {
    int wrong = 0;
    for (int y = 0; y < want.height; ++y) {
      for (int xx = 0; xx < want.width; ++xx) {
        const uint8_t* p = screen->rgb.data() + (static_cast<size_t>(y + oy) * screen->width + xx + ox) * 3;
        const auto rgb = frontend::PcColourRgb(want.At(xx, y));
        wrong += std::abs(p[0] - rgb[0]) > 8 || std::abs(p[1] - rgb[1]) > 8 || std::abs(p[2] - rgb[2]) > 8;
      }
    }
    return wrong;
  };
  int best = -1, bestX = 0, bestY = 0;
  for (int oy = 0; oy <= 6; ++oy) {
    for (int ox = 0; ox <= 6; ++ox) {
      const int m = mismatches(ox, oy);
      if (best < 0 || m < best) {
        best = m;
        bestX = ox;
        bestY = oy;
      }
    }
  }
  if (best != 0) {
    // Kept for a look: the screenshot and the picture it should show.
    const fs::path keep = fs::temp_directory_path() / "tlx-xterm-sixel-shot.png";
    frontend::WritePng(keep, *screen);
    frontend::WritePng(fs::temp_directory_path() / "tlx-xterm-sixel-want.png", frontend::ToRgb(want));
    ADD_FAILURE() << best << " pixels of the picture differ from the framebuffer (at offset " << bestX << ","
                  << bestY << ", cells " << cw << " x " << ch << "); the screenshot is " << keep;
  }
  // Below the picture the text area's own grey shows: the picture is no bigger than its cells.
  const uint8_t* below = screen->rgb.data() + (static_cast<size_t>(bestY + want.height + 2) * screen->width + 20) * 3;
  EXPECT_EQ(below[0], 127) << "under the picture";

  // The program goes on to its installation screen and ends; xterm closes with it.
  EXPECT_TRUE(WaitForFile(dir / "PARAM.T", 1s));
  for (int i = 0; i < 100; ++i) {
    if (Sh(x.On("xdotool search --class xterm 2>/dev/null")).empty()) break;
    std::this_thread::sleep_for(100ms);
  }
}

}  // namespace
}  // namespace tlx::e2e
