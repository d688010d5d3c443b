#include "platform/graphics_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/locations.h"
#include "platform/vga_font.h"

namespace tlx::platform {

namespace {

// Pixel coordinates beyond this are clipped as lines in floating point before they are rasterised.
constexpr double kNearRange = 4096.0;
// Bounds every converted coordinate, so the rounded value fits an int and a difference of two, at
// most 2,000,000, cannot overflow.
constexpr double kPenLimit = 1.0e6;

// The location reported for a graphics call the screen cannot carry out (an empty window, a bad
// vector string, image or rectangle); a mode switch reports its caller's location instead.
constexpr int kLocGraphicsCall = Location::kGraphicsCall;

[[noreturn]] void IllegalCall(const char* what) {
  throw RunError(ErrorNumber::kIllegalFunctionCall, kLocGraphicsCall, what);
}

// Clamps before rounding, because a double beyond the int range has no usable conversion. Halves
// round away from zero: 2.5 gives 3 and -2.5 gives -3.
int ClampToInt(double v) { return static_cast<int>(std::lround(std::clamp(v, -kPenLimit, kPenLimit))); }

// Cuts the segment (x1, y1)-(x2, y2) to the rectangle [lo, hi] on both axes; false when nothing is left.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double loX, double loY, double hiX,
                 double hiY) {
  // The part kept is the range t0..t1 along the segment. Edges with p < 0 are where the line
  // enters and raise t0; those with p > 0 are where it leaves and lower t1. A level line from x =
  // -5000 to 5000 cut to -1..640 gets t0 = 0.4999 and t1 = 0.564, which gives x = -1 and x = 640.
  double t0 = 0.0, t1 = 1.0;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - loX, hiX - x1, y1 - loY, hiY - y1};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly outside or not limited by it,
    // and dividing by p would fail.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

}  // namespace

void GraphicsScreen::SetMode(int mode, int location) {
  int w = 640, h = 0, colours = 0;
  switch (mode) {
    case 2: h = 200; colours = 2; break;
    case 8: h = 200; colours = 16; break;
    case 9: h = 350; colours = 16; break;
    default: break;
  }
  if (h == 0 || !probe_ || !probe_(mode)) {
    throw RunError(ErrorNumber::kIllegalFunctionCall, location, "graphics mode not available");
  }
  mode_ = mode;
  width_ = w;
  height_ = h;
  colours_ = colours;
  // A new buffer, zeroed by the C library: the pages nothing is drawn on (most of them in start-up's
  // glyph capture) are never touched.
  pixels_ = PixelBuffer(static_cast<size_t>(w) * h);
  untouched_ = true;
  rowVersion_.assign(static_cast<size_t>(h), version_ + 1);
  for (int i = 0; i < 16; ++i) palette_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  windowSet_ = false;
  pen_ = {w / 2, h / 2};
  foreground_ = colours - 1;
  glyphs_.clear();
  ++version_;
  ClearShadow();
}

void GraphicsScreen::SetTextMode() {
  const bool leaving = mode_ != 0;
  mode_ = 0;
  width_ = height_ = colours_ = 0;
  pixels_.clear();
  rowVersion_.clear();
  windowSet_ = false;
  pen_ = {};
  hardCopyBlackAndWhite_ = false;
  glyphs_.clear();
  ++version_;
  if (leaving) ClearShadow();
}

void GraphicsScreen::AttachText(TextScreen* text) {
  if (text_ != nullptr) text_->SetListener(nullptr);
  text_ = text;
  if (text_ != nullptr) text_->SetListener(this);
}

void GraphicsScreen::ClearShadow() {
  if (text_ == nullptr) return;
  clearingShadow_ = true;
  text_->Fill(' ', 0x07);
  text_->SetCursor(0, 0);
  clearingShadow_ = false;
}

void GraphicsScreen::SetColor(int fore, int back) {
  foreground_ = fore;
  if (colours_ == 16) {
    palette_[0] = static_cast<uint8_t>(((back % 16) + 16) % 16);
    TouchAllRows();
  }
  ++version_;
}

uint8_t GraphicsScreen::DisplayColour(uint8_t index) const {
  if (colours_ == 2) return index != 0 ? 15 : 0;
  return palette_[index & 15];
}

void GraphicsScreen::DrawCell(int row, int col, Cell cell) {
  if (!InGraphics() || row < 0 || row >= TextScreen::kRows || col < 0 || col >= TextScreen::kCols) return;
  const int h = CellHeight();
  // A blank is drawn without a font (as a fill with blanks is): the process's fonts are read when the
  // first character that needs one is drawn, so a run whose graphics hold no text never reads them.
  const bool blank = cell.ch == ' ' || cell.ch == 0;
  const BitmapFont* font = blank ? nullptr : (fonts_ != nullptr ? *fonts_ : VgaFonts::System()).ForHeight(h);
  const uint8_t ink = Fit(cell.attr & 15);
  const int x0 = col * BitmapFont::kWidth;
  for (int y = 0; y < h; ++y) {
    const int py = row * h + y;
    if (py >= height_) break;
    const uint8_t bits = GlyphRow(font, cell.ch, y, h);
    uint8_t* p = &pixels_[static_cast<size_t>(py) * width_ + x0];
    untouched_ = false;
    for (int x = 0; x < BitmapFont::kWidth; ++x) p[x] = (bits & (0x80 >> x)) != 0 ? ink : 0;
    rowVersion_[static_cast<size_t>(py)] = version_ + 1;
  }
  ++version_;
}

void GraphicsScreen::CellWritten(int row, int col, Cell cell) { DrawCell(row, col, cell); }

void GraphicsScreen::Filled(Cell cell) {
  if (!InGraphics() || clearingShadow_) return;
  glyphs_.clear();
  if (cell.ch == ' ' || cell.ch == 0) {
    if (!untouched_) std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    TouchAllRows();
    ++version_;
    return;
  }
  for (int r = 0; r < TextScreen::kRows; ++r) {
    for (int c = 0; c < TextScreen::kCols; ++c) DrawCell(r, c, cell);
  }
}

void GraphicsScreen::ScrolledUp(uint8_t) {
  if (!InGraphics()) return;
  glyphs_.clear();
  const size_t shift = static_cast<size_t>(CellHeight()) * width_;
  const size_t text = std::min(pixels_.size(), shift * TextScreen::kRows);
  untouched_ = false;
  std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(shift), pixels_.begin() + static_cast<std::ptrdiff_t>(text),
            pixels_.begin());
  std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(text - shift), pixels_.begin() + static_cast<std::ptrdiff_t>(text),
            uint8_t{0});
  TouchAllRows();
  ++version_;
}

uint8_t GraphicsScreen::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

uint8_t GraphicsScreen::Fit(int colour) const {
  if (colours_ == 2) return colour != 0 ? 1 : 0;
  // The remainder of a negative number is negative in C++, hence the added 16: -1 becomes 15, and
  // 17 becomes 1.
  return static_cast<uint8_t>(((colour % 16) + 16) % 16);
}

void GraphicsScreen::Plot(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  untouched_ = false;
  rowVersion_[static_cast<size_t>(y)] = version_ + 1;
}

void GraphicsScreen::SetPixel(int x, int y, uint8_t colour) {
  Plot(x, y, Fit(colour));
  ++version_;
}

void GraphicsScreen::Clear(uint8_t colour) {
  const uint8_t fill = Fit(colour);
  if (fill != 0 || !untouched_) std::fill(pixels_.begin(), pixels_.end(), fill);
  untouched_ = fill == 0;
  glyphs_.clear();
  TouchAllRows();
  ++version_;
  if (InGraphics()) ClearShadow();
}

// Sorts the edges, so the corners may come in either order and the picture is never mirrored.
// Equal edges are refused because ToPixel divides by their difference.
void GraphicsScreen::SetWindow(float x1, float y1, float x2, float y2) {
  if (x1 == x2 || y1 == y2) IllegalCall("empty graphics window");
  winX1_ = std::min(x1, x2);
  winX2_ = std::max(x1, x2);
  winY1_ = std::min(y1, y2);
  winY2_ = std::max(y1, y2);
  windowSet_ = true;
}

void GraphicsScreen::ResetWindow() { windowSet_ = false; }

// Filters out NaN and infinities, which clamping cannot turn into a meaningful pixel; p keeps its
// old value on false.
bool GraphicsScreen::ToPixelChecked(float x, float y, PixelPoint& p) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  p = ToPixel(x, y);
  return true;
}

GraphicsScreen::PixelPoint GraphicsScreen::ToPixel(float x, float y) const {
  if (!windowSet_) return {ClampToInt(x), ClampToInt(y)};
  // Scaling by width - 1 puts both window edges on the screen. With a window of 0..100 by 0..50 in
  // mode 9, x = 50 gives 319.5 and so column 320, y = 50 gives row 0 and y = 0 gives row 349.
  const double px = (static_cast<double>(x) - winX1_) * (width_ - 1) / (static_cast<double>(winX2_) - winX1_);
  const double py = (static_cast<double>(winY2_) - y) * (height_ - 1) / (static_cast<double>(winY2_) - winY1_);
  return {ClampToInt(px), ClampToInt(py)};
}

void GraphicsScreen::PixelLine(int x1, int y1, int x2, int y2, uint8_t colour) {
  // The loop below visits every pixel of the line, so a distant end could cost a million steps off
  // the screen. Nearer lines skip the clipping and keep their exact integer ends.
  const bool near = std::abs(x1) < kNearRange && std::abs(x2) < kNearRange && std::abs(y1) < kNearRange &&
                    std::abs(y2) < kNearRange;
  if (!near) {
    double ax = x1, ay = y1, bx = x2, by = y2;
    // The rectangle reaches one pixel beyond the screen on each side; Plot discards that border.
    if (!ClipSegment(ax, ay, bx, by, -1.0, -1.0, width_, height_)) return;
    x1 = static_cast<int>(std::lround(ax));
    y1 = static_cast<int>(std::lround(ay));
    x2 = static_cast<int>(std::lround(bx));
    y2 = static_cast<int>(std::lround(by));
  }
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // err combines the error of both axes, with dy held negative, and one pass may step x, y or
  // both. From (0, 0) to (4, 2) it starts at 2 and plots (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
  int err = dx + dy;
  for (;;) {
    Plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void GraphicsScreen::PixelFill(int x1, int y1, int x2, int y2, uint8_t colour) {
  // Cutting to the screen first bounds the loops; a rectangle wholly outside leaves an inverted
  // range, and nothing is drawn.
  const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), width_ - 1);
  const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), height_ - 1);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) Plot(x, y, colour);
  }
}

void GraphicsScreen::Point(float x, float y, int colour) {
  PixelPoint p;
  if (!ToPixelChecked(x, y, p)) return;
  Plot(p.x, p.y, Fit(colour));
  // The pen follows even when the point itself was off the screen.
  pen_ = p;
  ++version_;
}

void GraphicsScreen::MoveTo(float x, float y) {
  PixelPoint p;
  if (ToPixelChecked(x, y, p)) pen_ = p;
}

void GraphicsScreen::Line(float x1, float y1, float x2, float y2, int colour) {
  PixelPoint a, b;
  if (!ToPixelChecked(x1, y1, a) || !ToPixelChecked(x2, y2, b)) return;
  PixelLine(a.x, a.y, b.x, b.y, Fit(colour));
  pen_ = b;
  ++version_;
}

void GraphicsScreen::LineTo(float x, float y, int colour) {
  PixelPoint b;
  if (!ToPixelChecked(x, y, b)) return;
  PixelLine(pen_.x, pen_.y, b.x, b.y, Fit(colour));
  pen_ = b;
  ++version_;
}

void GraphicsScreen::Box(float x1, float y1, float x2, float y2, int colour) {
  PixelPoint a, b;
  if (!ToPixelChecked(x1, y1, a) || !ToPixelChecked(x2, y2, b)) return;
  const uint8_t c = Fit(colour);
  PixelLine(a.x, a.y, b.x, a.y, c);
  PixelLine(b.x, a.y, b.x, b.y, c);
  PixelLine(b.x, b.y, a.x, b.y, c);
  PixelLine(a.x, b.y, a.x, a.y, c);
  // The last side ends at the first corner, so the pen is set to the second one explicitly.
  pen_ = b;
  ++version_;
}

void GraphicsScreen::FilledBox(float x1, float y1, float x2, float y2, int colour) {
  PixelPoint a, b;
  if (!ToPixelChecked(x1, y1, a) || !ToPixelChecked(x2, y2, b)) return;
  PixelFill(a.x, a.y, b.x, b.y, Fit(colour));
  pen_ = b;
  ++version_;
}

// Commands run as they are parsed: those before a bad character have already drawn and moved the
// pen when it throws.
void GraphicsScreen::Draw(std::string_view commands) {
  const uint8_t colour = Fit(foreground_);
  size_t i = 0;
  // Holds for one move only: "BR10D5" goes ten right unseen, then draws five down.
  bool blind = false;
  while (i < commands.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
    if (c == ' ' || c == ';') continue;
    if (c == 'B') {
      blind = true;
      continue;
    }
    int dx = 0, dy = 0;
    switch (c) {
      case 'U': dy = -1; break;
      case 'D': dy = 1; break;
      case 'L': dx = -1; break;
      case 'R': dx = 1; break;
      case 'E': dx = 1; dy = -1; break;
      case 'F': dx = 1; dy = 1; break;
      case 'G': dx = -1; dy = 1; break;
      case 'H': dx = -1; dy = -1; break;
      default: IllegalCall("bad vector string");
    }
    long count = 0;
    bool digits = false;
    // The number must follow its letter directly; in "U 5" the U moves one pixel and the 5 is then
    // refused as a command.
    while (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i]))) {
      // Capped at every digit, so a long number cannot overflow.
      count = std::min(count * 10 + (commands[i++] - '0'), 100000L);
      digits = true;
    }
    // Only a missing number means 1; an explicit 0 stays 0 and plots just the pen's own pixel.
    if (!digits) count = 1;
    const int steps = static_cast<int>(count);
    const PixelPoint to{ClampToInt(static_cast<double>(pen_.x) + static_cast<double>(dx) * steps),
                        ClampToInt(static_cast<double>(pen_.y) + static_cast<double>(dy) * steps)};
    if (!blind) PixelLine(pen_.x, pen_.y, to.x, to.y, colour);
    pen_ = to;
    blind = false;
  }
  ++version_;
}

// Three header words, then rows rounded up to whole words: 10 x 5 pixels at 4 bits take 40 bits or
// 3 words a row, 18 words in all.
int GraphicsScreen::SaveWords(int w, int h) const {
  const int bits = w * BitsPerPixel();
  return 3 + h * ((bits + 15) / 16);
}

void GraphicsScreen::Save(float x1, float y1, float x2, float y2, std::span<int16_t> words) const {
  PixelPoint a, b;
  if (!InGraphics() || !ToPixelChecked(x1, y1, a) || !ToPixelChecked(x2, y2, b)) {
    IllegalCall("bad rectangle to save");
  }
  const int left = std::max(std::min(a.x, b.x), 0), right = std::min(std::max(a.x, b.x), width_ - 1);
  const int top = std::max(std::min(a.y, b.y), 0), bottom = std::min(std::max(a.y, b.y), height_ - 1);
  // A rectangle wholly off the screen gets a zero size here, and its header then records 0 for
  // both width and height.
  const int w = right >= left ? right - left + 1 : 0;
  const int h = bottom >= top ? bottom - top + 1 : 0;
  const int need = SaveWords(w, h);
  if (static_cast<size_t>(need) > words.size()) IllegalCall("image array too small");
  const int bpp = BitsPerPixel();
  const int rowWords = (w * bpp + 15) / 16;
  // The pixels are merged in with OR below, so old contents must go first; words past the image
  // are left alone.
  std::fill(words.begin(), words.begin() + need, int16_t{0});
  words[0] = static_cast<int16_t>(h == 0 ? 0 : w);
  words[1] = static_cast<int16_t>(w == 0 ? 0 : h);
  words[2] = static_cast<int16_t>(bpp);
  for (int r = 0; r < h && w > 0; ++r) {
    for (int col = 0; col < w; ++col) {
      const int bit = col * bpp;
      const size_t at = 3 + static_cast<size_t>(r) * rowWords + bit / 16;
      // At 4 bits, column 5 starts at bit 20: word 1 of the row, shifted left by 8.
      const int shift = 16 - bpp - bit % 16;
      const auto value = static_cast<uint16_t>(Pixel(left + col, top + r) << shift);
      words[at] = static_cast<int16_t>(static_cast<uint16_t>(words[at]) | value);
    }
  }
}

void GraphicsScreen::Put(float x, float y, std::span<const int16_t> words, PutAction action, char glyph) {
  PixelPoint p;
  if (!InGraphics() || !ToPixelChecked(x, y, p) || words.size() < 3) IllegalCall("bad image to put");
  const int w = words[0], h = words[1], bpp = words[2];
  if (w < 0 || h < 0 || (bpp != 1 && bpp != 4)) IllegalCall("bad image to put");
  const int rowWords = (w * bpp + 15) / 16;
  if (3 + static_cast<size_t>(h) * rowWords > words.size()) IllegalCall("bad image to put");
  const bool sameDepth = bpp == BitsPerPixel();
  const uint8_t bright = Fit(15);
  const int mask = (1 << bpp) - 1;
  GlyphRecord record{{glyph, 0, width_, height_, -1, -1, {}}, p, {}};
  std::array<int, 16> litColours{};
  for (int r = 0; r < h; ++r) {
    for (int col = 0; col < w; ++col) {
      const int sx = p.x + col, sy = p.y + r;
      if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
      const int bit = col * bpp;
      const auto word = static_cast<uint16_t>(words[3 + static_cast<size_t>(r) * rowWords + bit / 16]);
      int v = (word >> (16 - bpp - bit % 16)) & mask;
      if (!sameDepth) v = v != 0 ? bright : 0;
      const uint8_t v8 = Fit(v);
      uint8_t& pixel = pixels_[static_cast<size_t>(sy) * width_ + sx];
      untouched_ = false;
      rowVersion_[static_cast<size_t>(sy)] = version_ + 1;
      switch (action) {
        case PutAction::kPset: pixel = v8; break;
        case PutAction::kOr: pixel = Fit(pixel | v8); break;
        case PutAction::kXor: pixel = Fit(pixel ^ v8); break;
      }
      if (glyph != 0 && v8 != 0) {
        record.lit.emplace_back(static_cast<size_t>(sy) * width_ + sx, pixel);
        ++litColours[v8];
        Glyph& g = record.glyph;
        g.left = std::min(g.left, sx);
        g.right = std::max(g.right, sx);
        g.top = std::min(g.top, sy);
        g.bottom = std::max(g.bottom, sy);
      }
    }
  }
  if (!record.lit.empty()) {
    record.glyph.colour = static_cast<uint8_t>(std::max_element(litColours.begin(), litColours.end()) -
                                               litColours.begin());
    Remember(std::move(record));
  }
  ++version_;
}

bool GraphicsScreen::Stands(const GlyphRecord& record) const {
  size_t kept = 0;
  for (const auto& [at, value] : record.lit) kept += at < pixels_.size() && pixels_[at] == value;
  return 2 * kept > record.lit.size();
}

void GraphicsScreen::Remember(GlyphRecord record) {
  // A glyph put at the place of another replaces it.
  std::erase_if(glyphs_, [&](const GlyphRecord& g) { return g.at.x == record.at.x && g.at.y == record.at.y; });
  // Screens that are drawn over and over without a clear keep only the glyphs that stand, and at
  // most a screenful or so.
  constexpr size_t kMostGlyphs = 4096;
  if (glyphs_.size() >= kMostGlyphs) {
    std::erase_if(glyphs_, [&](const GlyphRecord& g) { return !Stands(g); });
    if (glyphs_.size() >= kMostGlyphs) glyphs_.erase(glyphs_.begin(), glyphs_.begin() + kMostGlyphs / 2);
  }
  glyphs_.push_back(std::move(record));
}

std::vector<GraphicsScreen::Glyph> GraphicsScreen::Glyphs() const {
  std::vector<Glyph> out;
  for (const GlyphRecord& g : glyphs_) {
    if (!Stands(g)) continue;
    out.push_back(g.glyph);
    for (const auto& lit : g.lit) out.back().pixels.push_back(lit.first);
  }
  return out;
}

}  // namespace tlx::platform
