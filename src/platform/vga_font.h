// The PC's bitmap fonts for text drawn over graphics: 8 pixels wide, 8 rows high in the 200-line
// modes and 14 rows high in the 350-line mode. They are read from the console fonts of Debian's
// console-setup-linux package (Uni2-VGA8.psf.gz and Uni2-VGA14.psf.gz, gzip-compressed PC Screen
// Font files, version 1 or 2, with a Unicode table), and each CP437 byte is found in the font
// through the program's one CP437/Unicode table. The Uni2 fonts draw the double and mixed box lines
// of the PC as single lines, and lack a few PC symbols; those characters are taken from the
// FullGreek fonts of the same package, which have them, when those can be read.
//
// A font that is missing or cannot be read never stops the program: its characters are drawn as
// hollow boxes (a blank stays blank), so the layout of a screen stays visible, and Problem() says
// which package to install.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tlx::platform {

class BitmapFont {
 public:
  static constexpr int kWidth = 8;
  static constexpr int kMaxHeight = 32;

  // Parses a PC Screen Font (version 1 or 2, 8 pixels wide) from its uncompressed bytes. The 256
  // CP437 characters are looked up in the font's Unicode table (a font without one is taken to be
  // in CP437 order). Nothing when the bytes are not such a font.
  static std::optional<BitmapFont> Parse(std::span<const uint8_t> bytes, std::string* error = nullptr);
  // Reads a gzip-compressed (or plain) font file.
  static std::optional<BitmapFont> Load(const std::filesystem::path& file, std::string* error = nullptr);

  // Replaces the characters this font lacks, or shows with the glyph of another CP437 character,
  // by those of `other` (a font of the same height) where it has them as glyphs of their own.
  void Supplement(const BitmapFont& other);

  int Height() const { return height_; }
  // Row y (0 at the top) of character ch: bit 7 is the leftmost pixel.
  uint8_t Row(uint8_t ch, int y) const {
    return y >= 0 && y < height_ ? glyphs_[ch][static_cast<size_t>(y)] : 0;
  }

 private:
  enum class Source : uint8_t { kMissing, kShared, kOwn };
  int height_ = 0;
  std::array<std::array<uint8_t, kMaxHeight>, 256> glyphs_{};
  std::array<Source, 256> source_{};
};

// Row y of a character in a cell `height` rows high, from `font`, or, without a font, the hollow box
// that stands in for every character but a blank.
uint8_t GlyphRow(const BitmapFont* font, uint8_t ch, int y, int height);

class VgaFonts {
 public:
  // The folder Debian installs console fonts into.
  static constexpr const char* kDefaultDir = "/usr/share/consolefonts";
  static constexpr const char* kPackage = "console-setup-linux";

  // Reads Uni2-VGA8.psf.gz and Uni2-VGA14.psf.gz from `dir`.
  static VgaFonts Load(const std::filesystem::path& dir);
  // The fonts of this process, read once, the first time they are asked for (the first character
  // other than a blank drawn over graphics, or the first picture of a text screen): from SystemDir().
  static const VgaFonts& System();
  // The folder named by TLX_FONT_DIR, else the default.
  static std::filesystem::path SystemDir();
  // True once System() has read the fonts.
  static bool SystemLoaded();
  // Without reading them: the Problem() line for those of the two fonts in `dir` that cannot be
  // opened; empty when both can (they may still turn out unreadable when they are read).
  static std::string MissingProblem(const std::filesystem::path& dir);

  // The font for cells `height` rows high (8 or 14); nothing when that font could not be read.
  const BitmapFont* ForHeight(int height) const;
  // Empty when both fonts were read; otherwise one line that names the missing package.
  const std::string& Problem() const { return problem_; }

 private:
  std::optional<BitmapFont> font8_;
  std::optional<BitmapFont> font14_;
  std::string problem_;
};

}  // namespace tlx::platform
