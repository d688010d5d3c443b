#include "frontend/frame_image.h"

#include <algorithm>

#include "platform/frame.h"
#include "platform/vga_font.h"

namespace tlx::frontend {
namespace {

constexpr std::array<std::array<uint8_t, 3>, 16> kPcRgb = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

}  // namespace

std::array<uint8_t, 3> PcColourRgb(int pcColour) { return kPcRgb[static_cast<size_t>(pcColour & 15)]; }

int NearestPcColour(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0;
  long bestDistance = -1;
  for (int c = 0; c < 16; ++c) {
    const auto& p = kPcRgb[static_cast<size_t>(c)];
    const long dr = long{r} - p[0], dg = long{g} - p[1], db = long{b} - p[2];
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

void FrameColoursSize(const platform::Frame& frame, const PictureStyle& style, int& width, int& height) {
  if (frame.InGraphics()) {
    width = frame.Width();
    height = frame.Height() * (style.doubleShortRows && frame.Height() < 350 ? 2 : 1);
  } else {
    width = platform::TextScreen::kCols * platform::BitmapFont::kWidth;
    height = platform::TextScreen::kRows * style.textCellHeight;
  }
}

void DrawFrameColourRows(const platform::Frame& frame, const PictureStyle& style, int y0, int y1,
                         ColourImage& out) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, out.height);
  if (frame.InGraphics()) {
    const platform::GraphicsScreen& g = frame.Graphics();
    const int repeat = out.height / std::max(frame.Height(), 1);
    std::array<uint8_t, 16> shown{};
    for (int i = 0; i < 16; ++i) shown[static_cast<size_t>(i)] = g.DisplayColour(static_cast<uint8_t>(i));
    if (style.blackAndWhite) {
      // Paper where the screen shows its background, ink everywhere else.
      const uint8_t background = shown[0];
      for (uint8_t& c : shown) c = c == background ? 15 : 0;
    }
    const platform::PixelBuffer& pixels = g.Pixels();
    for (int y = y0; y < y1; ++y) {
      const uint8_t* src = pixels.data() + static_cast<size_t>(y / repeat) * out.width;
      uint8_t* dst = out.colours.data() + static_cast<size_t>(y) * out.width;
      for (int x = 0; x < out.width; ++x) dst[x] = shown[src[x] & 15];
    }
    return;
  }
  using platform::TextScreen;
  const int cellHeight = style.textCellHeight;
  const platform::BitmapFont* font =
      style.textFont != nullptr ? style.textFont : platform::VgaFonts::System().ForHeight(cellHeight);
  for (int y = y0; y < y1; ++y) {
    const int r = y / cellHeight, gy = y % cellHeight;
    uint8_t* dst = out.colours.data() + static_cast<size_t>(y) * out.width;
    for (int c = 0; c < TextScreen::kCols; ++c, dst += 8) {
      const platform::Cell cell = frame.Text().At(r, c);
      uint8_t fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
      if (style.blackAndWhite) {
        fg = fg != 0 ? 0 : 15;
        bg = 15;
      } else if (style.blinkAsBrightBackground) {
        bg = (cell.attr >> 4) & 15;
      } else if (style.blinkHidden && (cell.attr & 0x80) != 0) {
        fg = bg;
      }
      const uint8_t bits = platform::GlyphRow(font, cell.ch, gy, cellHeight);
      for (int x = 0; x < 8; ++x) dst[x] = (bits & (0x80 >> x)) != 0 ? fg : bg;
    }
  }
}

ColourImage FrameColours(const platform::Frame& frame, const PictureStyle& style) {
  ColourImage out;
  FrameColoursSize(frame, style, out.width, out.height);
  out.colours.resize(static_cast<size_t>(out.width) * out.height);
  DrawFrameColourRows(frame, style, 0, out.height, out);
  return out;
}

RgbImage ToRgb(const ColourImage& image, bool blackAndWhite) {
  RgbImage out{image.width, image.height, {}};
  out.rgb.resize(image.colours.size() * 3);
  for (size_t i = 0; i < image.colours.size(); ++i) {
    const auto& p = kPcRgb[image.colours[i] & 15];
    if (blackAndWhite) {
      const uint8_t v = image.colours[i] == 0 ? 0 : 255;
      out.rgb[i * 3] = out.rgb[i * 3 + 1] = out.rgb[i * 3 + 2] = v;
      continue;
    }
    out.rgb[i * 3] = p[0];
    out.rgb[i * 3 + 1] = p[1];
    out.rgb[i * 3 + 2] = p[2];
  }
  return out;
}

RgbImage FrameRgb(const platform::Frame& frame, const PictureStyle& style) {
  return ToRgb(FrameColours(frame, style), style.blackAndWhite);
}

RgbImage ScreenPrintRgb(const platform::Frame& frame) {
  PictureStyle style;
  style.blackAndWhite = frame.HardCopyInBlackAndWhite();
  return FrameRgb(frame, style);
}

ColourImage ScaleKeepingLines(const ColourImage& image, int w, int h, uint8_t background) {
  ColourImage out{w, h, {}};
  out.colours.assign(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), background);
  if (image.width <= 0 || image.height <= 0 || w <= 0 || h <= 0) return out;
  if (w == image.width && h == image.height) {
    out.colours = image.colours;
    return out;
  }
  // Source bounds of each target column and row; never empty.
  auto bounds = [](int size, int parts) {
    std::vector<std::pair<int, int>> b(static_cast<size_t>(parts));
    for (int i = 0; i < parts; ++i) {
      int lo = static_cast<int>(static_cast<int64_t>(i) * size / parts);
      int hi = static_cast<int>(static_cast<int64_t>(i + 1) * size / parts);
      lo = std::min(lo, size - 1);
      b[static_cast<size_t>(i)] = {lo, std::max(hi, lo + 1)};
    }
    return b;
  };
  const auto xs = bounds(image.width, w), ys = bounds(image.height, h);
  if (w >= image.width && h >= image.height) {
    // Scaling up: every target pixel covers at most one source pixel in each direction.
    for (int ty = 0; ty < h; ++ty) {
      const uint8_t* src = image.colours.data() + static_cast<size_t>(ys[static_cast<size_t>(ty)].first) * image.width;
      uint8_t* dst = out.colours.data() + static_cast<size_t>(ty) * w;
      if (w == image.width) {
        std::copy(src, src + w, dst);
      } else {
        for (int tx = 0; tx < w; ++tx) dst[tx] = src[xs[static_cast<size_t>(tx)].first];
      }
    }
    return out;
  }
  for (int ty = 0; ty < h; ++ty) {
    const auto [y0, y1] = ys[static_cast<size_t>(ty)];
    uint8_t* dst = out.colours.data() + static_cast<size_t>(ty) * w;
    for (int tx = 0; tx < w; ++tx) {
      const auto [x0, x1] = xs[static_cast<size_t>(tx)];
      if (x1 - x0 == 1 && y1 - y0 == 1) {
        dst[tx] = image.At(x0, y0);
        continue;
      }
      std::array<uint8_t, 16> counts{};
      bool any = false;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* src = image.colours.data() + static_cast<size_t>(y) * image.width;
        for (int x = x0; x < x1; ++x) {
          if (src[x] != background) {
            ++counts[src[x] & 15];
            any = true;
          }
        }
      }
      if (any) dst[tx] = static_cast<uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    }
  }
  return out;
}

}  // namespace tlx::frontend
