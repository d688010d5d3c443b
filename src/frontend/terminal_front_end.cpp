#include "frontend/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "platform/errors.h"
#include "platform/graphics_screen.h"
#include "platform/shared_library.h"
#include "platform/text_screen.h"

// Last: terminfo's header defines many short macro names.
#include <curses.h>
#include <term.h>

namespace tlx::frontend {
namespace {

using platform::CursorKey;
using platform::KeyEvent;
using platform::KeyKind;

// Everything the signal handlers touch: plain data, written before the handlers are installed.
struct TtyState {
  // Differs from active while the program is stopped: wanted stays 1 and active is 0, which tells
  // the handlers to take the terminal back on continuing.
  volatile sig_atomic_t wanted = 0;  // a front end is open: the terminal belongs to the program
  volatile sig_atomic_t active = 0;  // the program's modes are set (alternate screen, raw input)
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  int inFd = 0;
  int outFd = 1;
  termios saved{};
  termios raw{};
  // Fixed arrays, filled before the handlers are installed, because a handler must not allocate
  // memory or build strings.
  char enter[256] = {};
  size_t enterLength = 0;
  char leave[256] = {};
  size_t leaveLength = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
};

TtyState gTty;
TerminalFrontEnd* gOpen = nullptr;
bool gAtExitRegistered = false;

// Signals after which the program ends; their own action follows the restore.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Indexed by signal number, hence the size NSIG.
struct sigaction gOldActions[NSIG];

// Uses only write() and poll(), so signal handlers may call it. A short write moves on by the
// bytes taken and tries again with the rest.
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor has no room at the moment: wait up to 100 ms for some, then try
      // again, rather than spin.
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;  // the terminal has gone
    }
  }
}

// Async-signal-safe: puts the terminal back as it was found.
void LeaveTerminal() {
  // Makes a second call harmless, for instance Release() after a handler has already restored the
  // terminal.
  if (!gTty.active) return;
  WriteAll(gTty.outFd, gTty.leave, gTty.leaveLength);
  // TCSADRAIN lets the leave sequence go out before the modes change.
  tcsetattr(gTty.inFd, TCSADRAIN, &gTty.saved);
  // Cleared last: an end signal that arrives halfway through still finds it set and does the whole
  // restore again.
  gTty.active = 0;
}

// Async-signal-safe: takes the terminal (again).
void EnterTerminal() {
  // Done even when active is set. SIGSTOP cannot be caught, so after it active is still 1 although
  // a shell may have changed the modes meanwhile.
  tcsetattr(gTty.inFd, TCSADRAIN, &gTty.raw);
  if (!gTty.active) WriteAll(gTty.outFd, gTty.enter, gTty.enterLength);
  gTty.active = 1;
}

// Async-signal-safe: whether the program's process group has the terminal (a program continued in
// the background, as the shell's "kill %1" does before the signal is felt, must not take it: that
// would stop it again). A terminal that is not the process's controlling one (tcgetpgrp fails)
// stops nobody: there the program always counts as in the foreground.
bool InForeground() {
  const pid_t group = tcgetpgrp(gTty.inFd);
  return group < 0 || group == getpgrp();
}

// The pipe does not block, so a full one cannot hang a handler. A byte lost that way does no harm:
// those already there wake poll(), and the flags carry the news.
void Wake() {
  if (gTty.wakeWrite >= 0) {
    char c = 1;
    ssize_t ignored = write(gTty.wakeWrite, &c, 1);
    (void)ignored;
  }
}

// A signal is blocked while its own handler runs. Without this, raise() would only leave it
// pending until the handler returned.
void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnEndSignal(int sig) {
  int savedErrno = errno;
  if (gTty.active) {
    // Ends an escape sequence a frame may have left half-written.
    WriteAll(gTty.outFd, "\x18", 1);
  }
  LeaveTerminal();
  // With the default action back in place, raise() ends the process by the signal itself, so the
  // parent sees the true cause.
  signal(sig, SIG_DFL);
  Unblock(sig);
  raise(sig);
  errno = savedErrno;
  // Reached only if raise() returns. The status follows the shell convention: SIGTERM, 15, gives
  // 143.
  _exit(128 + sig);
}

// Declared ahead because OnStop() installs itself again through it.
void InstallHandler(int sig, void (*handler)(int));

void OnStop(int sig) {
  int savedErrno = errno;
  bool wasActive = gTty.active != 0;
  if (wasActive) WriteAll(gTty.outFd, "\x18", 1);
  LeaveTerminal();
  signal(sig, SIG_DFL);
  Unblock(sig);
  raise(sig);  // stops here until continued
  InstallHandler(sig, OnStop);
  if (gTty.wanted && InForeground()) {
    EnterTerminal();
    gTty.continued = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  if (gTty.wanted && InForeground()) {
    EnterTerminal();
    gTty.continued = 1;
    Wake();
  }
  errno = savedErrno;
}

// Only notes the change; TakeSignals() asks for the size later, outside the handler.
void OnResize(int) {
  int savedErrno = errno;
  gTty.resized = 1;
  Wake();
  errno = savedErrno;
}

void InstallHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // The handled signals wait for each other, so two handlers do not switch the terminal at once.
  // SIGCONT is left out so that OnContinue() can run while OnStop() is still in progress.
  for (int s : kEndSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kOtherSignals) {
    if (s != SIGCONT) sigaddset(&sa.sa_mask, s);
  }
  // Interrupted reads and writes resume by themselves. On Linux poll() still fails with EINTR,
  // which ReadKey() accepts.
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void InstallHandlers() {
  for (int s : kEndSignals) {
    sigaction(s, nullptr, &gOldActions[s]);
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (gOldActions[s].sa_handler != SIG_IGN) InstallHandler(s, OnEndSignal);
  }
  sigaction(SIGTSTP, nullptr, &gOldActions[SIGTSTP]);
  if (gOldActions[SIGTSTP].sa_handler != SIG_IGN) InstallHandler(SIGTSTP, OnStop);
  sigaction(SIGCONT, nullptr, &gOldActions[SIGCONT]);
  InstallHandler(SIGCONT, OnContinue);
  sigaction(SIGWINCH, nullptr, &gOldActions[SIGWINCH]);
  InstallHandler(SIGWINCH, OnResize);
}

// Puts back all the saved actions, including those of ignored signals that were left alone; for
// these it changes nothing.
void RestoreHandlers() {
  for (int s : kEndSignals) sigaction(s, &gOldActions[s], nullptr);
  for (int s : kOtherSignals) sigaction(s, &gOldActions[s], nullptr);
}

// Covers exit(), which does not run the destructors of local objects.
void AtExit() {
  if (gTty.active) LeaveTerminal();
}

void CopyInto(char (&buffer)[256], size_t& length, const std::string& s) {
  // Keeps at most 256 bytes and adds no terminating zero, so the length must go along with the
  // buffer.
  length = std::min(s.size(), sizeof buffer);
  std::memcpy(buffer, s.data(), length);
}

// ncurses' terminfo library, loaded once when the first terminal front end reads its terminal's
// entry (the other runs - headless, a window, the tools - never load it); nothing when it cannot be
// loaded, and the terminal then gets the ANSI defaults as one without an entry does.
struct Terminfo {
#define TLX_TERMINFO_FUNCTIONS(F) F(setupterm) F(tigetstr) F(tigetnum) F(set_curterm) F(del_curterm)
  TLX_TERMINFO_FUNCTIONS(TLX_LIBRARY_POINTER)

  static const Terminfo* Get() {
    static const std::optional<Terminfo> terminfo = Load();
    return terminfo ? &*terminfo : nullptr;
  }

 private:
  static std::optional<Terminfo> Load() {
    platform::SharedLibrary lib("libtinfo.so.6");
    Terminfo table;
    if (lib.Loaded() TLX_TERMINFO_FUNCTIONS(TLX_LIBRARY_RESOLVE)) return table;
    return std::nullopt;
  }
};

// A terminfo string capability with its padding ("$<5>") left out; empty when absent.
std::string Capability(const Terminfo& terminfo, const char* name) {
  char* s = terminfo.tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

constexpr const char* kModesOn = "\x1b[?1036s\x1b[?1036h\x1b[?1000h\x1b[?1006h";
constexpr const char* kModesOff = "\x1b[?1006l\x1b[?1000l\x1b[?1036r";
// Ctrl+P: the hard copy of the screen.
constexpr uint8_t kCtrlP = 16;

// The environment the choice of the graphics way looks at.
Environment GraphicsEnvironment(const TerminalOptions& options) {
  return options.environment.empty() ? ProcessEnvironment() : options.environment;
}

// What a terminal's terminfo entry gives the front end: its key sequences (into the decoder), the
// sequences that enter and leave its alternate screen and line-drawing set, and its colours.
struct TerminalCaps {
  std::string smcup, rmcup, enacs;
  LineDrawing lineSet;
  // Without an entry the terminal gets the ANSI colours.
  int colours = 8;
};

// Reads the terminfo entry of `term` (empty: $TERM's) for the terminal on `out`; a terminal without
// one gets ANSI defaults.
TerminalCaps ReadTerminfo(const std::string& term, int out, KeyDecoder& decoder) {
  TerminalCaps caps;
  const Terminfo* terminfo = Terminfo::Get();
  if (terminfo == nullptr) return caps;
  const Terminfo& ti = *terminfo;
  auto Capability = [&ti](const char* name) { return frontend::Capability(ti, name); };
  const char* termName = term.empty() ? nullptr : term.c_str();
  int err = 0;
  if (ti.setupterm(termName, out, &err) != OK) return caps;
  static const struct {
    const char* name;
    KeyEvent key;
  } kKeys[] = {
      {"kf1", KeyEvent::Function(1)},   {"kf2", KeyEvent::Function(2)},
      {"kf3", KeyEvent::Function(3)},   {"kf4", KeyEvent::Function(4)},
      {"kf5", KeyEvent::Function(5)},   {"kf6", KeyEvent::Function(6)},
      {"kf7", KeyEvent::Function(7)},   {"kf8", KeyEvent::Function(8)},
      {"kf9", KeyEvent::Function(9)},   {"kf10", KeyEvent::Function(10)},
      {"kf11", KeyEvent::Function(11)}, {"kf12", KeyEvent::Function(12)},
      {"kcuu1", KeyEvent::Cursor(CursorKey::kUp)},      {"kcud1", KeyEvent::Cursor(CursorKey::kDown)},
      {"kcub1", KeyEvent::Cursor(CursorKey::kLeft)},    {"kcuf1", KeyEvent::Cursor(CursorKey::kRight)},
      {"khome", KeyEvent::Cursor(CursorKey::kHome)},    {"kend", KeyEvent::Cursor(CursorKey::kEnd)},
      {"kpp", KeyEvent::Cursor(CursorKey::kPageUp)},    {"knp", KeyEvent::Cursor(CursorKey::kPageDown)},
      {"kich1", KeyEvent::Cursor(CursorKey::kInsert)},  {"kdch1", KeyEvent::Cursor(CursorKey::kDelete)},
      {"kent", KeyEvent::Of(KeyKind::kEnter)},
  };
  for (const auto& k : kKeys) {
    std::string seq = Capability(k.name);
    if (!seq.empty()) decoder.AddSequence(seq, k.key);
  }
  caps.smcup = Capability("smcup");
  caps.rmcup = Capability("rmcup");
  // Where the line-drawing set is a second character set (tmux, screen, the Linux console, vt100:
  // smacs is Shift Out), enacs designates it first; without it the lines come out as letters.
  caps.enacs = Capability("enacs");
  caps.lineSet = LineDrawing{Capability("smacs"), Capability("rmacs"), Capability("acsc")};
  caps.colours = ti.tigetnum("colors");
  ti.del_curterm(ti.set_curterm(nullptr));
  return caps;
}

// The terminal's raw mode: each key as it is typed, without echo.
termios RawMode(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // ISIG stays: Ctrl+C ends the program and Ctrl+Z stops it, through the front end's handlers.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The pipe that wakes the wait for a key from a signal handler: both ends non-blocking, and closed
// in a program started from this one.
std::array<int, 2> WakePipe() {
  int wake[2];
  if (pipe(wake) != 0) throw std::runtime_error("cannot make a pipe");
  for (int fd : wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return {wake[0], wake[1]};
}

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(const TerminalOptions& options) : options_(options) {
  if (gOpen != nullptr) throw std::runtime_error("the terminal is already open");
  const int in = options_.inputFd;
  const int out = options_.outputFd;
  termios saved{};
  if (!isatty(in) || tcgetattr(in, &saved) != 0) throw std::runtime_error("the input is not a terminal");
  if (options_.graphics == GraphicsProtocol::kAuto) {
    // A word the variable cannot mean is refused, as the option refuses it.
    const Environment env = GraphicsEnvironment(options_);
    auto named = env.find("TLX_GRAPHICS");
    if (named != env.end() && !named->second.empty() && !ParseGraphicsProtocol(named->second)) {
      throw std::runtime_error("TLX_GRAPHICS is auto, sixel, kitty, iterm2 or symbols, not \"" + named->second + "\"");
    }
  }

  // What the terminal is, from its terminfo entry; a terminal without one gets ANSI defaults.
  const TerminalCaps caps = ReadTerminfo(options_.term, out, decoder_);
  std::string term = options_.term;
  if (term.empty() && std::getenv("TERM") != nullptr) term = std::getenv("TERM");
  OutputStyle style;
  style.depth = ChooseColourDepth(term, caps.colours, options_.colours);
  style.charset = options_.charset.value_or(UserCharset());
  decoder_.SetLatin1Input(style.charset == Charset::kLatin1);
  style.lineDrawing = caps.lineSet;
  style.blinkAsBrightBackground = options_.blinkAsBrightBackground;
  output_.SetStyle(style);
  altScreen_ = !caps.smcup.empty();

  const termios raw = RawMode(saved);
  const std::array<int, 2> wake = WakePipe();

  gTty.inFd = in;
  gTty.outFd = out;
  gTty.saved = saved;
  gTty.raw = raw;
  gTty.wakeRead = wake[0];
  gTty.wakeWrite = wake[1];
  gTty.resized = 0;
  gTty.continued = 0;
  // Autowrap off while running, so a cell in the last column never scrolls the screen.
  // The title is saved on the terminal's title stack while the program may change it (Ctrl+P);
  // xterm's meta-sends-escape is saved and set, and mouse clicks reported, while running.
  CopyInto(gTty.enter, gTty.enterLength,
           caps.smcup + (style.charset == Charset::kUtf8 ? std::string() : caps.enacs) + "\x1b[?7l\x1b[?25l\x1b[22;0t" +
               kModesOn);
  CopyInto(gTty.leave, gTty.leaveLength,
           std::string(kModesOff) + caps.lineSet.off + "\x1b[0m\x1b[?25h\x1b[?7h\x1b[23;0t" + caps.rmcup);
  if (!gAtExitRegistered) {
    std::atexit(AtExit);
    gAtExitRegistered = true;
  }
  gOpen = this;
  open_ = true;
  gTty.wanted = 1;
  InstallHandlers();
  EnterTerminal();
  QuerySize();
  RequestSize();
  ChooseGraphics();
}

void TerminalFrontEnd::RequestSize() {
  if (!TooSmall() || sizeRequested_) return;
  sizeRequested_ = true;
  Write("\x1b[8;" + std::to_string(std::max(rows_, kMinRows)) + ";" + std::to_string(std::max(cols_, kMinCols)) + "t");
}

void TerminalFrontEnd::ChooseGraphics() {
  const Environment env = GraphicsEnvironment(options_);
  GraphicsProtocol option = options_.graphics;
  if (option == GraphicsProtocol::kAuto) {
    if (auto named = ParseGraphicsProtocol(env.count("TLX_GRAPHICS") ? env.at("TLX_GRAPHICS") : "")) option = *named;
  }
  TerminalAnswers answers;
  if (option != GraphicsProtocol::kSymbols) {
    // The cell size first, then the device attributes, whose answer (every terminal answers it)
    // comes last and ends the wait.
    Write("\x1b[16t\x1b[c");
    const int64_t deadline = SteadyMs() + kAnswerTimeoutMs;
    while (!answers.deviceAttributes) {
      while (auto r = decoder_.NextReply()) {
        if (r->kind == TerminalReply::Kind::kDeviceAttributes && r->marker == '?') answers.deviceAttributes = r->params;
        if (r->kind == TerminalReply::Kind::kWindowReport && r->params[0] == 6 && !cellFromWindow_ &&
            r->params[1] > 0 && r->params[2] > 0) {
          cell_ = {r->params[2], r->params[1]};
        }
      }
      const int64_t left = deadline - SteadyMs();
      if (answers.deviceAttributes || left <= 0) break;
      pollfd p{options_.inputFd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[512];
      ssize_t n = read(options_.inputFd, buffer, sizeof buffer);
      if (n > 0) decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), SteadyMs());
      else if (n == 0) break;
    }
  }
  const GraphicsProtocol chosen = ChooseGraphicsProtocol(env, answers, option);
  pictures_ = std::make_unique<PictureEncoder>(chosen);
  // A picture way the terminal may lack (forced where the terminal did not say it has it) shows the
  // text of graphics screens as text as well, under the picture: where no picture comes up, the
  // title and the readout still stand.
  textUnderPicture_ = pictures_->IsPixelProtocol() && ChooseGraphicsProtocol(env, answers, GraphicsProtocol::kAuto) != chosen;
}

void TerminalFrontEnd::TakeReplies() {
  while (auto r = decoder_.NextReply()) {
    // A cell size that answers late still serves the next pictures.
    if (r->kind == TerminalReply::Kind::kWindowReport && r->params[0] == 6 && !cellFromWindow_ && r->params[1] > 0 &&
        r->params[2] > 0 && (r->params[2] != cell_.width || r->params[1] != cell_.height)) {
      cell_ = {r->params[2], r->params[1]};
      dirty_ = true;
    }
  }
}

TerminalFrontEnd::~TerminalFrontEnd() { Release(nullptr); }

void TerminalFrontEnd::Close(const platform::TextScreen& lastScreen) { Release(&lastScreen); }

void TerminalFrontEnd::Release(const platform::TextScreen* lastScreen) {
  if (!open_) return;
  open_ = false;
  gTty.wanted = 0;
  if (gTty.active) TakePictureOff();
  LeaveTerminal();
  if (lastScreen != nullptr) {
    // The last screen, in place on the normal screen (it replaces the last frame where there is no
    // alternate screen).
    Write(output_.ScreenText(*lastScreen));
  }
  RestoreHandlers();
  close(gTty.wakeRead);
  close(gTty.wakeWrite);
  gTty.wakeRead = gTty.wakeWrite = -1;
  gOpen = nullptr;
}

int64_t TerminalFrontEnd::FrameNow() const { return options_.frameClockMs ? options_.frameClockMs() : SteadyMs(); }

void TerminalFrontEnd::QuerySize() {
  winsize ws{};
  if ((ioctl(options_.outputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) ||
      (ioctl(options_.inputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
    if (ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      cell_ = {ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row};
      cellFromWindow_ = true;
    }
  } else {
    rows_ = kMinRows;
    cols_ = kMinCols;
  }
}

bool TerminalFrontEnd::TakeSignals() {
  if (!gTty.resized && !gTty.continued) return false;
  char drain[64];
  while (read(gTty.wakeRead, drain, sizeof drain) > 0) {
  }
  bool continued = gTty.continued != 0;
  gTty.continued = 0;
  gTty.resized = 0;
  int oldRows = rows_, oldCols = cols_;
  QuerySize();
  RequestSize();
  bool sizeChanged = rows_ != oldRows || cols_ != oldCols;
  if (!continued && !sizeChanged) return false;
  output_.Invalidate();
  noticeShown_ = false;
  dirty_ = true;
  return true;
}

void TerminalFrontEnd::Write(const std::string& bytes) {
  if (!bytes.empty()) WriteAll(options_.outputFd, bytes.data(), bytes.size());
}

void TerminalFrontEnd::Paint() {
  if (TooSmall()) {
    if (!noticeShown_) Write(output_.Notice(cols_, rows_));
    noticeShown_ = true;
    return;
  }
  noticeShown_ = false;
  if (haveGrid_) Write(output_.Frame(grid_));
}

void TerminalFrontEnd::TakePictureOff() {
  if (!pictureShown_) return;
  // Clearing the screen takes sixel and iTerm2 pictures with it; kitty's are deleted.
  Write(pictures_->RemovePictures() + "\x1b[0m\x1b[H\x1b[2J");
  output_.Invalidate();
  pictureShown_ = false;
  pictures_->Forget();
}

OutGrid TerminalFrontEnd::ShadowGrid(const platform::Frame& frame) const {
  OutGrid grid(platform::TextScreen::kRows, platform::TextScreen::kCols);
  const uint8_t background = frame.Graphics().DisplayColour(0);
  for (OutCell& cell : grid.cells) cell.bg = background;
  OverlayShadow(grid, frame);
  return grid;
}

void TerminalFrontEnd::SendPicture(const platform::Frame& frame, bool whole) {
  // A picture that reaches the terminal's last line must not move the cursor below it, which
  // would scroll the screen.
  const bool lastLineScrolls = rows_ <= platform::TextScreen::kRows;
  std::string out;
  if (!pictureShown_ || whole) {
    // The screen is cleared, and the 80 x 25 cells painted in the graph's background, so that no
    // strip of the terminal's own colour shows where a picture falls short of them.
    OutCell blank;
    blank.bg = frame.Graphics().DisplayColour(0);
    out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J" + output_.SgrFor(blank);
    for (int r = 0; r < platform::TextScreen::kRows; ++r) {
      out += "\x1b[" + std::to_string(r + 1) + ";1H\x1b[" + std::to_string(platform::TextScreen::kCols) + "X";
    }
    out += "\x1b[0m";
    output_.Invalidate();
    if (textUnderPicture_) out += output_.Frame(ShadowGrid(frame));
    out += pictures_->Picture(frame, cell_, lastLineScrolls);
  } else {
    if (textUnderPicture_) out += output_.Frame(ShadowGrid(frame));
    out += pictures_->Update(frame, cell_, lastLineScrolls);
  }
  Write(out);
  pictureShown_ = true;
}

void TerminalFrontEnd::Notice(std::string_view text) {
  if (!open_) return;
  notice_ = std::string(text);
  Write("\x1b]2;" + notice_ + "\x07");
}

void TerminalFrontEnd::HardCopy() {
  if (options_.printsDir.empty() || lastText_ == nullptr || lastGraphics_ == nullptr) return;
  notice_ = SaveScreenPrint(options_.printsDir, platform::Frame(*lastText_, *lastGraphics_));
  // The title says so: nothing on the screen is disturbed.
  Write("\x1b]2;" + notice_ + "\x07");
}

void TerminalFrontEnd::Show(const platform::Frame& frame, bool now) {
  if (!open_) return;
  const platform::TextScreen& text = frame.Text();
  const platform::GraphicsScreen& graphics = frame.Graphics();
  lastText_ = &text;
  lastGraphics_ = &graphics;
  TakeSignals();
  if (!dirty_ && text.Version() == textVersion_ && graphics.Version() == graphicsVersion_ &&
      graphics.Mode() == graphicsMode_) {
    return;
  }
  if (!now && framed_ && FrameNow() - lastFrameMs_ < kFrameIntervalMs) return;
  textVersion_ = text.Version();
  graphicsVersion_ = graphics.Version();
  graphicsMode_ = graphics.Mode();
  dirty_ = false;
  if (graphics.InGraphics() && pictures_->IsPixelProtocol()) {
    gridIsGraphics_ = true;
    haveGrid_ = false;
    if (TooSmall()) {
      Paint();
      pictureShown_ = false;
      pictures_->Forget();
    } else {
      SendPicture(frame, noticeShown_ || !pictureShown_);
      noticeShown_ = false;
    }
  } else {
    TakePictureOff();
    if (graphics.InGraphics()) {
      if (!TooSmall()) grid_ = pictures_->Symbols(frame);
      gridIsGraphics_ = true;
    } else {
      grid_ = TextGrid(text, options_.blinkAsBrightBackground);
      gridIsGraphics_ = false;
    }
    haveGrid_ = !TooSmall() || !gridIsGraphics_;
    Paint();
  }
  lastFrameMs_ = FrameNow();
  framed_ = true;
}

std::optional<KeyEvent> TerminalFrontEnd::ReadKey(int timeoutMs) {
  if (!open_) return std::nullopt;
  const int64_t start = SteadyMs();
  auto repaint = [this] {
    if (pictureShown_ && lastText_ != nullptr && lastGraphics_ != nullptr) {
      // The picture is sent again whole on a cleared screen.
      pictureShown_ = false;
      if (!TooSmall()) SendPicture(platform::Frame(*lastText_, *lastGraphics_), true);
      else Paint();
    } else if (!gridIsGraphics_ || haveGrid_) {
      Paint();
    }
    return KeyEvent::Of(KeyKind::kRefresh);
  };
  for (;;) {
    if (TakeSignals()) return repaint();
    TakeReplies();
    while (auto key = decoder_.Next()) {
      if (key->kind == KeyKind::kChar && key->ch == kCtrlP) {
        HardCopy();
        continue;
      }
      if (key->kind == KeyKind::kRefresh) {
        output_.Invalidate();
        noticeShown_ = false;
        dirty_ = true;
        return repaint();
      }
      if (TooSmall()) continue;  // typed blind
      return key;
    }
    int64_t now = SteadyMs();
    decoder_.Timeout(now);
    if (decoder_.HasEvent()) continue;

    int64_t remaining = timeoutMs < 0 ? -1 : std::max<int64_t>(0, start + timeoutMs - now);
    int64_t escape = decoder_.MsUntilTimeout(now);
    int64_t wait = remaining;
    if (escape >= 0 && (wait < 0 || escape < wait)) wait = escape;
    pollfd fds[2] = {{options_.inputFd, POLLIN, 0}, {gTty.wakeRead, POLLIN, 0}};
    int ready = poll(fds, 2, static_cast<int>(std::min<int64_t>(wait, 1 << 30)));
    if (ready < 0 && errno != EINTR) throw platform::ProgramEnd{1};
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[256];
      ssize_t n = read(options_.inputFd, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), SteadyMs());
        continue;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) throw platform::ProgramEnd{1};  // the terminal has gone
    }
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
      // TakeSignals() at the top of the loop reads the handlers' flags.
      if (!gTty.resized && !gTty.continued) {
        char drain[64];
        while (read(gTty.wakeRead, drain, sizeof drain) > 0) {
        }
      }
      continue;
    }
    if (timeoutMs >= 0 && SteadyMs() - start >= timeoutMs && !decoder_.HasEvent()) {
      decoder_.Timeout(SteadyMs());
      if (decoder_.HasEvent()) continue;
      return std::nullopt;
    }
  }
}

}  // namespace tlx::frontend
