// An X window dump (the file xwd writes) of a 24- or 32-bit TrueColor screen, read as RGB (xwd writes
// the pixels in 4 bytes each, or in 3 where the screen holds windows of more than one visual).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "frontend/frame_image.h"

namespace tlx::testing {

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

inline std::optional<frontend::RgbImage> ReadXwd(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) return std::nullopt;
  const uint32_t headerSize = Be32(b, 0), width = Be32(b, 16), height = Be32(b, 20), byteOrder = Be32(b, 28);
  const uint32_t bitsPerPixel = Be32(b, 44), bytesPerLine = Be32(b, 48);
  const uint32_t redMask = Be32(b, 56), greenMask = Be32(b, 60), blueMask = Be32(b, 64), colours = Be32(b, 76);
  if ((bitsPerPixel != 32 && bitsPerPixel != 24) || redMask == 0) return std::nullopt;
  const size_t bytesPerPixel = bitsPerPixel / 8;
  const size_t start = headerSize + static_cast<size_t>(colours) * 12;
  if (b.size() < start + static_cast<size_t>(bytesPerLine) * height) return std::nullopt;
  auto channel = [](uint32_t v, uint32_t mask) {
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    return static_cast<uint8_t>((v & mask) >> shift);
  };
  frontend::RgbImage out{static_cast<int>(width), static_cast<int>(height), {}};
  out.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * bytesPerPixel;
      uint32_t v = 0;
      for (size_t i = 0; i < bytesPerPixel; ++i) {
        v |= uint32_t{b[at + i]} << (byteOrder == 0 ? 8 * i : 8 * (bytesPerPixel - 1 - i));
      }
      uint8_t* p = out.rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = channel(v, redMask);
      p[1] = channel(v, greenMask);
      p[2] = channel(v, blueMask);
    }
  }
  return out;
}

}  // namespace tlx::testing
