// Screenshots of a terminal on the tests' X server (xwd) against the picture the terminal must
// show: where in the screenshot the picture stands and how many of its pixels differ.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"

namespace tlx::testing {

inline bool WaitForFile(const std::filesystem::path& file, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::filesystem::exists(file);
}

struct Placement {
  int wrong = -1;  // pixels that differ at the best offset
  int x = 0, y = 0;
};

// Where in the screenshot the picture stands (the top left of the text area, up to `reach` pixels
// in), and how many of its pixels differ from what it must show.
inline Placement Place(const frontend::RgbImage& screen, const frontend::ColourImage& want, int reach = 6) {
  Placement best;
  for (int oy = 0; oy <= reach; ++oy) {
    for (int ox = 0; ox <= reach; ++ox) {
      int wrong = 0;
      for (int y = 0; y < want.height && y + oy < screen.height; ++y) {
        for (int xx = 0; xx < want.width && xx + ox < screen.width; ++xx) {
          const uint8_t* p = screen.rgb.data() + (static_cast<size_t>(y + oy) * screen.width + xx + ox) * 3;
          const auto rgb = frontend::PcColourRgb(want.At(xx, y));
          wrong += std::abs(p[0] - rgb[0]) > 8 || std::abs(p[1] - rgb[1]) > 8 || std::abs(p[2] - rgb[2]) > 8;
        }
        if (best.wrong >= 0 && wrong >= best.wrong) break;
      }
      if (best.wrong < 0 || wrong < best.wrong) best = {wrong, ox, oy};
    }
  }
  return best;
}

// Keeps the screenshot and the picture it should show for a look, and says where.
inline std::string Keep(const frontend::RgbImage& screen, const frontend::ColourImage& want, const std::string& name) {
  const std::filesystem::path shot = std::filesystem::temp_directory_path() / ("tlx-" + name + "-shot.png");
  frontend::WritePng(shot, screen);
  frontend::WritePng(std::filesystem::temp_directory_path() / ("tlx-" + name + "-want.png"), frontend::ToRgb(want));
  return shot.string();
}

}  // namespace tlx::testing
