// Screenshots of a terminal on the tests' X server (xwd) against the picture the terminal must
// show: where in the screenshot the picture stands and how many of its pixels differ.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "support/shell_command.h"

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

// Two copies of one demonstration system of six shares, `dir`/A and `dir`/B: one for the terminal,
// one for a headless run of the same keys whose {png} gives the framebuffer. The demo tool's output
// when it failed, else empty.
inline std::string MakeDemoPair(const std::filesystem::path& dir) {
  const std::string demo = std::string(TLX_TOOLS_DIR) + "/tlx_demo";
  for (const char* name : {"A", "B"}) {
    int status = -1;
    std::string out = Sh(Quote(demo) + " " + Quote((dir / name).string()) + " --shares 6 --end 2026-12-18", &status);
    if (status != 0) return out.empty() ? "tlx_demo failed" : out;
  }
  return {};
}

// A PNG of the framebuffer (a headless run's {png}) in PC colours; nothing when it cannot be read.
inline std::optional<frontend::ColourImage> PcColoursOfPng(const std::filesystem::path& png) {
  auto rgb = frontend::ReadPng(png);
  if (!rgb) return std::nullopt;
  frontend::ColourImage out{rgb->width, rgb->height, {}};
  for (size_t i = 0; i < rgb->rgb.size(); i += 3) {
    out.colours.push_back(
        static_cast<uint8_t>(frontend::NearestPcColour(rgb->rgb[i], rgb->rgb[i + 1], rgb->rgb[i + 2])));
  }
  return out;
}

}  // namespace tlx::testing
