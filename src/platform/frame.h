// One frame of the screen as it crosses the seam to a front end: the text cells, or, while a graphics
// mode is on, the pixels with their palette plus the text shadow (the characters written over the
// graphics), and what changed since a front end last looked. Renderers (terminal pictures, symbols,
// PNG pictures) are functions of a frame alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

namespace tlx::platform {

class Frame {
 public:
  // What a front end remembers of the last frame it showed.
  struct Stamp {
    uint64_t text = 0;
    uint64_t graphics = 0;
    int mode = -1;
    bool operator==(const Stamp&) const = default;
  };

  Frame(const TextScreen& text, const GraphicsScreen& graphics) : text_(text), graphics_(graphics) {}

  // The cells: the text screen, or the text shadow while a graphics mode is on.
  const TextScreen& Text() const { return text_; }
  const GraphicsScreen& Graphics() const { return graphics_; }
  bool InGraphics() const { return graphics_.InGraphics(); }
  int Mode() const { return graphics_.Mode(); }
  // Pixels of a graphics frame (0 x 0 for a text frame).
  int Width() const { return graphics_.Width(); }
  int Height() const { return graphics_.Height(); }
  // The pixel rows of one text cell over the graphics.
  int CellHeight() const { return graphics_.InGraphics() ? graphics_.CellHeight() : 0; }
  // The PC colour (0..15) that pixel (x, y) shows.
  uint8_t PixelColour(int x, int y) const { return graphics_.DisplayColour(graphics_.Pixel(x, y)); }
  // The glyphs standing on a graphics frame (figures, crosses, rings), for a front end that shows
  // them as characters.
  std::vector<GraphicsScreen::Glyph> Glyphs() const { return graphics_.Glyphs(); }
  // The screen is to be copied as the black-and-white screen print was (dark ink on white paper).
  bool HardCopyInBlackAndWhite() const { return InGraphics() && graphics_.HardCopyInBlackAndWhite(); }

  Stamp Now() const { return {text_.Version(), graphics_.Version(), graphics_.Mode()}; }
  bool ChangedSince(const Stamp& s) const { return !(Now() == s); }
  // Whether pixel row y, or text row `row`, changed since the frame of stamp `s` (everything changed
  // when the mode did).
  bool PixelRowChangedSince(int y, const Stamp& s) const {
    return s.mode != graphics_.Mode() || graphics_.RowVersion(y) > s.graphics;
  }
  bool TextRowChangedSince(int row, const Stamp& s) const {
    return s.mode != graphics_.Mode() || text_.RowVersion(row) > s.text;
  }

 private:
  const TextScreen& text_;
  const GraphicsScreen& graphics_;
};

}  // namespace tlx::platform
