// The graphics screen: an indexed framebuffer for the three graphics modes the system uses.
//   mode 2: 640 x 200, 2 colours;  mode 8: 640 x 200, 16 colours;  mode 9: 640 x 350, 16 colours.
// The front end says which modes it can show; a switch to any other mode fails with run-time error 5.
//
// Drawing primitives for the graph displays:
//   - a logical window (x1, y1)-(x2, y2), y growing upwards, mapped onto the whole screen: x1 on pixel
//     column 0, x2 on column width - 1, y1 on the bottom row, y2 on the top row, rounded to the nearest
//     pixel; ResetWindow goes back to pixel coordinates (y growing downwards);
//   - points, lines, box outlines and filled boxes in a colour (the foreground colour by default);
//   - vector strings (Draw): U D L R E F G H move the pen one pixel up, down, left, right, up-right,
//     down-right, down-left, up-left drawing in the foreground colour; a number after a command repeats
//     it; B before a command moves without drawing. The pen is the last point referenced, in pixels;
//   - saving a rectangle into 16-bit words (Save) and putting it back (Put); an image put as a glyph
//     (a figure, a cross, a ring) is remembered with its character, so that a front end that cannot
//     show pixels can show the character instead (Glyphs).
//   - text: while a graphics mode is on, every write to the attached text screen (cursor output,
//     PutText, clearing, scrolling) is drawn into the framebuffer with the PC's bitmap font, 80 x 25
//     cells of 8 x 8 pixels in the 200-line modes and 8 x 14 in mode 9: a character replaces the
//     pixels of its cell (its lit pixels in the cell's foreground colour, the others colour 0). The
//     text screen keeps the characters as the text shadow of the graphics screen;
//   - colours: colour numbers are attributes, shown through a palette of PC colours. "Colour f on b"
//     (SetColor) in modes 8 and 9 makes f the foreground and shows attribute 0, the background, as
//     colour b. In mode 2 attribute 1 shows white.
// Everything is clipped to the screen: nothing is written outside the framebuffer, and a point
// whose coordinates are not finite numbers draws nothing. In mode 2 every non-zero colour draws 1;
// in the 16-colour modes colours are taken modulo 16.
//
// Every change counts up Version(); RowVersion(y) is the version at which pixel row y last changed,
// so a front end that remembers the version it showed last sends only the rows changed since.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/text_screen.h"

namespace tlx::platform {

class VgaFonts;

// Memory for pixels that comes zeroed from the C library (calloc: fresh pages read as zero without
// being written, so a framebuffer costs only the pages drawn on), whose elements are left as they
// are when made without a value. Only a buffer made whole at once (PixelBuffer(n)) relies on that:
// every other way of making elements gives each its value.
template <typename T>
struct ZeroedAllocator {
  static_assert(std::is_trivial_v<T>, "elements left as they are must be plain bytes");
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <typename U>
  void construct(U*) {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const { return true; }
};
using PixelBuffer = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

class GraphicsScreen : public CellListener {
 public:
  // Called to ask whether the front end can show a mode.
  using ModeProbe = std::function<bool(int mode)>;

  // How Put combines an image with the screen.
  enum class PutAction { kPset, kOr, kXor };

  explicit GraphicsScreen(ModeProbe probe) : probe_(std::move(probe)) {}

  // Switches to graphics mode 2, 8 or 9 (cleared, page 0 active and visible, pixel coordinates,
  // pen in the centre, foreground the brightest colour). Throws RunError 5 when the mode is not one
  // of those or the front end cannot show it.
  // The switch clears the attached text screen too (the text shadow starts blank).
  void SetMode(int mode, int location);
  // Back to the 80 x 25 text screen; leaving a graphics mode clears the text screen.
  void SetTextMode();

  // The text screen whose cells are drawn over the graphics and kept as the text shadow. The
  // screen is told of the writes through this object (CellListener).
  void AttachText(TextScreen* text);
  // The fonts text is drawn with (the process's fonts, VgaFonts::System(), when none are set).
  void SetFonts(const VgaFonts* fonts) { fonts_ = fonts; }
  // The rows of one text cell in the current mode: 14 in mode 9, 8 in the 200-line modes.
  int CellHeight() const { return height_ >= 350 ? 14 : 8; }

  bool InGraphics() const { return mode_ != 0; }
  int Mode() const { return mode_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Colours() const { return colours_; }

  uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint8_t colour);
  // Clears the pixels to a colour and the text shadow to blanks.
  void Clear(uint8_t colour = 0);
  const PixelBuffer& Pixels() const { return pixels_; }
  uint64_t Version() const { return version_; }
  uint64_t RowVersion(int y) const { return rowVersion_[static_cast<size_t>(y)]; }

  // The colour used when none is given, and by Draw.
  void SetForeground(int colour) { foreground_ = colour; }
  int Foreground() const { return foreground_; }
  // "Colour fore on back": the foreground, and in modes 8 and 9 the colour the background shows in.
  void SetColor(int fore, int back);
  // The PC colour (0..15) that attribute `index` shows on the screen.
  uint8_t DisplayColour(uint8_t index) const;

  // Draws one character cell of the 80 x 25 text grid (0-based row and column) into the pixels.
  void DrawCell(int row, int col, Cell cell);

  // A hard copy of this screen is to look like the black-and-white screen print: dark ink on white
  // paper. Set by a routine that asked for a hard copy; cleared on the return to text mode.
  void SetHardCopyInBlackAndWhite(bool on) { hardCopyBlackAndWhite_ = on; }
  bool HardCopyInBlackAndWhite() const { return hardCopyBlackAndWhite_; }

  // CellListener: what the attached text screen reports.
  void CellWritten(int row, int col, Cell cell) override;
  bool TakesCells() const override { return InGraphics(); }
  void Filled(Cell cell) override;
  void ScrolledUp(uint8_t attr) override;

  // The logical window. Throws RunError 5 when x1 = x2 or y1 = y2.
  void SetWindow(float x1, float y1, float x2, float y2);
  void ResetWindow();
  // The pixel nearest to a window point (may lie outside the screen).
  struct PixelPoint {
    int x = 0;
    int y = 0;
  };
  PixelPoint ToPixel(float x, float y) const;

  // Point, line and boxes in window coordinates; each leaves the pen at its (last) point.
  void Point(float x, float y, int colour);
  void Point(float x, float y) { Point(x, y, foreground_); }
  void Line(float x1, float y1, float x2, float y2, int colour);
  void Line(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, foreground_); }
  // A line from the pen to (x, y).
  void LineTo(float x, float y, int colour);
  void Box(float x1, float y1, float x2, float y2, int colour);
  void FilledBox(float x1, float y1, float x2, float y2, int colour);
  // Moves the pen to a window point without drawing.
  void MoveTo(float x, float y);

  // The pen in pixels.
  PixelPoint Pen() const { return pen_; }
  // Runs a vector string from the pen. Throws RunError 5 on a character that is not a command.
  void Draw(std::string_view commands);

  // Saves the rectangle with corners at window points (x1, y1) and (x2, y2), clipped to the screen,
  // into words: [0] width in pixels, [1] height in rows, [2] bits per pixel (1 or 4), then the rows
  // from the top, each starting on a new word, pixels packed from the high bit. Throws RunError 5
  // when the words do not hold the image.
  void Save(float x1, float y1, float x2, float y2, std::span<int16_t> words) const;
  // The number of words Save needs for a rectangle of w x h pixels in the current mode.
  int SaveWords(int w, int h) const;
  // Puts a saved image with its top left corner at window point (x, y). An image saved in a mode
  // with another number of colours is put with its lit pixels in the brightest colour.
  // `glyph`, when not 0, is the character the image shows: the put is remembered as a glyph.
  void Put(float x, float y, std::span<const int16_t> words, PutAction action = PutAction::kPset,
           char glyph = 0);

  // A glyph on the screen: its character, the colour (attribute) of its lit pixels, the box of its
  // lit pixels on the screen, and those pixels (y * Width() + x).
  struct Glyph {
    char ch = 0;
    uint8_t colour = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<size_t> pixels;
  };
  // The glyphs put since the screen was last cleared that still stand, oldest first: a glyph goes
  // when the mode changes, the screen is cleared or scrolled, another glyph is put at its place, or
  // later drawing changes most of its lit pixels.
  std::vector<Glyph> Glyphs() const;

 private:
  int BitsPerPixel() const { return colours_ == 2 ? 1 : 4; }
  uint8_t Fit(int colour) const;
  void Plot(int x, int y, uint8_t colour);
  void TouchAllRows() { std::fill(rowVersion_.begin(), rowVersion_.end(), version_ + 1); }
  // Clears the attached text screen without drawing it back into the pixels.
  void ClearShadow();
  void PixelLine(int x1, int y1, int x2, int y2, uint8_t colour);
  void PixelFill(int x1, int y1, int x2, int y2, uint8_t colour);
  bool ToPixelChecked(float x, float y, PixelPoint& p) const;

  // A glyph as it was put: where, and each lit pixel's index with the value the put left in it.
  struct GlyphRecord {
    Glyph glyph;
    PixelPoint at;
    std::vector<std::pair<size_t, uint8_t>> lit;
  };
  bool Stands(const GlyphRecord& record) const;
  void Remember(GlyphRecord record);

  ModeProbe probe_;
  int mode_ = 0;
  int width_ = 0;
  int height_ = 0;
  int colours_ = 0;
  PixelBuffer pixels_;
  // No pixel written since the buffer was made (all are 0): a clear to 0 has nothing to do.
  bool untouched_ = true;
  std::vector<uint64_t> rowVersion_;
  uint64_t version_ = 1;
  std::array<uint8_t, 16> palette_{};
  TextScreen* text_ = nullptr;
  const VgaFonts* fonts_ = nullptr;
  bool clearingShadow_ = false;
  bool hardCopyBlackAndWhite_ = false;
  std::vector<GlyphRecord> glyphs_;

  bool windowSet_ = false;
  float winX1_ = 0, winY1_ = 0, winX2_ = 0, winY2_ = 0;
  PixelPoint pen_;
  int foreground_ = 15;
};

}  // namespace tlx::platform
