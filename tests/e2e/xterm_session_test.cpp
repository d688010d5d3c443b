// The real tlx in Debian's xterm on an X server of the test's own (Xvfb), driven with xdotool and
// looked at in screenshots (xwd, the colours of its pixels counted): the 80 x 25 size asked for,
// the bright colours of TERM=xterm, Alt+digit and clicks in xterm's default keyboard setup.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <thread>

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

constexpr const char* kYellow = "#FFFF00";  // PC colour 14 as xterm shows SGR 93
constexpr const char* kWhite = "#FFFFFF";   // PC colour 15, SGR 97
constexpr const char* kBlue = "#0000EE";    // PC colour 1, SGR 44

class XtermSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xterm", "xdotool", "xwd"}) {
      if (!testing::Have(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    if (!x.Ok()) GTEST_SKIP() << "no X server can run here (Xvfb did not start)";
    dir = temp.Path() / "T";
    const testing::ToolRun made = testing::NewSystem(dir);
    ASSERT_EQ(made.status, 0) << made.output;
    const testing::ToolRun installed = testing::FinishInstallation(dir);
    ASSERT_EQ(installed.status, 0) << installed.output;
  }
  // xterm of 80 x 24 running tlx (TERM=xterm, xterm's own), with extra xterm arguments. What the
  // terminal still has for its reader once tlx has ended (within a second) goes to Leftover().
  void Start(const std::string& xtermArgs) {
    const std::string run = "env TERM=xterm LANG=C.UTF-8 " + Quote(TLX_BINARY) + " --dir " + Quote(dir.string()) +
                            "; stty -icanon -echo min 0 time 10; dd bs=256 count=1 of=" +
                            Quote(LeftoverFile().string()) + " 2>/dev/null";
    const fs::path log = temp.Path() / "xterm.log";
    auto said = [&] { return testing::Sh("cat " + Quote(log.string()) + " 2>/dev/null"); };
    // Now and then a new X server turns xterm away ("Can't open display") while other clients get
    // in: xterm is started again then, up to three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
      Sh(x.On("xterm " + xtermArgs + " -geometry 80x24+0+0 -e sh -c " + Quote(run) + " >" + Quote(log.string()) +
              " 2>&1 &"));
      WaitUntil([&] { return !Window().empty() || said().find("Can't open display") != std::string::npos; });
      if (!Window().empty()) break;
      std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(WaitUntil([&] { return !Window().empty(); }, 1s))
        << "no xterm window; xterm said: " << said() << "; windows: "
        << Sh(x.On("xdotool search --name . 2>&1 | head -5"));
    Sh(x.On("xdotool mousemove 100 100"));  // the pointer in the window gives it the keyboard
  }
  std::string Window() {
    std::string w = Sh(x.On("xdotool search --class xterm 2>/dev/null"));
    return w.substr(0, w.find('\n'));
  }
  // The window's size in pixels.
  std::pair<int, int> Size() {
    const std::string g = Sh(x.On("xdotool getwindowgeometry --shell " + Window()));
    auto value = [&](const std::string& key) {
      const size_t at = g.find(key + "=");
      return at == std::string::npos ? 0 : std::stoi(g.substr(at + key.size() + 1));
    };
    return {value("WIDTH"), value("HEIGHT")};
  }
  // How many pixels of each colour the xterm window shows.
  std::map<std::string, int> Colours() {
    const auto [w, h] = Size();
    const fs::path shot = temp.Path() / "shot.xwd";
    Sh(x.On("xwd -root -silent -out " + Quote(shot.string())));
    const auto screen = testing::ReadXwd(shot);
    std::map<std::string, int> counts;
    if (!screen) return counts;
    for (int y = 0; y < std::min(h, screen->height); ++y) {
      for (int x = 0; x < std::min(w, screen->width); ++x) {
        const uint8_t* p = screen->rgb.data() + (static_cast<size_t>(y) * screen->width + x) * 3;
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", p[0], p[1], p[2]);
        ++counts[hex];
      }
    }
    return counts;
  }
  bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (ready()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return ready();
  }
  // A screen of the program, not the notice in xterm's own black on white.
  bool ShowsTheProgram() {
    auto c = Colours();
    const auto [w, h] = Size();
    return c[kWhite] < w * h / 4;
  }
  std::string Described() {
    std::string out;
    for (const auto& [colour, n] : Colours()) out += colour + " " + std::to_string(n) + "; ";
    return out;
  }
  void Key(const std::string& key) { Sh(x.On("xdotool key " + key)); }
  fs::path LeftoverFile() { return temp.Path() / "leftover"; }
  std::string Leftover() {
    std::ifstream in(LeftoverFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing::XServer x;
  testing::TempDir temp;
  fs::path dir;
};

TEST_F(XtermSession, AnEightyByTwentyFourWindowIsResizedAndAltDigitWorks) {
  // Window operations allowed, as the size request needs in Debian's xterm; the keyboard as xterm has it.
  ASSERT_NO_FATAL_FAILURE(Start("-xrm '*allowWindowOps: true'"));
  // Started at 80 x 24, it shows the program (not the notice) only once it has become 80 x 25.
  ASSERT_TRUE(WaitUntil([&] { return ShowsTheProgram(); })) << "the title screen: " << Described();
  // The title screen in bright white and bright yellow (TERM=xterm claims 8 colours; SGR 97 and 93).
  auto title = Colours();
  EXPECT_GT(title[kWhite], 500);
  EXPECT_GT(title[kYellow], 300);
  EXPECT_EQ(title["#CDCD00"], 0) << "no dark yellow (bold instead of bright)";

  Key("space");
  ASSERT_TRUE(WaitUntil([&] { return Colours()[kYellow] > 2000; })) << "the main menu in bright yellow: " << Described();
  const int menuYellow = Colours()[kYellow];
  // Alt+5 in xterm's default setup: share addition, a screen without the menu's yellow box.
  Key("alt+5");
  ASSERT_TRUE(WaitUntil([&] { return Colours()[kYellow] < menuYellow / 4; })) << "share addition";
  EXPECT_TRUE(ShowsTheProgram());
  Key("Escape");
  ASSERT_TRUE(WaitUntil([&] { return Colours()[kYellow] > menuYellow / 2; })) << "the main menu again";
  // A click on "Quit." ends the program, and xterm with it.
  const auto [cw, ch] = std::make_pair(Size().first / 80, Size().second / 25);
  Sh(x.On("xdotool mousemove " + std::to_string(14 * cw) + " " + std::to_string(5 * ch + ch / 2) + " click 1"));
  EXPECT_TRUE(WaitUntil([&] { return Window().empty(); })) << "the click on Quit. ended tlx";
  EXPECT_EQ(Leftover(), "") << "nothing of the click (its release) is left for the shell";
}

TEST_F(XtermSession, ARefusedSizeRequestLeavesTheNoticeUntilTheWindowGrows) {
  ASSERT_NO_FATAL_FAILURE(Start(""));
  // Debian's xterm refuses the request by default: the notice (xterm's white) until the window grows.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(ShowsTheProgram());
  EXPECT_GT(Colours()[kWhite], Size().first * Size().second / 2);
  Sh(x.On("xdotool windowsize --usehints " + Window() + " 80 25"));
  ASSERT_TRUE(WaitUntil([&] { return ShowsTheProgram(); })) << "the title screen once the window is 80 x 25: "
                                                            << Described();
  Key("space");
  ASSERT_TRUE(WaitUntil([&] { return Colours()[kYellow] > 2000; })) << "the main menu";
  Key("alt+1");
  EXPECT_TRUE(WaitUntil([&] { return Window().empty(); })) << "Alt+1 quits";
}

}  // namespace
}  // namespace tlx::e2e
