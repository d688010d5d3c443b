// The terminal front end: what a person uses. Terminfo (through ncursesw) tells the key
// sequences, the colour count and the alternate-screen sequences; the frames themselves are
// built by TerminalOutput and go to the terminal in one write each, at most about 60 a second.
//
// While it runs the program has the terminal in its own modes on the alternate screen. Every way
// out puts the terminal back as it was: Close(), the destructor, exit(), SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGABRT (restore, then the signal's own action); SIGTSTP restores and stops, and
// SIGCONT takes the terminal again and repaints. At Close() the last text screen is printed on the
// normal screen, so it stays readable after the program has ended.
//
// A terminal below 80 x 25 is asked once to become 80 x 25 (the xterm window-size request, which
// many emulators honour) and shows a notice until it is made larger; keys typed while the notice
// shows are dropped, since nobody can see what they would answer.
//
// While it runs, xterm's "meta sends escape" is on (Alt+digit arrives as Esc and the digit; the
// terminal's own setting comes back at the end) and mouse clicks are reported (SGR form); mouse
// reporting is switched off again on every way out. A real size change, Ctrl+L and
// a continue after a stop repaint everything.
//
// Graphics screens are shown as pictures or symbols (see terminal_pictures.h), chosen once when the
// front end opens: the terminal is asked for its device attributes and its cell size in pixels,
// and the first answer to arrive after the device attributes ends the wait (at most
// kAnswerTimeoutMs). A picture is sent again only when the frame changed, and then only what
// changed (see PictureEncoder::Update). Going back to text mode, Ctrl+L and the end of the
// program take the picture off the screen. A TLX_GRAPHICS variable that names no way is refused
// (the constructor throws), as the option is.
//
// Ctrl+P saves the screen as a PNG picture in TerminalOptions::printsDir (screen-0001.png, ...)
// and says so in the terminal's title; the routines never see the key. Notices (a kept print job) go
// to the title too.
//
// Only one terminal front end can be open at a time (the signal handlers are the process's).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/charset.h"
#include "frontend/colour_choice.h"
#include "frontend/key_decoder.h"
#include "frontend/terminal_output.h"
#include "frontend/terminal_pictures.h"
#include "platform/front_end.h"

namespace tlx::frontend {

struct TerminalOptions {
  // Attribute bit 7 gives a bright background instead of blinking.
  bool blinkAsBrightBackground = false;
  // The terminal: keys are read from inputFd (whose modes are changed), frames go to outputFd.
  int inputFd = 0;
  int outputFd = 1;
  // The terminfo entry; empty: the one $TERM names.
  std::string term;
  // How many colours to use (see colour_choice.h).
  ColourChoice colours = ColourChoice::kAuto;
  // What the terminal's character set shows; empty: what the user's locale says.
  std::optional<Charset> charset;
  // Milliseconds on a steady clock for the frame rate; the system's steady clock when empty.
  std::function<int64_t()> frameClockMs;
  // How graphics screens are shown (kAuto: chosen from the terminal).
  GraphicsProtocol graphics = GraphicsProtocol::kAuto;
  // The environment the choice looks at; the process's environment when empty.
  Environment environment;
  // Where Ctrl+P puts its pictures; empty: Ctrl+P does nothing.
  std::filesystem::path printsDir;
};

class TerminalFrontEnd : public platform::FrontEnd {
 public:
  // The least time between two frames that Show(now = false) keeps to.
  static constexpr int64_t kFrameIntervalMs = 16;
  static constexpr int kMinRows = 25;
  static constexpr int kMinCols = 80;
  // The longest wait for the terminal's answers at start-up.
  static constexpr int kAnswerTimeoutMs = 100;

  // Takes the terminal. Throws std::runtime_error when inputFd is not a terminal or another
  // terminal front end is open.
  explicit TerminalFrontEnd(const TerminalOptions& options);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  void Show(const platform::Frame& frame, bool now) override;
  // Returns KeyKind::kRefresh after Ctrl+L, a size change or a continue after a stop: the screen
  // has been repainted from the last frame, and the next Show() draws everything again.
  // Throws platform::ProgramEnd when the terminal has gone (end of input, hang-up).
  std::optional<platform::KeyEvent> ReadKey(int timeoutMs) override;
  bool SupportsGraphicsMode(int mode) const override { return mode == 2 || mode == 8 || mode == 9; }
  // Puts the notice in the terminal's title, as Ctrl+P's.
  void Notice(std::string_view text) override;
  void Close(const platform::TextScreen& lastScreen) override;

  // The size the terminal had at the last look (rows, columns).
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  ColourDepth Depth() const { return output_.Style().depth; }
  GraphicsProtocol Graphics() const { return pictures_->Protocol(); }
  CellSize Cell() const { return cell_; }
  // The last hard copy's notice (what the title says), for tests.
  const std::string& LastNotice() const { return notice_; }

 private:
  bool TooSmall() const { return rows_ < kMinRows || cols_ < kMinCols; }
  // Asks a terminal below 80 x 25 to grow to it, the first time it is seen too small.
  void RequestSize();
  int64_t FrameNow() const;
  void QuerySize();
  // Takes note of what the signal handlers left; true when everything must be drawn again.
  bool TakeSignals();
  // Draws grid_ (or the notice when the terminal is too small).
  void Paint();
  void Write(const std::string& bytes);
  void Release(const platform::TextScreen* lastScreen);
  // Asks the terminal what it can show and chooses the way graphics screens are shown.
  void ChooseGraphics();
  // Takes in the terminal's replies that arrived with the keys.
  void TakeReplies();
  void SendPicture(const platform::Frame& frame, bool whole);
  // The text shadow's characters of a graphics frame on its background.
  OutGrid ShadowGrid(const platform::Frame& frame) const;
  void TakePictureOff();
  void HardCopy();

  TerminalOptions options_;
  KeyDecoder decoder_;
  TerminalOutput output_;
  OutGrid grid_;              // the latest frame built
  bool gridIsGraphics_ = false;
  bool haveGrid_ = false;
  bool dirty_ = true;         // the next Show() builds and draws a frame whatever the versions say
  bool noticeShown_ = false;
  bool sizeRequested_ = false;
  bool altScreen_ = false;
  bool open_ = false;
  uint64_t textVersion_ = 0;
  uint64_t graphicsVersion_ = 0;
  int graphicsMode_ = -1;
  int64_t lastFrameMs_ = 0;
  bool framed_ = false;       // a frame has been drawn (lastFrameMs_ is meaningful)
  int rows_ = 0;
  int cols_ = 0;

  std::unique_ptr<PictureEncoder> pictures_;
  CellSize cell_;
  bool cellFromWindow_ = false;      // the cell size came from the window's pixel size
  bool pictureShown_ = false;        // a pixel picture stands on the screen
  bool textUnderPicture_ = false;    // graphics screens' text is written as text under the picture
  const platform::TextScreen* lastText_ = nullptr;
  const platform::GraphicsScreen* lastGraphics_ = nullptr;
  std::string notice_;
};

}  // namespace tlx::frontend
