// The window front end: the PC's screen in a desktop window of its own (SDL2), for terminals that
// show no pictures. Text screens are drawn cell by cell with the PC's 8 x 14 font (or the 8 x 16 one)
// in the 16 PC colours; graphics screens from the framebuffer with the text shadow over them, the
// rows of the 200-line modes shown twice - the same pixels a Ctrl+P picture holds (frame_image.h).
// Only the pixel rows that changed since the last frame are drawn and sent to the display.
//
// The picture stands centred on black in a window of the PC screen's 4:3 shape (640 x 480 per
// step of scale), scaled by a whole number: the largest that fits the window (at the start the
// largest up to 3 whose window fits the desktop), or the one WindowOptions::scale fixes. F11 or
// Alt+Enter switches between the window and the full screen.
//
// Keys: F1..F10 and F12, Alt+1..Alt+9 and Alt+0 for F1..F10 (Alt+- and Alt+= F11 and F12), the
// cursor and editing keys, Esc (Shift+Esc, Ctrl+Esc and Alt+Esc as the Esc the main-menu trap does
// not take), Enter, Backspace, Tab, Ctrl with a letter as its control character, and the characters
// the keyboard's layout types (those CP437 has). A click of the first mouse button on a text row is
// a click on its cell. Ctrl+P saves the screen as a PNG picture in WindowOptions::printsDir and
// says so in the window's title; Ctrl+L draws everything again.
//
// Closing the window is Esc and then F1, as a person ends the program from any screen: the window
// goes at once, and the program ends at its next key read, never in the middle of a file change.
//
// The SDL2 library is loaded when the window opens, not as the program starts.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "frontend/frame_image.h"
#include "platform/front_end.h"
#include "platform/vga_font.h"

namespace tlx::frontend {

// No window can be opened: no display, no SDL2 library, or SDL's own error.
struct WindowUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  // The picture's scale; 0: as the window allows.
  int scale = 0;
  // The rows of a text cell: 14 (as the graphics screens' text and Ctrl+P pictures) or 16.
  int textCellHeight = 14;
  // Attribute bit 7 gives a bright background instead of blinking.
  bool blinkAsBrightBackground = false;
  // Start on the full screen.
  bool fullScreen = false;
  // What the title names as the data directory.
  std::string dataDirName;
  // Where Ctrl+P puts its pictures; empty: Ctrl+P does nothing.
  std::filesystem::path printsDir;
};

// The largest whole scale at which a picture of w x h fits an area of areaW x areaH (at least 1).
int FittingScale(int areaW, int areaH, int w, int h);
// What the window's title calls the screen of `text` (the title screen, the main menu, or the
// heading of a routine's screen).
std::string ScreenName(const platform::TextScreen& text, bool inGraphics);

class WindowFrontEnd : public platform::FrontEnd {
 public:
  static constexpr int kFrameIntervalMs = 16;
  // Each half of the blink of blinking characters.
  static constexpr int kBlinkHalfMs = 267;
  // The window of scale 1.
  static constexpr int kBaseWidth = 640;
  static constexpr int kBaseHeight = 480;

  // Opens the window; throws WindowUnavailable when it cannot.
  explicit WindowFrontEnd(const WindowOptions& options);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void Show(const platform::Frame& frame, bool now) override;
  std::optional<platform::KeyEvent> ReadKey(int timeoutMs) override;
  bool SupportsGraphicsMode(int mode) const override { return mode == 2 || mode == 8 || mode == 9; }
  void Close(const platform::TextScreen& lastScreen) override;

  int Scale() const { return scale_; }
  const std::string& Title() const { return title_; }
  // Pixel rows sent to the display by the last frame drawn (for the benchmark).
  int RowsSentLastFrame() const { return rowsSent_; }

 private:
  struct Sdl;

  PictureStyle Style() const;
  // Places the picture in the window anew and draws everything.
  void Layout();
  // Draws the frame: everything, or the rows changed since the last one.
  void Draw(const platform::Frame& frame, bool whole);
  // Copies picture rows [y0, y1) scaled into the window's surface.
  void Blit(int y0, int y1);
  void Present(bool whole);
  void SetTitle(const std::string& title);
  void HardCopy();
  void ToggleFullScreen();
  void CloseWindow();
  void TakeEvent(const void* event);
  // A press or release of the left mouse button (an SDL_Event), and a key pressed.
  void TakeMouseButton(const void* event);
  void TakeKeyDown(const void* event);
  bool BlinkDue() const;
  int64_t MsToBlink() const;

  WindowOptions options_;
  std::unique_ptr<Sdl> sdl_;
  std::optional<platform::BitmapFont> font16_;
  void* window_ = nullptr;
  bool open_ = false;
  bool closing_ = false;  // the window was closed: the keys that end the program follow
  int closingKeys_ = 0;
  bool fullScreen_ = false;
  std::deque<platform::KeyEvent> keys_;
  bool dropText_ = false;  // the character of the last key press was taken as another key

  ColourImage picture_;
  bool pictureStyleHidden_ = false;  // the picture was drawn in the blink's dark half
  bool haveFrame_ = false;
  bool relayout_ = true;
  platform::Frame::Stamp stamp_;
  const platform::TextScreen* lastText_ = nullptr;
  const platform::GraphicsScreen* lastGraphics_ = nullptr;
  std::chrono::steady_clock::time_point lastFrame_{};
  std::chrono::steady_clock::time_point blinkStart_{};
  bool blinkHidden_ = false;
  bool anyBlink_ = false;   // the text screen shown has blinking characters
  std::array<bool, 25> blinkRows_{};

  int scale_ = 1;
  int offsetX_ = 0;
  int offsetY_ = 0;
  std::array<uint32_t, 16> pixel_{};  // the PC colours in the window surface's format
  std::array<int, 2> pressCell_{-1, -1};
  std::deque<std::pair<int, int>> rects_;  // surface rows to send: first, count
  int rowsSent_ = 0;

  std::string title_;
  std::string screenName_;
  std::string notice_;
};

}  // namespace tlx::frontend
