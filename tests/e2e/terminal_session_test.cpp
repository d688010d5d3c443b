// The real tlx binary in a real terminal (tmux, 80 x 25, TERM=xterm-256color), driven as a person
// would: keys sent in, the pane read back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "support/shell_command.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::Q;
using testing::Quote;
using testing::Sh;
using testing::ToolRun;

bool HaveTmux() { return testing::Have("tmux"); }

// One tmux server of its own, with one 80 x 25 pane running a plain shell in `dir`.
class Tmux {
 public:
  explicit Tmux(const fs::path& dir) {
    static std::atomic<int> counter{0};
    socket_ = "tlx-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // A plain sh without line editing of its own: it reads lines in the terminal's own modes, so a
    // terminal left in the program's modes shows.
    std::string shell = "env PS1='$ ' ENV= sh -i";
    Run("new-session -d -s main -x 80 -y 25 -c " + Quote(dir.string()) + " " + Quote(shell));
    Run("set -g window-size manual");
  }
  ~Tmux() { Run("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Run(const std::string& args) {
    return Sh("env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args);
  }
  // Types text as it stands, then the named keys (tmux key names: Enter, Escape, F1, M-1, C-z).
  void Type(const std::string& text) { Run("send-keys -t main -l " + Quote(text)); }
  void Keys(const std::string& names) { Run("send-keys -t main " + names); }
  void Command(const std::string& line) {
    Type(line);
    Keys("Enter");
  }
  std::string Screen() { return Run("capture-pane -p -t main"); }
  std::string ScreenWithColours() { return Run("capture-pane -p -e -t main"); }
  bool OnAlternateScreen() { return Run("display -p -t main '#{alternate_on}'").rfind("1", 0) == 0; }

  // Polls the pane until `ready` holds; false after a generous time.
  bool WaitUntil(const std::function<bool(const std::string&)>& ready) {
    auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      if (ready(Screen())) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  bool WaitFor(const std::string& text) {
    return WaitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  bool WaitGone(const std::string& text) {
    return WaitUntil([&](const std::string& s) { return s.find(text) == std::string::npos; });
  }
  // The shell has the terminal back and reads lines as it should.
  bool ShellWorks() {
    Command("echo ok-$((1+1))");
    return WaitFor("ok-2") && !OnAlternateScreen();
  }

 private:
  std::string socket_;
};

// The SGR parameters that occur in a capture with colours.
std::set<std::string> SgrParameters(const std::string& capture) {
  std::set<std::string> out;
  static const std::regex kSgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(capture.begin(), capture.end(), kSgr); it != std::sregex_iterator(); ++it) {
    std::string params = (*it)[1];
    size_t start = 0;
    for (;;) {
      size_t semi = params.find(';', start);
      out.insert(params.substr(start, semi - start));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  }
  return out;
}

class TerminalSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    dir = temp.Path() / "T";
    const ToolRun made = testing::NewSystem(dir);
    ASSERT_EQ(made.status, 0) << made.output;
  }
  // Completes the installation without a terminal, so that the next start goes to the main menu.
  void Install() {
    const ToolRun installed = testing::FinishInstallation(dir);
    ASSERT_EQ(installed.status, 0) << installed.output;
  }
  // The locale is said, since what characters go out depends on it.
  void StartTlx(Tmux& tmux, const std::string& env = "TERM=xterm-256color LANG=C.UTF-8") {
    ASSERT_TRUE(tmux.WaitFor("$")) << "no shell prompt";
    tmux.Command("clear; " + env + " " + Quote(TLX_BINARY));
  }
  void ToMainMenu(Tmux& tmux, const std::string& env = "TERM=xterm-256color LANG=C.UTF-8") {
    StartTlx(tmux, env);
    ASSERT_TRUE(tmux.WaitFor("Press any Key to Continue")) << tmux.Screen();
    tmux.Keys("Space");
    ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();
  }

  testing::TempDir temp;
  fs::path dir;
};

TEST_F(TerminalSession, FirstRunInstallsAndLeavesItsLastScreenReadable) {
  Tmux tmux(dir);
  StartTlx(tmux);
  ASSERT_TRUE(tmux.WaitFor("Press any Key to Continue")) << tmux.Screen();
  std::string title = tmux.Screen();
  EXPECT_NE(title.find("SHARE MONITORING & ANALYSIS PROGRAM"), std::string::npos) << title;
  EXPECT_NE(title.find("\u2554\u2550\u2550"), std::string::npos) << "box characters as Unicode";
  EXPECT_TRUE(tmux.OnAlternateScreen());

  tmux.Keys("x");
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string& s) {
    return s.find("Installation Complete") != std::string::npos && !tmux.OnAlternateScreen();
  })) << tmux.Screen();
  ASSERT_TRUE(tmux.ShellWorks()) << tmux.Screen();
  std::string after = tmux.Screen();
  EXPECT_NE(after.find("Installation Complete"), std::string::npos) << after;
  EXPECT_NE(after.find("Congratulations. Welcome to TRENDLEX"), std::string::npos) << after;
  EXPECT_NE(after.find(" (CD\\T) and type TLX (return)."), std::string::npos) << after;

  // The second start goes to the main menu.
  tmux.Command("clear");
  ASSERT_TRUE(tmux.WaitGone("ok-2"));
  ToMainMenu(tmux);
}

// Graphics screens inside tmux are shown as symbols: braille dots and blocks for the lines, the text
// written over the graph as its characters, and nothing left once the graph is left.
TEST_F(TerminalSession, AGraphShowsAsSymbolsWithItsTextAndLeavesNoRemnants) {
  dir = temp.Path() / "demo";
  const ToolRun made = testing::RunDemo(Q(dir));
  ASSERT_EQ(made.status, 0) << made.output;
  Tmux tmux(dir);
  ToMainMenu(tmux);
  tmux.Keys("F10");
  ASSERT_TRUE(tmux.WaitFor("Historic Graph Plotting Routine")) << tmux.Screen();
  tmux.Keys("F2");
  ASSERT_TRUE(tmux.WaitFor("What Share No.")) << tmux.Screen();
  tmux.Type("2");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("CHOOSE GRAPH OPTION")) << tmux.Screen();
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitFor("CHOOSE PERIOD FOR GRAPH")) << tmux.Screen();
  tmux.Type("F");
  ASSERT_TRUE(tmux.WaitFor("Otherwise enter RETURN")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor(" Date")) << tmux.Screen();
  // The readout row under the date line ends in the graph's verdict.
  ASSERT_TRUE(tmux.WaitUntil([](const std::string& s) { return std::regex_search(s, std::regex("(Buy|Sell|Hold) *\n")); }))
      << tmux.Screen();
  const std::string graph = tmux.Screen();
  EXPECT_NE(graph.find("Moving Averages Graph of Coy No. 2"), std::string::npos) << graph;
  EXPECT_TRUE(std::regex_search(graph, std::regex(" Date[0-9]{2}/[0-9]{2}/[0-9]{2} "))) << graph;
  // Braille dots (U+2800..U+28FF, UTF-8 E2 A0..A3) or block elements (U+2580..U+259F, E2 96) draw the lines.
  int symbols = 0;
  for (size_t i = 0; i + 1 < graph.size(); ++i) {
    const auto b0 = static_cast<uint8_t>(graph[i]), b1 = static_cast<uint8_t>(graph[i + 1]);
    symbols += b0 == 0xE2 && ((b1 >= 0xA0 && b1 <= 0xA3) || b1 == 0x96);
  }
  EXPECT_GT(symbols, 100) << graph;
  EXPECT_EQ(graph.find("\x1bP"), std::string::npos);

  // Any other key leaves the graph: the option menu is drawn on a clean screen.
  tmux.Type("q");
  ASSERT_TRUE(tmux.WaitFor("CHOOSE GRAPH OPTION")) << tmux.Screen();
  const std::string menu = tmux.Screen();
  EXPECT_EQ(menu.find("\xe2\xa0"), std::string::npos) << "no braille left: " << menu;
  EXPECT_EQ(menu.find(" Date"), std::string::npos) << menu;
}

TEST_F(TerminalSession, MainMenuEscAndAltDigitQuit) {
  Install();
  Tmux tmux(dir);
  ToMainMenu(tmux);
  std::string menu = tmux.Screen();
  EXPECT_NE(menu.find("Select Menu Choice BY FUNCTION KEY"), std::string::npos) << menu;
  // Yellow on blue: PC colour 14 on 1 as bright yellow (93) on blue (44), not red (41).
  std::set<std::string> sgr = SgrParameters(tmux.ScreenWithColours());
  EXPECT_TRUE(sgr.count("93")) << tmux.ScreenWithColours();
  EXPECT_TRUE(sgr.count("44"));
  EXPECT_FALSE(sgr.count("41"));

  // Into a routine, and Esc brings the main menu back.
  tmux.Keys("F5");
  ASSERT_TRUE(tmux.WaitFor("Share Addition Routine")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("TRENDLEX MAIN MENU"), std::string::npos);
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Share Addition Routine"), std::string::npos);

  // Esc at the menu redraws it, and Alt+1 is F1.
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU"));
  std::this_thread::sleep_for(100ms);  // more than the Esc delay: Esc and Alt+1 stay two keys
  tmux.Keys("M-1");
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string& s) {
    return s.find("    Program Terminated   ") != std::string::npos && !tmux.OnAlternateScreen();
  })) << tmux.Screen();
  ASSERT_TRUE(tmux.ShellWorks()) << tmux.Screen();
  std::string after = tmux.Screen();
  EXPECT_NE(after.find("    Program Terminated   "), std::string::npos) << after;
  EXPECT_NE(after.find("SHARE MONITORING & ANALYSIS PROGRAM"), std::string::npos) << after;
}

TEST_F(TerminalSession, AKeptPrintJobIsNamedInTheTitleAndOnceOnTheMainMenu) {
  // A demonstration system of three shares, and a signal listing of them (F3, F3).
  const fs::path demo = temp.Path() / "demo";
  const ToolRun made = testing::RunDemo(Q(demo) + " --seed 3 --shares 3 --periods 30 --end 2026-12-18");
  ASSERT_TRUE(fs::exists(demo / "PARAM.T")) << made.output;
  Tmux tmux(demo);
  ASSERT_TRUE(tmux.WaitFor("$")) << "no shell prompt";
  tmux.Command("clear; TERM=xterm-256color LANG=C.UTF-8 " + Quote(TLX_BINARY) + " --date 2026-12-24");
  ASSERT_TRUE(tmux.WaitFor("Press any Key to Continue")) << tmux.Screen();
  tmux.Keys("Space");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Printed:"), std::string::npos);
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.WaitFor("Price & Signal Print Routine")) << tmux.Screen();
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.WaitFor("Enter Week Range.")) << tmux.Screen();
  for (const char* answer : {"2", "30", "1", "3"}) {
    tmux.Type(answer);
    tmux.Keys("Enter");
  }
  const std::string kept = "prints/0001-2026-12-24-signal-listing.pdf";
  ASSERT_TRUE(tmux.WaitFor("Printed: " + kept)) << tmux.Screen();
  ASSERT_TRUE(fs::exists(demo / kept));
  // On the menu's last row inside its frame, where the menu has nothing of its own.
  const std::string menu = tmux.Screen();
  const size_t at = menu.find("\u2551 Printed: " + kept + " ");
  ASSERT_NE(at, std::string::npos) << menu;
  const size_t end = menu.find('\n', at);
  EXPECT_EQ(menu.substr(end - 3, 3), "\u2551") << menu;
  EXPECT_EQ(menu.substr(end + 1, 4), " \u255a") << "the row above the frame's bottom line\n" << menu;
  EXPECT_NE(menu.find("Select Menu Choice BY FUNCTION KEY"), std::string::npos);
  EXPECT_EQ(tmux.Run("display -p -t main '#{pane_title}'"), "tlx: printed to " + kept + "\n");
  // Said once: the next menu has its own last row again.
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.WaitFor("Price & Signal Print Routine")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("Printed:"), std::string::npos) << tmux.Screen();
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitFor("Program Terminated")) << tmux.Screen();
}

TEST_F(TerminalSession, AClickOnAMenuLineIsItsKey) {
  Install();
  Tmux tmux(dir);
  ToMainMenu(tmux);
  EXPECT_EQ(tmux.Run("display -p -t main '#{mouse_any_flag}#{mouse_sgr_flag}'").substr(0, 2), "11")
      << "mouse reporting is on while the program runs";
  // A click where there is no menu line does nothing; one on "Add New Shares." (row 12, column 15,
  // as the terminal counts them) opens share addition. The press and the release are sent as the
  // terminal reports them in the SGR mouse mode the program turned on.
  tmux.Type("\x1b[<0;30;4M\x1b[<0;30;4m");
  std::this_thread::sleep_for(200ms);
  EXPECT_NE(tmux.Screen().find("TRENDLEX MAIN MENU"), std::string::npos) << tmux.Screen();
  tmux.Type("\x1b[<0;15;12M\x1b[<0;15;12m");
  ASSERT_TRUE(tmux.WaitFor("Share Addition Routine")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string& s) {
    return s.find("    Program Terminated   ") != std::string::npos && !tmux.OnAlternateScreen();
  })) << tmux.Screen();
  EXPECT_EQ(tmux.Run("display -p -t main '#{mouse_any_flag}#{mouse_sgr_flag}'").substr(0, 2), "00")
      << "mouse reporting is off again";
}

TEST_F(TerminalSession, EightColourTerminfoStillGetsBrightColoursAndNoBold) {
  Install();
  Tmux tmux(dir);
  ToMainMenu(tmux, "TERM=xterm LANG=C.UTF-8");
  std::set<std::string> sgr = SgrParameters(tmux.ScreenWithColours());
  EXPECT_TRUE(sgr.count("93")) << tmux.ScreenWithColours();  // bright yellow menu text
  EXPECT_FALSE(sgr.count("1")) << "no bold for brightness";
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitFor("Program Terminated")) << tmux.Screen();
}

TEST_F(TerminalSession, ALocaleWithoutUtf8GetsTheTerminalsOwnCharacters) {
  Install();
  Tmux tmux(dir);
  // The terminal's line-drawing set where terminfo names one (tmux keeps its cells as line drawing,
  // which a capture with attributes shows as Shift Out before them); plain ASCII without one.
  // xterm's set is chosen by its smacs alone; tmux's and screen's smacs is Shift Out, which needs
  // the set designated first (enacs).
  std::string menu;
  for (const std::string term : {"xterm-256color", "tmux-256color", "screen"}) {
    SCOPED_TRACE(term);
    ToMainMenu(tmux, "TERM=" + term + " LC_ALL=C");
    menu = tmux.ScreenWithColours();
    EXPECT_NE(menu.find("\x0elqqqqqqqq"), std::string::npos) << menu;
    for (unsigned char c : menu) EXPECT_LT(c, 0x80) << menu;
    tmux.Keys("F1");
    ASSERT_TRUE(tmux.WaitFor("Program Terminated")) << tmux.Screen();
    tmux.Command("clear");
  }
  ToMainMenu(tmux, "TERM=no-such-terminal LC_ALL=C");
  menu = tmux.Screen();
  EXPECT_NE(menu.find("+======"), std::string::npos) << menu;
  EXPECT_NE(menu.find("|          Quit."), std::string::npos) << menu;
  for (unsigned char c : menu) EXPECT_LT(c, 0x80) << menu;
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitFor("Program Terminated")) << tmux.Screen();
}

TEST_F(TerminalSession, StopAndContinueThenF1) {
  Install();
  Tmux tmux(dir);
  ToMainMenu(tmux);
  tmux.Keys("C-z");
  ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Screen();
  ASSERT_TRUE(tmux.ShellWorks()) << tmux.Screen();
  tmux.Command("fg");
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string& s) {
    return s.find("TRENDLEX MAIN MENU") != std::string::npos && tmux.OnAlternateScreen();
  })) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Invoke Historic Graph Routines."), std::string::npos) << "repainted whole";

  tmux.Keys("F1");
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string& s) {
    return s.find("    Program Terminated   ") != std::string::npos && !tmux.OnAlternateScreen();
  })) << tmux.Screen();
  ASSERT_TRUE(tmux.ShellWorks()) << tmux.Screen();
}

// bash's "kill %1" of a stopped tlx sends SIGTERM and then SIGCONT (done here by hand, as the test's
// shell may be another): continued in the background, tlx must not take the terminal (it would be
// stopped again, the SIGTERM held); it ends.
TEST_F(TerminalSession, AStoppedProgramEndsOnTheShellsKill) {
  Install();
  Tmux tmux(dir);
  ToMainMenu(tmux);
  tmux.Keys("C-z");
  ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Screen();
  tmux.Command("kill -TERM %1; kill -CONT %1; sleep 0.5; jobs; echo listed-$((1+1))");
  ASSERT_TRUE(tmux.WaitFor("listed-2")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Terminated"), std::string::npos) << tmux.Screen();
  ASSERT_TRUE(tmux.ShellWorks()) << tmux.Screen();
}

TEST_F(TerminalSession, SmallTerminalNoticeAndInterrupt) {
  Install();
  Tmux tmux(dir);
  ToMainMenu(tmux);
  tmux.Run("resize-window -t main -x 70 -y 20");
  ASSERT_TRUE(tmux.WaitFor("at least 80x25")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("TRENDLEX MAIN MENU"), std::string::npos);
  tmux.Run("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();
  EXPECT_EQ(tmux.Screen().find("at least 80x25"), std::string::npos);

  tmux.Keys("C-c");
  ASSERT_TRUE(tmux.ShellWorks()) << tmux.Screen();
  // Echo and line editing are back.
  tmux.Type("echo typed-");
  ASSERT_TRUE(tmux.WaitFor("$ echo typed-")) << tmux.Screen();
  tmux.Keys("BSpace");
  tmux.Command("x");
  ASSERT_TRUE(tmux.WaitUntil([](const std::string& s) {
    size_t first = s.find("typedx");
    return first != std::string::npos && s.find("typedx", first + 1) != std::string::npos;
  })) << tmux.Screen();
}

// F9 with no folder for the drive: the disk is said to be missing and looked for again after each
// key, so a disk put in then is imported; Esc at the notice goes back to the main menu with nothing
// written.
TEST_F(TerminalSession, ImportWaitsForAMissingDataDiskUntilItIsThereOrEsc) {
  dir = temp.Path() / "T";
  fs::remove_all(dir);
  ToolRun made = testing::RunDemo("--shares 6 --periods 30 --end 2026-06-10 " + Q(dir));
  ASSERT_EQ(made.status, 0) << made.output;
  const fs::path diskA = temp.Path() / "A";
  Tmux tmux(dir);
  ToMainMenu(tmux, "TERM=xterm-256color LANG=C.UTF-8 env -u TLX_DRIVE_A -u TLX_DRIVE_B");

  tmux.Keys("F9");
  ASSERT_TRUE(tmux.WaitFor("What is source drive to read data from ?")) << tmux.Screen();
  tmux.Type("A");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Ensure that floppy disc")) << tmux.Screen();
  tmux.Keys("Space");
  const std::string notice = "No data disk in drive A: (" + diskA.string() + ")";
  ASSERT_TRUE(tmux.WaitFor("Press any key to continue.")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find(notice), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Error no"), std::string::npos) << screen;
  // The disk goes in; the next key finds it.
  made = testing::RunDemo("--seed 5 --shares 3 --periods 30 --end 2026-06-10 " + Q(diskA));
  ASSERT_EQ(made.status, 0) << made.output;
  tmux.Keys("Space");
  ASSERT_TRUE(tmux.WaitFor("Additional Data Import Routine Complete")) << tmux.Screen();
  tmux.Keys("Space");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();

  // Drive B has no folder: Esc at its notice goes back to the main menu, nothing written.
  const std::string param = testing::Sh("cat " + Quote((dir / "PARAM.T").string()));
  const std::string prices = testing::Sh("md5sum < " + Quote((dir / "DB.T").string()));
  tmux.Keys("F9");
  ASSERT_TRUE(tmux.WaitFor("What is source drive to read data from ?")) << tmux.Screen();
  tmux.Type("b");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitFor("Ensure that floppy disc")) << tmux.Screen();
  tmux.Keys("Space");
  ASSERT_TRUE(tmux.WaitFor("No data disk in drive B: (" + (temp.Path() / "B").string() + ")")) << tmux.Screen();
  tmux.Keys("Space");
  ASSERT_TRUE(tmux.WaitUntil([](const std::string& s) {
    const size_t first = s.find("No data disk in drive B:");
    return first != std::string::npos && s.find("No data disk in drive B:", first + 1) != std::string::npos;
  })) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitFor("TRENDLEX MAIN MENU")) << tmux.Screen();
  EXPECT_EQ(testing::Sh("cat " + Quote((dir / "PARAM.T").string())), param);
  EXPECT_EQ(testing::Sh("md5sum < " + Quote((dir / "DB.T").string())), prices);
  EXPECT_FALSE(fs::exists(temp.Path() / "B"));
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.ShellWorks()) << tmux.Screen();
}

}  // namespace
}  // namespace tlx::e2e
