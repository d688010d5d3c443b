#include "platform/graphics_screen.h"

#include <algorithm>

#include "platform/errors.h"

namespace tlx::platform {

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
  pixels_.assign(static_cast<size_t>(w) * h, 0);
  ++version_;
}

void GraphicsScreen::SetTextMode() {
  mode_ = 0;
  width_ = height_ = colours_ = 0;
  pixels_.clear();
  ++version_;
}

uint8_t GraphicsScreen::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void GraphicsScreen::SetPixel(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = static_cast<uint8_t>(colour % std::max(colours_, 1));
  ++version_;
}

void GraphicsScreen::Clear(uint8_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour);
  ++version_;
}

}  // namespace tlx::platform
