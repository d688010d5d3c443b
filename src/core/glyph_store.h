// The size and layout of the graph digit glyph store (Tlx::GraphBuffer): two sets of thirteen
// glyph images, set 0 (the system's graph mode) from word 0 and set 1 (mode 2) from word 400, each
// image 30 words; word 0 of the store is not used by the images.
#pragma once

#include <array>
#include <cstdint>

namespace tlx::graphs {

// The digit glyphs: 1..9 the digits, 10 the digit 0, 11 a cross, 12 a ring, 13 a point.
inline constexpr int kGlyphs = 13;
inline constexpr int kGlyphWords = 30;
inline constexpr int kGlyphSetWords = 400;
// The set's own words, then each glyph's, then one word more at the end.
inline constexpr int kGlyphStoreWords = kGlyphSetWords + kGlyphs * kGlyphWords + 1;
using GlyphStore = std::array<int16_t, kGlyphStoreWords>;

// The character a glyph shows ('0'..'9', 'x', 'o', '.'); 0 for a number that is not a glyph.
constexpr char GlyphCharacter(int glyph) {
  if (glyph >= 1 && glyph <= 9) return static_cast<char>('0' + glyph);
  switch (glyph) {
    case 10: return '0';
    case 11: return 'x';
    case 12: return 'o';
    case 13: return '.';
    default: return 0;
  }
}

}  // namespace tlx::graphs
