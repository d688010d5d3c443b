// The terminal front end on a pseudo-terminal: keys typed on the master side, frames read from a
// pipe (so that everything written is there to read at once).
#include "frontend/terminal_front_end.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frontend/png_file.h"
#include "platform/errors.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"
#include "support/temp_dir.h"

namespace tlx::frontend {
namespace {

using platform::CursorKey;
using platform::GraphicsScreen;
using platform::KeyEvent;
using platform::KeyKind;
using platform::TextScreen;

const std::string kEnter = "\x1b[?1049h";  // xterm's alternate screen
const std::string kLeave = "\x1b[?1049l";

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) std::abort();
    int out[2];
    if (pipe(out) != 0) std::abort();
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    outRead_ = out[0];
    outWrite_ = out[1];
    Resize(25, 80);
  }
  ~Pty() {
    for (int fd : {master_, slave_, outRead_, outWrite_}) close(fd);
  }
  void Resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Everything written to the terminal since the last call.
  std::string Output() {
    std::string out;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(outRead_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  TerminalOptions Options(const std::string& term = "xterm-256color") {
    TerminalOptions o;
    o.inputFd = slave_;
    o.outputFd = outWrite_;
    o.term = term;
    o.environment = {{"TERM", term}};
    o.frameClockMs = [this] { return clockMs; };
    return o;
  }

  // Stands still until a test moves it, so the frame rate tests do not depend on how fast the
  // machine is.
  int64_t clockMs = 1000;

 private:
  int master_ = -1;
  int slave_ = -1;
  int outRead_ = -1;
  int outWrite_ = -1;
};

void PutText(TextScreen& screen, int row, int col, const std::string& text, uint8_t attr = 0x07) {
  for (size_t i = 0; i < text.size(); ++i) screen.Put(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

size_t Count(const std::string& s, const std::string& part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// Field by field, since termios has no comparison of its own and may hold padding.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag;
}

// The front end is not a member: tests read the modes before it opens, choose its options and
// control when it is destroyed.
class TerminalFrontEndTest : public ::testing::Test {
 protected:
  TerminalFrontEndTest() : graphics([](int) { return true; }) {}
  Pty pty;
  TextScreen screen;
  GraphicsScreen graphics;
};

TEST_F(TerminalFrontEndTest, TakesTheTerminalAndGivesItBackWithTheLastScreen) {
  termios before = pty.Modes();
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    TerminalFrontEnd fe(pty.Options());
    termios running = pty.Modes();
    EXPECT_FALSE(running.c_lflag & (ICANON | ECHO));
    EXPECT_FALSE(running.c_iflag & (ICRNL | IXON));
    EXPECT_TRUE(running.c_lflag & ISIG) << "Ctrl+C and Ctrl+Z still signal";
    const std::string entered = pty.Output();
    EXPECT_EQ(entered.rfind(kEnter, 0), 0u);
    // Meta sends escape (its setting saved first), mouse clicks reported in the SGR form.
    EXPECT_NE(entered.find("\x1b[?1036s\x1b[?1036h"), std::string::npos);
    EXPECT_NE(entered.find("\x1b[?1000h\x1b[?1006h"), std::string::npos);

    PutText(screen, 21, 28, "    Program Terminated   ", 0x0E);
    fe.Show(platform::Frame(screen, graphics), true);
    EXPECT_NE(pty.Output().find("    Program Terminated"), std::string::npos);
    fe.Close(screen);
    EXPECT_TRUE(SameModes(pty.Modes(), before));
    std::string out = pty.Output();
    size_t leave = out.find(kLeave);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "cursor shown again";
    EXPECT_LT(out.find("\x1b[?1006l\x1b[?1000l\x1b[?1036r"), leave) << "mouse off, meta setting restored";
    // After the alternate screen, the last screen in place on the normal screen, and then only the
    // cursor put at its row.
    const std::string line = "\x1b[22;1H\x1b[37;40m" + std::string(28, ' ') + "\x1b[93m    Program Terminated";
    size_t text = out.find(line, leave);
    ASSERT_NE(text, std::string::npos) << out;
    EXPECT_EQ(out.find("\n", leave), std::string::npos) << "nothing scrolls";
    EXPECT_EQ(out.substr(text + line.size()), "\x1b[0m\x1b[1;1H") << "only the cursor after the text";
    fe.Close(screen);  // again: nothing happens
  }
  EXPECT_EQ(pty.Output(), "") << "the destructor after Close does nothing";
  EXPECT_TRUE(SameModes(pty.Modes(), before));
}

TEST_F(TerminalFrontEndTest, DestructorRestoresWithoutClose) {
  termios before = pty.Modes();
  {
    TerminalFrontEnd fe(pty.Options());
    fe.Show(platform::Frame(screen, graphics), true);
    pty.Output();
  }
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  std::string out = pty.Output();
  EXPECT_NE(out.find(kLeave), std::string::npos);
}

TEST_F(TerminalFrontEndTest, OnlyOneAtATime) {
  TerminalFrontEnd fe(pty.Options());
  // A terminal of its own, which shows that the limit is one front end per process and not one per
  // terminal.
  Pty other;
  EXPECT_THROW(TerminalFrontEnd second(other.Options()), std::runtime_error);
}

TEST_F(TerminalFrontEndTest, ReadsKeys) {
  TerminalFrontEnd fe(pty.Options());
  EXPECT_EQ(fe.ReadKey(0), std::nullopt) << "nothing typed";
  struct KeyCase {
    std::string bytes;
    KeyEvent key;
  };
  const KeyCase cases[] = {
      {"\x1bOP", KeyEvent::Function(1)},
      {"\x1b[21~", KeyEvent::Function(10)},
      {"\x1b" "5", KeyEvent::Function(5)},
      {"\x1b[A", KeyEvent::Cursor(CursorKey::kUp)},
      {"q", KeyEvent::Char('q')},
      {"\r", KeyEvent::Of(KeyKind::kEnter)},
      {"\x1b", KeyEvent::Of(KeyKind::kEsc)},
  };
  // The lone Esc has nothing after it, so ReadKey(-1) must end the Esc delay by itself and not
  // wait for another byte.
  for (const auto& c : cases) {
    pty.Type(c.bytes);
    auto key = fe.ReadKey(-1);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(platform::KeyName(*key), platform::KeyName(c.key));
  }
  pty.Type("ab");
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Char('a'));
  // Both letters can come in with one read, so a poll must hand out keys already decoded even when
  // the terminal has nothing new.
  EXPECT_EQ(fe.ReadKey(0), KeyEvent::Char('b')) << "already read";
}

TEST_F(TerminalFrontEndTest, UsesTheKeysOfTheTerminfoEntry) {
  // The decoder's built-in table drops these sequences, so F1 and F2 can come only from the
  // terminfo entry.
  TerminalFrontEnd fe(pty.Options("sun"));
  pty.Type("\x1b[224z\x1b[225z");
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Function(1));
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Function(2));
}

TEST_F(TerminalFrontEndTest, ColourCountFromTerminfo) {
  struct DepthCase {
    const char* term;
    ColourDepth depth;
  };
  // 16 colours wherever there is colour, "xterm" (8 in terminfo) and a terminal without an entry too.
  for (const auto& c : {DepthCase{"xterm-256color", ColourDepth::k16}, DepthCase{"xterm", ColourDepth::k16},
                        DepthCase{"linux", ColourDepth::k8}, DepthCase{"vt100", ColourDepth::kMono},
                        DepthCase{"no-such-terminal", ColourDepth::k16}}) {
    TerminalFrontEnd fe(pty.Options(c.term));
    EXPECT_EQ(fe.Depth(), c.depth) << c.term;
    fe.Close(screen);
  }
}

TEST_F(TerminalFrontEndTest, KeepsToTheFrameRateUnlessAskedToShowNow) {
  TerminalFrontEnd fe(pty.Options());
  screen.SetCursorVisible(false);
  fe.Show(platform::Frame(screen, graphics), false);
  EXPECT_NE(pty.Output(), "") << "the first frame goes out at once";

  PutText(screen, 0, 0, "progress 1");
  pty.clockMs += 5;
  fe.Show(platform::Frame(screen, graphics), false);
  PutText(screen, 0, 0, "progress 2");
  pty.clockMs += 5;
  fe.Show(platform::Frame(screen, graphics), false);
  EXPECT_EQ(pty.Output(), "") << "too soon after the last frame";
  fe.Show(platform::Frame(screen, graphics), true);
  EXPECT_EQ(pty.Output(), "\x1b[1;1Hprogress 2");

  PutText(screen, 0, 0, "progress 3");
  pty.clockMs += TerminalFrontEnd::kFrameIntervalMs - 1;
  fe.Show(platform::Frame(screen, graphics), false);
  EXPECT_EQ(pty.Output(), "");
  pty.clockMs += 1;
  fe.Show(platform::Frame(screen, graphics), false);
  EXPECT_EQ(pty.Output(), "\x1b[1;10H3");
  fe.Show(platform::Frame(screen, graphics), true);
  EXPECT_EQ(pty.Output(), "") << "nothing new";
}

TEST_F(TerminalFrontEndTest, CtrlLRepaintsEverything) {
  TerminalFrontEnd fe(pty.Options());
  PutText(screen, 3, 28, "TRENDLEX MAIN MENU");
  fe.Show(platform::Frame(screen, graphics), true);
  pty.Output();
  pty.Type("\x0c");
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Of(KeyKind::kRefresh));
  std::string out = pty.Output();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("TRENDLEX MAIN MENU"), std::string::npos);
  fe.Show(platform::Frame(screen, graphics), true);
  EXPECT_EQ(pty.Output(), "") << "already repainted";
}

TEST_F(TerminalFrontEndTest, SmallTerminalShowsANoticeUntilResized) {
  pty.Resize(24, 100);
  TerminalFrontEnd fe(pty.Options());
  PutText(screen, 3, 28, "TRENDLEX MAIN MENU");
  fe.Show(platform::Frame(screen, graphics), true);
  std::string out = pty.Output();
  // Asked once to grow to 25 rows (keeping its 100 columns); it does not, so the notice stays.
  EXPECT_EQ(Count(out, "\x1b[8;"), 1u) << out;
  EXPECT_NE(out.find("\x1b[8;25;100t"), std::string::npos) << out;
  EXPECT_NE(out.find("This terminal is 100x24 characters"), std::string::npos) << out;
  EXPECT_NE(out.find("-geometry 80x25"), std::string::npos) << out;
  EXPECT_EQ(out.find("TRENDLEX"), std::string::npos);

  PutText(screen, 5, 12, "Quit.");
  fe.Show(platform::Frame(screen, graphics), true);
  EXPECT_EQ(pty.Output(), "") << "the notice stays";

  pty.Type("x\x1bOP\x0c");  // typed blind: dropped, but Ctrl+L repaints the notice
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Of(KeyKind::kRefresh));
  EXPECT_NE(pty.Output().find("This terminal is 100x24"), std::string::npos);

  pty.Resize(25, 80);
  raise(SIGWINCH);
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Of(KeyKind::kRefresh));
  out = pty.Output();
  EXPECT_NE(out.find("TRENDLEX MAIN MENU"), std::string::npos);
  EXPECT_NE(out.find("Quit."), std::string::npos);
  pty.Type("y");
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Char('y'));

  pty.Resize(25, 79);
  raise(SIGWINCH);
  PutText(screen, 7, 12, "Carry out");
  pty.clockMs += TerminalFrontEnd::kFrameIntervalMs;
  fe.Show(platform::Frame(screen, graphics), false);
  out = pty.Output();
  EXPECT_NE(out.find("This terminal is 79x25"), std::string::npos) << "noticed by Show as well";
  EXPECT_EQ(out.find("\x1b[8;"), std::string::npos) << "the size is asked for only once";
}

TEST_F(TerminalFrontEndTest, SignalWithoutASizeChangeRepaintsNothing) {
  TerminalFrontEnd fe(pty.Options());
  fe.Show(platform::Frame(screen, graphics), true);
  pty.Output();
  raise(SIGWINCH);
  EXPECT_EQ(fe.ReadKey(0), std::nullopt);
  EXPECT_EQ(pty.Output(), "");
  pty.Resize(30, 100);
  raise(SIGWINCH);
  EXPECT_EQ(fe.ReadKey(0), KeyEvent::Of(KeyKind::kRefresh));
  EXPECT_EQ(fe.Rows(), 30);
  EXPECT_EQ(fe.Cols(), 100);
  EXPECT_NE(pty.Output().find("\x1b[2J"), std::string::npos);
}

TEST_F(TerminalFrontEndTest, ContinueRepaints) {
  TerminalFrontEnd fe(pty.Options());
  PutText(screen, 0, 0, "before the stop");
  fe.Show(platform::Frame(screen, graphics), true);
  pty.Output();
  raise(SIGCONT);
  EXPECT_EQ(fe.ReadKey(-1), KeyEvent::Of(KeyKind::kRefresh));
  EXPECT_NE(pty.Output().find("before the stop"), std::string::npos);
}

TEST_F(TerminalFrontEndTest, GraphicsModesShowAsCharacterCells) {
  TerminalFrontEnd fe(pty.Options());
  for (int mode : {2, 8, 9}) EXPECT_TRUE(fe.SupportsGraphicsMode(mode));
  for (int mode : {0, 1, 7, 10}) EXPECT_FALSE(fe.SupportsGraphicsMode(mode));
  fe.Show(platform::Frame(screen, graphics), true);
  pty.Output();
  graphics.SetMode(9, 0);
  for (int x = 0; x < 640; ++x) graphics.SetPixel(x, 0, 14);
  fe.Show(platform::Frame(screen, graphics), true);
  std::string out = pty.Output();
  EXPECT_NE(out.find("\x1b[93m\xe2\xa0\x89\xe2\xa0\x89"), std::string::npos) << "a yellow line of braille dots";
  graphics.SetTextMode();
  PutText(screen, 0, 0, "text again");
  fe.Show(platform::Frame(screen, graphics), true);
  EXPECT_NE(pty.Output().find("text again"), std::string::npos);
}

TEST_F(TerminalFrontEndTest, ASixelTerminalGetsPicturesOfChangedRowsAndTextTakesThemOff) {
  // The answers are there before the questions: the cell size, then the device attributes with 4.
  pty.Type("\x1b[6;16;8t\x1b[?63;1;2;4;6;9;15;22cq");
  TerminalFrontEnd fe(pty.Options("xterm"));
  EXPECT_EQ(GraphicsProtocolName(fe.Graphics()), "sixel");
  EXPECT_EQ(fe.Cell().width, 8);
  EXPECT_EQ(fe.Cell().height, 16);
  const std::string opening = pty.Output();
  EXPECT_NE(opening.find("\x1b[16t\x1b[c"), std::string::npos) << "the questions";
  EXPECT_EQ(fe.ReadKey(0)->ch, 'q') << "a key typed with the answers is kept";

  graphics.AttachText(&screen);
  graphics.SetMode(9, 0);
  graphics.Line(0, 10, 639, 10, 14);
  fe.Show(platform::Frame(screen, graphics), true);
  const std::string first = pty.Output();
  EXPECT_NE(first.find("\x1b[1;1H\x1bP0;1;0q\"1;1;640;400"), std::string::npos) << "the whole picture";
  // The 80 x 25 cells are painted in the graph's background first (black here), whatever the
  // terminal's own background is.
  EXPECT_EQ(Count(first, "\x1b[80X"), 25u);
  EXPECT_LT(first.find("40m"), first.find("\x1b[80X"));
  fe.Show(platform::Frame(screen, graphics), true);
  EXPECT_EQ(pty.Output(), "") << "an unchanged frame sends nothing";
  screen.Put(22, 1, '7', 0x0E);
  fe.Show(platform::Frame(screen, graphics), true);
  const std::string step = pty.Output();
  EXPECT_NE(step.find("\x1b[23;2H\x1bP0;1;0q\"1;1;8;16"), std::string::npos) << "only the changed cell";
  EXPECT_LT(step.size(), first.size() / 4);
  EXPECT_EQ(step.find("\x1b[80X"), std::string::npos) << "nothing cleared for a change";

  graphics.SetTextMode();
  PutText(screen, 0, 0, "text again");
  fe.Show(platform::Frame(screen, graphics), true);
  const std::string text = pty.Output();
  EXPECT_NE(text.find("\x1b[2J"), std::string::npos) << "the picture is cleared away";
  EXPECT_NE(text.find("text again"), std::string::npos);
  EXPECT_EQ(text.find("\x1bP"), std::string::npos);
}

TEST_F(TerminalFrontEndTest, KittyPicturesStandStillAndAreChangedInPlace) {
  pty.Type("\x1b[6;16;8t\x1b[?62;22c");
  TerminalFrontEnd fe(pty.Options("xterm-kitty"));
  ASSERT_EQ(GraphicsProtocolName(fe.Graphics()), "kitty");
  graphics.AttachText(&screen);
  graphics.SetMode(9, 0);
  graphics.SetColor(14, 1);
  graphics.Line(0, 10, 639, 10, 14);
  fe.Show(platform::Frame(screen, graphics), true);
  const std::string first = pty.Output();
  EXPECT_NE(first.find("\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,c=80,r=25"), std::string::npos) << "placed without moving the cursor";
  EXPECT_LT(first.find("44m"), first.find("\x1b[80X")) << "the cells painted in the graph's blue first";
  EXPECT_EQ(first.find("Price"), std::string::npos) << "kitty said it shows pictures: no text under them";
  for (int step = 0; step < 3; ++step) {
    graphics.Line(100 + step, 20, 100 + step, 300, 11);
    fe.Show(platform::Frame(screen, graphics), true);
    const std::string update = pty.Output();
    EXPECT_NE(update.find("\x1b_Ga=f,i=1,r=1"), std::string::npos) << step;
    EXPECT_EQ(update.find("a=d"), std::string::npos) << "nothing deleted: no black frame between";
    EXPECT_EQ(update.find("\x1b[2J"), std::string::npos);
    EXPECT_LT(update.size(), 2000u);
  }
  graphics.SetTextMode();
  fe.Show(platform::Frame(screen, graphics), true);
  EXPECT_NE(pty.Output().find("\x1b_Ga=d"), std::string::npos) << "text mode takes the picture off";
}

// A forced way the terminal did not say it has: the text of the graphics screen is written as text
// too, so that it stands where no picture comes up.
TEST_F(TerminalFrontEndTest, AForcedWayTheTerminalMayLackKeepsTheText) {
  const struct {
    GraphicsProtocol way;
    const char* da;
    bool text;
  } cases[] = {
      {GraphicsProtocol::kKitty, "\x1b[?65;1;2;6;22c", true},
      {GraphicsProtocol::kIterm2, "\x1b[?65;1;2;6;22c", true},
      {GraphicsProtocol::kSixel, "\x1b[?65;1;2;6;22c", true},
      {GraphicsProtocol::kSixel, "\x1b[?63;1;2;4;22c", false},
  };
  for (const auto& c : cases) {
    pty.Type(c.da);
    TerminalOptions o = pty.Options("xterm");
    o.graphics = c.way;
    TerminalFrontEnd fe(o);
    TextScreen text;
    GraphicsScreen g([](int) { return true; });
    g.AttachText(&text);
    g.SetMode(9, 0);
    PutText(text, 0, 2, "Graph", 0x0F);
    g.Line(0, 40, 639, 40, 14);
    fe.Show(platform::Frame(text, g), true);
    const std::string first = pty.Output();
    EXPECT_EQ(first.find("Graph") != std::string::npos, c.text) << GraphicsProtocolName(c.way);
    PutText(text, 24, 0, "107.5", 0x0F);
    fe.Show(platform::Frame(text, g), true);
    EXPECT_EQ(pty.Output().find("107.5") != std::string::npos, c.text) << GraphicsProtocolName(c.way);
    fe.Close(text);
    pty.Output();
  }
}

TEST_F(TerminalFrontEndTest, AGraphicsVariableThatNamesNoWayIsRefused) {
  TerminalOptions o = pty.Options("xterm");
  o.environment["TLX_GRAPHICS"] = "foo";
  try {
    TerminalFrontEnd fe(o);
    ADD_FAILURE() << "TLX_GRAPHICS=foo was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("TLX_GRAPHICS is auto, sixel, kitty, iterm2 or symbols"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(pty.Output(), "") << "the terminal was not taken";
  o.graphics = GraphicsProtocol::kSymbols;
  EXPECT_NO_THROW(TerminalFrontEnd{o}) << "the option goes before the variable";
}

TEST_F(TerminalFrontEndTest, ForcedSymbolsAskNothing) {
  TerminalOptions o = pty.Options("xterm");
  o.graphics = GraphicsProtocol::kSymbols;
  TerminalFrontEnd fe(o);
  EXPECT_EQ(pty.Output().find("\x1b[c"), std::string::npos);
  EXPECT_EQ(GraphicsProtocolName(fe.Graphics()), "symbols");
}

TEST_F(TerminalFrontEndTest, CtrlPSavesTheScreenAsAPictureAndSaysSoInTheTitle) {
  testing::TempDir dir;
  TerminalOptions o = pty.Options();
  o.graphics = GraphicsProtocol::kSymbols;
  o.printsDir = dir.Path() / "prints";
  TerminalFrontEnd fe(o);
  graphics.SetMode(8, 0);
  graphics.Line(0, 0, 639, 199, 12);
  fe.Show(platform::Frame(screen, graphics), true);
  pty.Output();
  pty.Type("\x10" "a");
  auto key = fe.ReadKey(200);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ch, 'a') << "the routines never see Ctrl+P";
  EXPECT_EQ(fe.LastNotice(), "tlx: screen saved as prints/screen-0001.png");
  EXPECT_NE(pty.Output().find("\x1b]2;tlx: screen saved as prints/screen-0001.png\x07"), std::string::npos);
  auto png = ReadPng(dir.Path() / "prints" / "screen-0001.png");
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 640);
  EXPECT_EQ(png->height, 400);
  const uint8_t* corner = png->rgb.data();
  EXPECT_EQ(corner[0], 0xFF) << "the line's first pixel, light red";
  EXPECT_EQ(corner[1], 0x55);
}

// A child process takes the terminal and goes out another way; the parent looks at what it left.
class TerminalFrontEndExit : public TerminalFrontEndTest {
 protected:
  // Runs `body` in a child with the front end open; returns the wait status.
  template <typename Body>
  int InChild(Body body, int waitOptions = 0) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);  // a group of its own, so that a stop is not lost on an orphaned group
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) signal(s, SIG_DFL);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      TerminalFrontEnd fe(pty.Options());
      PutText(screen, 0, 0, "running");
      fe.Show(platform::Frame(screen, graphics), true);
      body(fe);
      _exit(99);
    }
    child = pid;
    int status = 0;
    waitpid(pid, &status, waitOptions);
    return status;
  }
  pid_t child = -1;
};

TEST_F(TerminalFrontEndExit, EndSignalsRestoreTheTerminalAndEndTheProgram) {
  termios before = pty.Modes();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    int status = InChild([sig](TerminalFrontEnd&) { raise(sig); });
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(SameModes(pty.Modes(), before)) << sig;
    std::string out = pty.Output();
    size_t running = out.find("running");
    ASSERT_NE(running, std::string::npos);
    EXPECT_NE(out.find(kLeave, running), std::string::npos) << sig;
    EXPECT_NE(out.find("\x1b[?1000l", running), std::string::npos) << "mouse reporting off on " << sig;
  }
}

TEST_F(TerminalFrontEndExit, ExitRestoresTheTerminal) {
  termios before = pty.Modes();
  // std::exit does not destroy local objects, so the destructor of the front end does not run and
  // the terminal must be restored on the way through exit.
  int status = InChild([](TerminalFrontEnd&) { std::exit(3); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(SameModes(pty.Modes(), before));
  EXPECT_NE(pty.Output().find(kLeave), std::string::npos);
}

TEST_F(TerminalFrontEndExit, StopRestoresAndContinueTakesTheTerminalAgain) {
  termios before = pty.Modes();
  int status = InChild(
      [](TerminalFrontEnd& fe) {
        // Returns only after the parent has sent SIGCONT, so the read that follows is already part
        // of the continued run.
        raise(SIGTSTP);
        // Continued: the screen is drawn again.
        auto key = fe.ReadKey(-1);
        _exit(key && key->kind == KeyKind::kRefresh ? 0 : 1);
      },
      WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(SameModes(pty.Modes(), before)) << "the shell gets the terminal as it was";
  // Emptied before the continue, so that the text read afterwards holds only what the child wrote
  // once it was running again.
  std::string stopped = pty.Output();
  EXPECT_NE(stopped.find(kLeave, stopped.find("running")), std::string::npos);

  kill(child, SIGCONT);
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string continued = pty.Output();
  size_t enter = continued.find(kEnter);
  ASSERT_NE(enter, std::string::npos);
  // Searched from the enter sequence on: a repaint before it would land on the normal screen.
  EXPECT_NE(continued.find("running", enter), std::string::npos) << "repainted";
}

}  // namespace
}  // namespace tlx::frontend
