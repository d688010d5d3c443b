#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/console.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"
#include "platform/vga_font.h"

namespace tlx::platform {
namespace {

const VgaFonts& Fonts() { return VgaFonts::System(); }

#define REQUIRE_FONTS()                                                                           \
  if (!Fonts().Problem().empty()) GTEST_SKIP() << Fonts().Problem()

// A text screen, a graphics screen drawing it, and cursor output, wired as the machine wires them.
struct Screens {
  TextScreen text;
  GraphicsScreen graphics{[](int) { return true; }};
  ScreenConsole out{text, &graphics};
  Screens() { graphics.AttachText(&text); }

  // The 8 pixels of row y of the cell at 0-based (row, col) as a bit pattern (bit 7 leftmost), and
  // the colours the lit ones have.
  uint8_t CellRow(int row, int col, int y, std::vector<uint8_t>* colours = nullptr) const {
    uint8_t bits = 0;
    const int h = graphics.CellHeight();
    for (int x = 0; x < 8; ++x) {
      const uint8_t p = graphics.Pixel(col * 8 + x, row * h + y);
      if (p != 0) {
        bits |= static_cast<uint8_t>(0x80 >> x);
        if (colours != nullptr) colours->push_back(p);
      }
    }
    return bits;
  }
};

TEST(VgaFontTest, GlyphsOfBothCellSizesAreThePcCharacters) {
  REQUIRE_FONTS();
  struct Case {
    int height;
    uint8_t ch;
    std::vector<uint8_t> rows;
  };
  const Case cases[] = {
      {14, '7', {0x00, 0x00, 0xFE, 0xC6, 0x06, 0x06, 0x0C, 0x18, 0x30, 0x30, 0x30, 0x30, 0x00, 0x00}},
      {14, 156, {0x00, 0x38, 0x6C, 0x64, 0x60, 0xF0, 0x60, 0x60, 0x60, 0x60, 0xE6, 0xFC, 0x00, 0x00}},
      {14, 218, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
      {8, '7', {0xFE, 0xC6, 0x0C, 0x18, 0x30, 0x30, 0x30, 0x00}},
      {8, 156, {0x38, 0x6C, 0x64, 0xF0, 0x60, 0x66, 0xFC, 0x00}},
      {8, 218, {0x00, 0x00, 0x00, 0x00, 0x1F, 0x18, 0x18, 0x18}},
      // The double box corner, which the Uni2 fonts draw single: from the supplementing font.
      {8, 201, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},
      {14, 201, {0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x60, 0x6F, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C}},
  };
  for (const Case& c : cases) {
    const BitmapFont* font = Fonts().ForHeight(c.height);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
      EXPECT_EQ(font->Row(c.ch, y), c.rows[static_cast<size_t>(y)])
          << "character " << int(c.ch) << " row " << y << " of the 8 x " << c.height << " font";
    }
  }
}

TEST(TextOverGraphicsTest, TextAtRow23Column2OfMode9LandsAtPixelRow308) {
  REQUIRE_FONTS();
  Screens s;
  s.graphics.SetMode(9, 0);
  s.out.Color(14, 1);
  s.out.Locate(23, 2);
  s.out.Text("7");
  const BitmapFont* font = Fonts().ForHeight(14);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = (font->Row('7', y) & (0x80 >> x)) != 0;
      EXPECT_EQ(s.graphics.Pixel(8 + x, 308 + y), lit ? 14 : 0) << "pixel " << 8 + x << ", " << 308 + y;
    }
  }
  EXPECT_EQ(s.graphics.Pixel(8, 307), 0);
  EXPECT_EQ(s.graphics.Pixel(8 + 2, 322), 0);
  // The text shadow keeps the character; colour 14 on 1 shows the background as blue.
  EXPECT_EQ(s.text.At(22, 1).ch, '7');
  EXPECT_EQ(s.graphics.DisplayColour(0), 1);
  EXPECT_EQ(s.graphics.DisplayColour(14), 14);
}

TEST(TextOverGraphicsTest, CellSizesOfTheModesAndTheTwoColourMode) {
  REQUIRE_FONTS();
  for (int mode : {2, 8}) {
    Screens s;
    s.graphics.SetMode(mode, 0);
    EXPECT_EQ(s.graphics.CellHeight(), 8);
    s.out.Color(14, 0);
    s.out.Locate(25, 80);
    s.text.Put(24, 79, 156, 0x0E);  // PutText in the last cell
    std::vector<uint8_t> colours;
    for (int y = 0; y < 8; ++y) EXPECT_EQ(s.CellRow(24, 79, y, &colours), Fonts().ForHeight(8)->Row(156, y));
    for (uint8_t c : colours) EXPECT_EQ(c, mode == 2 ? 1 : 14);
  }
}

TEST(TextOverGraphicsTest, TextReplacesThePixelsOfItsCellsAndClearClearsPixelsAndShadow) {
  REQUIRE_FONTS();
  Screens s;
  s.graphics.SetMode(8, 0);
  s.graphics.FilledBox(0, 0, 639, 199, 4);
  s.out.Locate(2, 1);
  s.out.Text(" 7");
  for (int y = 0; y < 8; ++y) EXPECT_EQ(s.CellRow(1, 0, y), 0) << "a blank clears its cell";
  EXPECT_EQ(s.CellRow(1, 1, 0), 0xFE);
  EXPECT_EQ(s.graphics.Pixel(0, 7), 4) << "the row above keeps the box";
  EXPECT_EQ(s.graphics.Pixel(16, 8), 4) << "the cell after the text keeps the box";

  s.out.Cls();
  EXPECT_EQ(s.graphics.Pixel(100, 100), 0);
  EXPECT_EQ(s.text.At(1, 1).ch, ' ');

  s.out.Text("A");
  s.graphics.Clear();
  EXPECT_EQ(s.text.At(0, 0).ch, ' ') << "a graphics clear blanks the shadow";
  EXPECT_EQ(s.CellRow(0, 0, 3), 0);
}

TEST(TextOverGraphicsTest, ModeSwitchesStartWithABlankShadow) {
  Screens s;
  s.out.Text("text mode");
  s.graphics.SetMode(9, 0);
  EXPECT_EQ(s.text.At(0, 0).ch, ' ');
  s.out.Text("over graphics");
  s.graphics.SetTextMode();
  EXPECT_EQ(s.text.At(0, 0).ch, ' ') << "leaving graphics clears the screen";
  s.out.Text("again");
  s.graphics.SetTextMode();
  EXPECT_EQ(s.text.At(0, 0).ch, 'a') << "text mode again is no switch";
}

TEST(TextOverGraphicsTest, PrintingOnTheBottomRowScrollsThePixelsByACell) {
  REQUIRE_FONTS();
  Screens s;
  s.graphics.SetMode(9, 0);
  s.graphics.SetPixel(3, 14 * 3 + 5, 9);
  s.out.Locate(25, 1);
  s.out.Line("x");
  EXPECT_EQ(s.graphics.Pixel(3, 14 * 2 + 5), 9);
  EXPECT_EQ(s.graphics.Pixel(3, 14 * 3 + 5), 0);
  EXPECT_NE(s.CellRow(23, 0, 6), 0) << "the x moved up a row with the text";
  EXPECT_EQ(s.text.At(23, 0).ch, 'x');
}

TEST(TextOverGraphicsTest, DamageIsKeptByRow) {
  Screens s;
  s.graphics.SetMode(8, 0);
  const Frame frame(s.text, s.graphics);
  const Frame::Stamp shown = frame.Now();
  EXPECT_FALSE(frame.ChangedSince(shown));
  s.out.Locate(4, 10);
  s.out.Text("5");
  s.graphics.Line(0, 100, 639, 100, 3);
  EXPECT_TRUE(frame.ChangedSince(shown));
  std::vector<int> rows;
  for (int y = 0; y < s.graphics.Height(); ++y) {
    if (frame.PixelRowChangedSince(y, shown)) rows.push_back(y);
  }
  EXPECT_EQ(rows, (std::vector<int>{24, 25, 26, 27, 28, 29, 30, 31, 100}));
  EXPECT_TRUE(frame.TextRowChangedSince(3, shown));
  EXPECT_FALSE(frame.TextRowChangedSince(4, shown));

  const Frame::Stamp later = frame.Now();
  s.out.Color(14, 1);  // the background shows in another colour: every row looks different
  for (int y = 0; y < s.graphics.Height(); ++y) ASSERT_TRUE(frame.PixelRowChangedSince(y, later));
}

TEST(VgaFontTest, AMissingFontNamesThePackageAndDrawsBoxes) {
  const VgaFonts missing = VgaFonts::Load("/nonexistent-font-folder");
  EXPECT_EQ(missing.ForHeight(8), nullptr);
  EXPECT_EQ(missing.ForHeight(14), nullptr);
  EXPECT_NE(missing.Problem().find("console-setup-linux"), std::string::npos) << missing.Problem();
  EXPECT_EQ(missing.Problem().find('\n'), std::string::npos) << "one line";

  Screens s;
  s.graphics.SetFonts(&missing);
  s.graphics.SetMode(9, 0);
  s.out.Text("7 ");
  std::vector<uint8_t> rows;
  for (int y = 0; y < 14; ++y) rows.push_back(s.CellRow(0, 0, y));
  EXPECT_EQ(rows, (std::vector<uint8_t>{0, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0}));
  for (int y = 0; y < 14; ++y) EXPECT_EQ(s.CellRow(0, 1, y), 0) << "a blank stays blank";
}

TEST(VgaFontTest, ParsesVersion2FontsThroughTheirUnicodeTable) {
  // A version 2 font of 256 glyphs, 8 x 2, whose glyph 3 is the pound sign and glyph 5 the digit 7.
  std::vector<uint8_t> f = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                            0,    1,    0,    0,    2, 0, 0, 0, 2,  0, 0, 0, 8, 0, 0, 0};
  for (int g = 0; g < 256; ++g) {
    f.push_back(static_cast<uint8_t>(g));
    f.push_back(0xAA);
  }
  for (int g = 0; g < 256; ++g) {
    if (g == 3) f.insert(f.end(), {0xC2, 0xA3});                    // U+00A3
    if (g == 5) f.insert(f.end(), {'7', 0xFE, 'a', 0xCC, 0x81});    // '7', then a sequence (not a mapping)
    f.push_back(0xFF);
  }
  std::string error;
  auto font = BitmapFont::Parse(f, &error);
  ASSERT_TRUE(font.has_value()) << error;
  EXPECT_EQ(font->Height(), 2);
  EXPECT_EQ(font->Row(156, 0), 3);
  EXPECT_EQ(font->Row('7', 0), 5);
  EXPECT_EQ(font->Row('7', 1), 0xAA);
  EXPECT_EQ(font->Row('a', 0), 0) << "a character the font does not map stays blank";

  f[28] = 9;  // 9 pixels wide
  EXPECT_FALSE(BitmapFont::Parse(f).has_value());
  EXPECT_FALSE(BitmapFont::Parse(std::vector<uint8_t>{1, 2, 3}).has_value());
}

}  // namespace
}  // namespace tlx::platform
