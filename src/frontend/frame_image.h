// A frame as a picture: RGB pixels in the PC's colours, text screens drawn with the PC's bitmap
// font. The terminal's pixel pictures and the PNG hard copies are made from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tlx::platform {
class BitmapFont;
class Frame;
}

namespace tlx::frontend {

// The RGB value of PC colour 0..15 (0 black, 1 blue, ... 6 brown, 7 light grey, 8 dark grey, ... 15 white).
std::array<uint8_t, 3> PcColourRgb(int pcColour);
// The PC colour nearest to an RGB value.
int NearestPcColour(uint8_t r, uint8_t g, uint8_t b);

// A picture of PC colour numbers (0..15), row by row.
struct ColourImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> colours;
  uint8_t At(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3
};

struct PictureStyle {
  // Dark ink on white paper, as the black-and-white screen print made it: every pixel that is not
  // the background is black, the background white.
  bool blackAndWhite = false;
  // Each row of a 200-line screen is shown twice (640 x 400), so the picture keeps the shape of the
  // screen.
  bool doubleShortRows = true;
  // Text screens: the pixel rows of a cell (14, or 16 with `textFont` a font of that height) and the
  // font (nullptr: the PC's font of 14 rows).
  int textCellHeight = 14;
  const platform::BitmapFont* textFont = nullptr;
  // Text screens: the blink bit gives a bright background; otherwise, with `blinkHidden`, the
  // characters that blink show their background (the blink's dark half).
  bool blinkAsBrightBackground = false;
  bool blinkHidden = false;
};

// The frame in PC colours: a graphics frame's pixels through its palette (with its 200-line rows
// doubled unless the style says not), or a text screen drawn in 8 x 14 cells (640 x 350) with the
// cells' colours (the blink bit shows the foreground steadily).
ColourImage FrameColours(const platform::Frame& frame, const PictureStyle& style = {});
// The picture's size (as FrameColours makes it).
void FrameColoursSize(const platform::Frame& frame, const PictureStyle& style, int& width, int& height);
// Pixel rows [y0, y1) of FrameColours(frame, style) drawn into `image`, which has the picture's size.
void DrawFrameColourRows(const platform::Frame& frame, const PictureStyle& style, int y0, int y1,
                         ColourImage& image);
// The same as RGB, in the style's colours.
RgbImage FrameRgb(const platform::Frame& frame, const PictureStyle& style = {});
RgbImage ToRgb(const ColourImage& image, bool blackAndWhite = false);
// The frame as a screen print shows it (Ctrl+P, a key script's {png}): in its colours, or, for a
// graph drawn as a hard copy, in black ink on white.
RgbImage ScreenPrintRgb(const platform::Frame& frame);

// Scales a colour picture to w x h so that thin lines survive: each target pixel takes the most
// frequent colour that is not `background` among the source pixels it covers, or the background.
ColourImage ScaleKeepingLines(const ColourImage& image, int w, int h, uint8_t background);

}  // namespace tlx::frontend
