// The graphics screen: an indexed framebuffer for the three graphics modes the system uses.
//   mode 2: 640 x 200, 2 colours;  mode 8: 640 x 200, 16 colours;  mode 9: 640 x 350, 16 colours.
// The front end says which modes it can show; a switch to any other mode fails with run-time error 5.
// Drawing primitives (window, points, lines, boxes, vector strings, rectangle save/restore, text over
// graphics) live here too as the graph displays need them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tlx::platform {

class GraphicsScreen {
 public:
  // Called to ask whether the front end can show a mode.
  using ModeProbe = std::function<bool(int mode)>;

  explicit GraphicsScreen(ModeProbe probe) : probe_(std::move(probe)) {}

  // Switches to graphics mode 2, 8 or 9 (cleared, page 0 active and visible). Throws RunError 5 when
  // the mode is not one of those or the front end cannot show it.
  void SetMode(int mode, int location);
  // Back to the 80 x 25 text screen.
  void SetTextMode();

  bool InGraphics() const { return mode_ != 0; }
  int Mode() const { return mode_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Colours() const { return colours_; }

  uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint8_t colour);
  void Clear(uint8_t colour = 0);
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  uint64_t Version() const { return version_; }

 private:
  ModeProbe probe_;
  int mode_ = 0;
  int width_ = 0;
  int height_ = 0;
  int colours_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace tlx::platform
