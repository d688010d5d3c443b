#include "frontend/window_front_end.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend/png_file.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/shared_library.h"
#include "platform/text_screen.h"

namespace tlx::frontend {

// The SDL2 library, loaded once when the first window opens (it and the libraries it needs would
// be most of what the dynamic linker does at every start of the program otherwise).
struct WindowFrontEnd::Sdl {
#define TLX_SDL_FUNCTIONS(F)                                                                                  \
  F(SDL_SetHint) F(SDL_Init) F(SDL_QuitSubSystem) F(SDL_GetError) F(SDL_CreateWindow) F(SDL_DestroyWindow)    \
  F(SDL_GetWindowSurface) F(SDL_UpdateWindowSurface) F(SDL_UpdateWindowSurfaceRects) F(SDL_SetWindowTitle)    \
  F(SDL_SetWindowFullscreen) F(SDL_GetDisplayUsableBounds) F(SDL_WaitEventTimeout) F(SDL_PollEvent)           \
  F(SDL_MapRGB) F(SDL_HideWindow) F(SDL_StartTextInput) F(SDL_FillRect) F(SDL_LockSurface)                    \
  F(SDL_UnlockSurface) F(SDL_SetWindowMinimumSize) F(SDL_GetCurrentVideoDriver)
  TLX_SDL_FUNCTIONS(TLX_LIBRARY_POINTER)
  std::string problem;

  static const Sdl& Get() {
    static const Sdl sdl = Load();
    if (!sdl.problem.empty()) throw WindowUnavailable(sdl.problem);
    return sdl;
  }

 private:
  static Sdl Load() {
    Sdl table;
    platform::SharedLibrary lib("libSDL2-2.0.so.0");
    if (!lib.Loaded()) {
      table.problem = "cannot load the SDL2 library for the window: " + lib.Problem();
    } else if (!(true TLX_SDL_FUNCTIONS(TLX_LIBRARY_RESOLVE))) {
      table.problem = lib.Problem();
    }
    return table;
  }
};

namespace {

using platform::CursorKey;
using platform::KeyEvent;
using platform::KeyKind;
using platform::TextScreen;
using SteadyClock = std::chrono::steady_clock;

// After the window is closed, the keys that end the program are given this many times at most; a
// program still reading keys then ends at its next read.
constexpr int kClosingKeys = 64;

std::optional<KeyEvent> AltDigit(SDL_Keycode sym) {
  if (sym >= SDLK_1 && sym <= SDLK_9) return KeyEvent::Function(static_cast<int>(sym - SDLK_0));
  if (sym == SDLK_0) return KeyEvent::Function(10);
  if (sym == SDLK_MINUS) return KeyEvent::Function(11);
  if (sym == SDLK_EQUALS) return KeyEvent::Function(12);
  return std::nullopt;
}

std::optional<CursorKey> CursorOf(SDL_Keycode sym, bool numLock) {
  switch (sym) {
    case SDLK_UP: return CursorKey::kUp;
    case SDLK_DOWN: return CursorKey::kDown;
    case SDLK_LEFT: return CursorKey::kLeft;
    case SDLK_RIGHT: return CursorKey::kRight;
    case SDLK_HOME: return CursorKey::kHome;
    case SDLK_END: return CursorKey::kEnd;
    case SDLK_PAGEUP: return CursorKey::kPageUp;
    case SDLK_PAGEDOWN: return CursorKey::kPageDown;
    case SDLK_INSERT: return CursorKey::kInsert;
    case SDLK_DELETE: return CursorKey::kDelete;
    default: break;
  }
  if (numLock) return std::nullopt;  // the keypad types its digits
  switch (sym) {
    case SDLK_KP_8: return CursorKey::kUp;
    case SDLK_KP_2: return CursorKey::kDown;
    case SDLK_KP_4: return CursorKey::kLeft;
    case SDLK_KP_6: return CursorKey::kRight;
    case SDLK_KP_7: return CursorKey::kHome;
    case SDLK_KP_1: return CursorKey::kEnd;
    case SDLK_KP_9: return CursorKey::kPageUp;
    case SDLK_KP_3: return CursorKey::kPageDown;
    case SDLK_KP_0: return CursorKey::kInsert;
    case SDLK_KP_PERIOD: return CursorKey::kDelete;
    default: return std::nullopt;
  }
}

// The code points of UTF-8 text (a malformed byte is skipped).
template <typename Each>
void EachCodePoint(const char* text, Each each) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
    const int more = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : (*p & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) {
      ++p;
      continue;
    }
    char32_t cp = more == 0 ? *p : *p & (0x3F >> more);
    int i = 1;
    for (; i <= more && (p[i] & 0xC0) == 0x80; ++i) cp = cp << 6 | (p[i] & 0x3F);
    if (i == more + 1) each(cp);
    p += i;
  }
}

std::string Trimmed(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool plain = c >= 0x21 && c <= 0x7E;
    if (plain) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

int FittingScale(int areaW, int areaH, int w, int h) {
  if (w <= 0 || h <= 0) return 1;
  return std::max(1, std::min(areaW / w, areaH / h));
}

std::string ScreenName(const TextScreen& text, bool inGraphics) {
  if (text.RowBytes(3).find("TRENDLEX MAIN MENU") != std::string::npos) return "main menu";
  if (text.RowBytes(21).find("Press any Key to Continue") != std::string::npos) return "title";
  std::string heading;
  for (int r = 0; r < TextScreen::kRows && heading.empty(); ++r) heading = Trimmed(text.RowBytes(r));
  if (heading.size() > 60) heading.resize(60);
  if (inGraphics) return heading.empty() ? "graph" : "graph: " + heading;
  return heading;
}

WindowFrontEnd::WindowFrontEnd(const WindowOptions& options) : options_(options) {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x == nullptr || *x == '\0') && (wayland == nullptr || *wayland == '\0')) {
    throw WindowUnavailable("there is no display for the window (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  if (options_.textCellHeight != 16) options_.textCellHeight = 14;
  sdl_ = std::make_unique<Sdl>(Sdl::Get());
  const Sdl& s = *sdl_;
  // Signals keep their own actions (SDL would turn an interrupt into a closed window).
  s.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  s.SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's own pixels, sent as they are: no OpenGL texture in between (nor the look for an
  // OpenGL driver at the start), and a TrueColor visual whose pixel values are the colours.
  s.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 0);
  // A desktop's display only (SDL would go on to windows nobody sees), unless SDL_VIDEODRIVER says otherwise.
  const char* named = std::getenv("SDL_VIDEODRIVER");
  const bool anyDriver = named != nullptr && *named != '\0';
  if (!anyDriver) s.SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (s.SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw WindowUnavailable(std::string("the window cannot be opened: ") + s.SDL_GetError());
  }
  const char* driver = s.SDL_GetCurrentVideoDriver();
  if (!anyDriver && (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
    s.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowUnavailable("the window cannot be opened: no X11 or Wayland display");
  }
  if (options_.textCellHeight == 16) {
    const std::filesystem::path dir = platform::VgaFonts::SystemDir();
    font16_ = platform::BitmapFont::Load(dir / "Uni2-VGA16.psf.gz");
    if (font16_) {
      if (auto more = platform::BitmapFont::Load(dir / "FullGreek-VGA16.psf.gz")) font16_->Supplement(*more);
    }
  }
  int scale = options_.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, kBaseWidth, kBaseHeight};
    if (s.SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kBaseWidth, kBaseHeight};
    scale = std::min(3, FittingScale(usable.w, usable.h, kBaseWidth, kBaseHeight));
  }
  title_ = "tlx - " + options_.dataDirName;
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = s.SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kBaseWidth * scale,
                               kBaseHeight * scale, flags);
  if (window_ == nullptr) {
    const std::string error = s.SDL_GetError();
    s.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw WindowUnavailable("the window cannot be opened: " + error);
  }
  fullScreen_ = options_.fullScreen;
  auto* window = static_cast<SDL_Window*>(window_);
  s.SDL_SetWindowMinimumSize(window, kBaseWidth, kBaseHeight);
  s.SDL_StartTextInput();
  blinkStart_ = SteadyClock::now();
  open_ = true;
}

WindowFrontEnd::~WindowFrontEnd() {
  if (!open_) return;
  open_ = false;
  sdl_->SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowFrontEnd::Close(const platform::TextScreen&) {
  if (!open_) return;
  open_ = false;
  sdl_->SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  window_ = nullptr;
}

PictureStyle WindowFrontEnd::Style() const {
  PictureStyle style;
  style.textCellHeight = options_.textCellHeight;
  style.textFont = font16_ ? &*font16_ : nullptr;
  style.blinkAsBrightBackground = options_.blinkAsBrightBackground;
  style.blinkHidden = blinkHidden_;
  return style;
}

void WindowFrontEnd::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  sdl_->SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title_.c_str());
}

void WindowFrontEnd::Layout() {
  SDL_Surface* surface = sdl_->SDL_GetWindowSurface(static_cast<SDL_Window*>(window_));
  if (surface == nullptr) throw WindowUnavailable(std::string("the window has no pixels: ") + sdl_->SDL_GetError());
  if (surface->format->BytesPerPixel != 4) throw WindowUnavailable("the window's pixels are not of 32 bits");
  const int fit = FittingScale(surface->w, surface->h, picture_.width, picture_.height);
  scale_ = options_.scale > 0 ? std::min(options_.scale, fit) : fit;
  offsetX_ = std::max(0, (surface->w - picture_.width * scale_) / 2);
  offsetY_ = std::max(0, (surface->h - picture_.height * scale_) / 2);
  for (int c = 0; c < 16; ++c) {
    const auto rgb = PcColourRgb(c);
    pixel_[static_cast<size_t>(c)] = sdl_->SDL_MapRGB(surface->format, rgb[0], rgb[1], rgb[2]);
  }
  sdl_->SDL_FillRect(surface, nullptr, sdl_->SDL_MapRGB(surface->format, 0, 0, 0));
  relayout_ = false;
}

void WindowFrontEnd::Blit(int y0, int y1) {
  SDL_Surface* surface = sdl_->SDL_GetWindowSurface(static_cast<SDL_Window*>(window_));
  if (surface == nullptr) return;
  const bool lock = SDL_MUSTLOCK(surface);
  if (lock && sdl_->SDL_LockSurface(surface) != 0) return;
  const int width = std::min(picture_.width, (surface->w - offsetX_) / scale_);
  auto* base = static_cast<uint8_t*>(surface->pixels);
  for (int y = y0; y < y1; ++y) {
    const int top = offsetY_ + y * scale_;
    if (top + scale_ > surface->h) break;
    auto* dst = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(top) * surface->pitch) + offsetX_;
    const uint8_t* src = picture_.colours.data() + static_cast<size_t>(y) * picture_.width;
    if (scale_ == 1) {
      for (int x = 0; x < width; ++x) dst[x] = pixel_[src[x] & 15];
    } else {
      for (int x = 0; x < width; ++x) std::fill_n(dst + x * scale_, scale_, pixel_[src[x] & 15]);
    }
    for (int k = 1; k < scale_; ++k) {
      std::memcpy(base + static_cast<size_t>(top + k) * surface->pitch + static_cast<size_t>(offsetX_) * 4, dst,
                  static_cast<size_t>(width * scale_) * 4);
    }
  }
  if (lock) sdl_->SDL_UnlockSurface(surface);
  rects_.emplace_back(y0, y1 - y0);
}

void WindowFrontEnd::Present(bool whole) {
  auto* window = static_cast<SDL_Window*>(window_);
  if (whole) {
    sdl_->SDL_UpdateWindowSurface(window);
  } else if (!rects_.empty()) {
    std::vector<SDL_Rect> rects;
    for (const auto& [y, n] : rects_) {
      rects.push_back({offsetX_, offsetY_ + y * scale_, picture_.width * scale_, n * scale_});
    }
    sdl_->SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  }
  rowsSent_ = 0;
  for (const auto& r : rects_) rowsSent_ += r.second;
  rects_.clear();
}

void WindowFrontEnd::Draw(const platform::Frame& frame, bool whole) {
  const PictureStyle style = Style();
  int width = 0, height = 0;
  FrameColoursSize(frame, style, width, height);
  if (width != picture_.width || height != picture_.height) {
    picture_.width = width;
    picture_.height = height;
    picture_.colours.assign(static_cast<size_t>(width) * height, 0);
    relayout_ = true;
  }
  if (relayout_) {
    Layout();
    whole = true;
  }
  const bool blinkChanged = pictureStyleHidden_ != blinkHidden_;
  auto draw = [&](int y0, int y1) {
    DrawFrameColourRows(frame, style, y0, y1, picture_);
    Blit(y0, y1);
  };
  if (whole) {
    draw(0, height);
  } else {
    // Runs of changed pixel rows, each drawn and sent as one.
    int runStart = -1;
    auto mark = [&](int y0, int y1, bool changed) {
      if (changed && runStart < 0) runStart = y0;
      if (!changed && runStart >= 0) {
        draw(runStart, y0);
        runStart = -1;
      }
      (void)y1;
    };
    if (frame.InGraphics()) {
      const int repeat = height / std::max(frame.Height(), 1);
      for (int y = 0; y < frame.Height(); ++y) mark(y * repeat, (y + 1) * repeat, frame.PixelRowChangedSince(y, stamp_));
    } else {
      const int cell = options_.textCellHeight;
      for (int r = 0; r < TextScreen::kRows; ++r) {
        const bool changed = frame.TextRowChangedSince(r, stamp_) || (blinkChanged && blinkRows_[static_cast<size_t>(r)]);
        mark(r * cell, (r + 1) * cell, changed);
      }
    }
    if (runStart >= 0) draw(runStart, height);
  }
  Present(whole);
  pictureStyleHidden_ = blinkHidden_;
  // Which rows blink, for the blink's next half.
  anyBlink_ = false;
  blinkRows_.fill(false);
  if (!frame.InGraphics() && !options_.blinkAsBrightBackground) {
    for (int r = 0; r < TextScreen::kRows; ++r) {
      for (int c = 0; c < TextScreen::kCols && !blinkRows_[static_cast<size_t>(r)]; ++c) {
        if ((frame.Text().At(r, c).attr & 0x80) != 0) blinkRows_[static_cast<size_t>(r)] = true;
      }
      anyBlink_ = anyBlink_ || blinkRows_[static_cast<size_t>(r)];
    }
  }
  if (frame.Text().Version() != stamp_.text || frame.Mode() != stamp_.mode || !haveFrame_) {
    const std::string name = ScreenName(frame.Text(), frame.InGraphics());
    if (name != screenName_) {
      screenName_ = name;
      notice_.clear();
    }
  }
  SetTitle(notice_.empty() ? "tlx - " + options_.dataDirName + (screenName_.empty() ? "" : " - " + screenName_)
                           : notice_);
  stamp_ = frame.Now();
  haveFrame_ = true;
  lastFrame_ = SteadyClock::now();
}

void WindowFrontEnd::Show(const platform::Frame& frame, bool now) {
  if (!open_ || closing_) return;
  lastText_ = &frame.Text();
  lastGraphics_ = &frame.Graphics();
  if (haveFrame_ && !relayout_ && !frame.ChangedSince(stamp_)) return;
  if (!now && haveFrame_ && SteadyClock::now() - lastFrame_ < std::chrono::milliseconds(kFrameIntervalMs)) return;
  Draw(frame, !haveFrame_);
}

void WindowFrontEnd::HardCopy() {
  if (options_.printsDir.empty() || lastText_ == nullptr || lastGraphics_ == nullptr) return;
  notice_ = SaveScreenPrint(options_.printsDir, platform::Frame(*lastText_, *lastGraphics_));
  SetTitle(notice_);
}

void WindowFrontEnd::ToggleFullScreen() {
  fullScreen_ = !fullScreen_;
  sdl_->SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  relayout_ = true;
}

void WindowFrontEnd::CloseWindow() {
  if (closing_) return;
  closing_ = true;
  sdl_->SDL_HideWindow(static_cast<SDL_Window*>(window_));
  keys_.clear();
}

void WindowFrontEnd::TakeEvent(const void* any) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(any);
  switch (e.type) {
    case SDL_QUIT: CloseWindow(); return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) CloseWindow();
      else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) relayout_ = true;
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && haveFrame_) sdl_->SDL_UpdateWindowSurface(static_cast<SDL_Window*>(window_));
      return;
    case SDL_TEXTINPUT:
      if (dropText_) {
        dropText_ = false;
        return;
      }
      EachCodePoint(e.text.text, [this](char32_t cp) {
        const uint8_t b = platform::UnicodeToCp437(cp);
        if (b >= 0x20) keys_.push_back(KeyEvent::Char(b));
      });
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TakeMouseButton(any); return;
    case SDL_KEYDOWN: TakeKeyDown(any); return;
    default: return;
  }
}

void WindowFrontEnd::TakeMouseButton(const void* any) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(any);
  if (e.button.button != SDL_BUTTON_LEFT || picture_.height == 0) return;
  const int px = (e.button.x - offsetX_), py = (e.button.y - offsetY_);
  const int cellHeight = picture_.height / TextScreen::kRows;
  const bool inside = px >= 0 && py >= 0 && px < picture_.width * scale_ && py < picture_.height * scale_;
  const int row = inside ? py / scale_ / cellHeight : -1, col = inside ? px / scale_ / 8 : -1;
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    pressCell_ = {row, col};
  } else {
    // A drag to another row is no click.
    if (inside && pressCell_[0] == row) keys_.push_back(KeyEvent::Click(row, col));
    pressCell_ = {-1, -1};
  }
}

void WindowFrontEnd::TakeKeyDown(const void* any) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(any);
  const SDL_Keycode sym = e.key.keysym.sym;
  const Uint16 mod = e.key.keysym.mod;
  const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  dropText_ = false;
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    const int n = static_cast<int>(sym - SDLK_F1) + 1;
    if (n == 11 && !shift && !ctrl && !alt) ToggleFullScreen();
    // A function key with Shift, Ctrl or Alt is no function key to the program's menus.
    else if (!shift && !ctrl && !alt && n != 11) keys_.push_back(KeyEvent::Function(n));
    return;
  }
  if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_RETURN2) {
    if (alt) ToggleFullScreen();
    else keys_.push_back(KeyEvent::Of(KeyKind::kEnter));
    return;
  }
  if (sym == SDLK_ESCAPE) {
    keys_.push_back(KeyEvent::Of(shift || ctrl || alt ? KeyKind::kShiftEsc : KeyKind::kEsc));
    return;
  }
  if (sym == SDLK_BACKSPACE) {
    keys_.push_back(KeyEvent::Of(KeyKind::kBackspace));
    return;
  }
  if (sym == SDLK_TAB) {
    keys_.push_back(KeyEvent::Of(KeyKind::kTab));
    return;
  }
  if (auto cursor = CursorOf(sym, (mod & KMOD_NUM) != 0)) {
    keys_.push_back(KeyEvent::Cursor(*cursor));
    dropText_ = true;
    return;
  }
  // The left Alt only: the right one is the key of a layout's third characters on many keyboards.
  if ((mod & KMOD_LALT) != 0 && !ctrl) {
    if (auto k = AltDigit(sym)) {
      keys_.push_back(*k);
      dropText_ = true;
    }
    return;
  }
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    dropText_ = true;
    const uint8_t c = static_cast<uint8_t>(sym - SDLK_a + 1);
    if (sym == SDLK_p) {
      HardCopy();
    } else if (sym == SDLK_l) {
      relayout_ = true;
      keys_.push_back(KeyEvent::Of(KeyKind::kRefresh));
    } else if (sym == SDLK_h) {
      keys_.push_back(KeyEvent::Of(KeyKind::kBackspace));
    } else if (sym == SDLK_i) {
      keys_.push_back(KeyEvent::Of(KeyKind::kTab));
    } else if (sym == SDLK_m || sym == SDLK_j) {
      keys_.push_back(KeyEvent::Of(KeyKind::kEnter));
    } else {
      keys_.push_back(KeyEvent::Char(c));
    }
  }
}

bool WindowFrontEnd::BlinkDue() const { return anyBlink_ && MsToBlink() == 0; }

int64_t WindowFrontEnd::MsToBlink() const {
  if (!anyBlink_) return -1;
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - blinkStart_).count();
  return std::max<int64_t>(0, kBlinkHalfMs - since);
}

std::optional<KeyEvent> WindowFrontEnd::ReadKey(int timeoutMs) {
  if (!open_) return std::nullopt;
  const auto start = SteadyClock::now();
  for (;;) {
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (closing_) {
      // Esc leaves whatever the program is at for the main menu; F1 there ends the program.
      if (++closingKeys_ > kClosingKeys) throw platform::ProgramEnd{0};
      keys_.push_back(KeyEvent::Of(KeyKind::kEsc));
      keys_.push_back(KeyEvent::Function(1));
      continue;
    }
    if (relayout_ && haveFrame_ && lastText_ != nullptr) Draw(platform::Frame(*lastText_, *lastGraphics_), true);
    if (BlinkDue()) {
      blinkHidden_ = !blinkHidden_;
      blinkStart_ = SteadyClock::now();
      if (lastText_ != nullptr) Draw(platform::Frame(*lastText_, *lastGraphics_), false);
    }
    const int64_t elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
    int64_t wait = timeoutMs < 0 ? 1000 : std::max<int64_t>(0, timeoutMs - elapsed);
    const int64_t blink = MsToBlink();
    if (blink >= 0) wait = std::min(wait, blink);
    SDL_Event e;
    if (sdl_->SDL_WaitEventTimeout(&e, static_cast<int>(wait)) != 0) {
      TakeEvent(&e);
      while (sdl_->SDL_PollEvent(&e) != 0) TakeEvent(&e);
      continue;
    }
    if (timeoutMs >= 0 && std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count() >=
                              timeoutMs && keys_.empty()) {
      return std::nullopt;
    }
  }
}

}  // namespace tlx::frontend
