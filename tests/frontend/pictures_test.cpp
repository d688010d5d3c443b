#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "frontend/terminal_pictures.h"
#include "platform/console.h"
#include "platform/frame.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"
#include "platform/vga_font.h"
#include "support/temp_dir.h"

namespace tlx::frontend {
namespace {

struct Screens {
  platform::TextScreen text;
  platform::GraphicsScreen graphics{[](int) { return true; }};
  platform::ScreenConsole out{text, &graphics};
  Screens() { graphics.AttachText(&text); }
  platform::Frame Frame() const { return platform::Frame(text, graphics); }
};

// A graph-like screen: a frame of lines, a diagonal, a filled box and some text.
void DrawSample(Screens& s, int mode) {
  s.graphics.SetMode(mode, 0);
  if (mode != 2) s.out.Color(14, 1);
  s.graphics.SetWindow(-12, -24, 120, 172);
  s.graphics.Line(0, 160, 0, 0, 15);
  s.graphics.Line(0, 0, 100, 0, 15);
  s.graphics.Line(100, 0, 100, 160, 15);
  s.graphics.Line(0, 20, 100, 140, 12);
  s.graphics.FilledBox(40, 60, 50, 70, 10);
  s.out.Locate(23, 2);
  s.out.Text("Date 01-02-26 \x9c");
}

TEST(FrameImageTest, GraphicsPixelsShowThroughThePaletteWithShortRowsDoubled) {
  for (int mode : {2, 8, 9}) {
    Screens s;
    DrawSample(s, mode);
    const platform::Frame f = s.Frame();
    const ColourImage image = FrameColours(f);
    const int repeat = mode == 9 ? 1 : 2;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, f.Height() * repeat) << "mode " << mode;
    for (int y = 0; y < image.height; y += 7) {
      for (int x = 0; x < 640; x += 3) {
        ASSERT_EQ(image.At(x, y), f.PixelColour(x, y / repeat)) << "mode " << mode << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(image.At(639, 0), mode == 2 ? 0 : 1) << "the background shows blue in colour 14 on 1";
  }
}

TEST(FrameImageTest, BlackAndWhiteIsInkOnPaper) {
  Screens s;
  DrawSample(s, 2);
  s.graphics.SetHardCopyInBlackAndWhite(true);
  const platform::Frame f = s.Frame();
  ASSERT_TRUE(f.HardCopyInBlackAndWhite());
  PictureStyle style;
  style.blackAndWhite = true;
  const RgbImage rgb = FrameRgb(f, style);
  auto at = [&](int x, int y) { return rgb.rgb[(static_cast<size_t>(y) * rgb.width + x) * 3]; };
  const auto frameLeft = s.graphics.ToPixel(0, 80);
  EXPECT_EQ(at(frameLeft.x, frameLeft.y * 2), 0) << "a line is black";
  EXPECT_EQ(at(630, 10), 255) << "the background is white paper";
  s.graphics.SetTextMode();
  EXPECT_FALSE(s.Frame().HardCopyInBlackAndWhite()) << "text mode ends the request";
}

TEST(FrameImageTest, ATextScreenIsDrawnWithTheFontInItsColours) {
  Screens s;
  s.out.Color(14, 1);
  s.out.Cls();
  s.out.Text("7");
  const ColourImage image = FrameColours(s.Frame());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  const platform::BitmapFont* font = platform::VgaFonts::System().ForHeight(14);
  if (font == nullptr) GTEST_SKIP() << platform::VgaFonts::System().Problem();
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(image.At(x, y), (font->Row('7', y) & (0x80 >> x)) ? 14 : 1);
    }
  }
  EXPECT_EQ(image.At(300, 300), 1) << "blank cells show their background";
}

TEST(FrameImageTest, ScalingDownKeepsOnePixelLines) {
  ColourImage src{640, 350, std::vector<uint8_t>(640 * 350, 1)};
  for (int y = 0; y < 350; ++y) src.colours[static_cast<size_t>(y) * 640 + 321] = 15;  // a vertical line
  for (int x = 0; x < 640; ++x) src.colours[static_cast<size_t>(100) * 640 + x] = 12;  // a horizontal one
  const ColourImage small = ScaleKeepingLines(src, 480, 325, 1);
  int lineColumns = 0;
  for (int x = 0; x < 480; ++x) lineColumns += small.At(x, 10) == 15;
  EXPECT_EQ(lineColumns, 1);
  int lineRows = 0;
  for (int y = 0; y < 325; ++y) lineRows += small.At(5, y) == 12;
  EXPECT_EQ(lineRows, 1);
}

TEST(PngFileTest, ThePictureDecodesToTheFramebuffersPixels) {
  testing::TempDir dir;
  for (int mode : {2, 8, 9}) {
    Screens s;
    DrawSample(s, mode);
    const platform::Frame f = s.Frame();
    const auto file = dir.Path() / ("mode" + std::to_string(mode) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(file, FrameRgb(f), &error)) << error;
    auto back = ReadPng(file);
    ASSERT_TRUE(back.has_value());
    const int repeat = mode == 9 ? 1 : 2;
    ASSERT_EQ(back->width, 640);
    ASSERT_EQ(back->height, f.Height() * repeat);
    size_t wrong = 0;
    for (int y = 0; y < back->height; ++y) {
      for (int x = 0; x < back->width; ++x) {
        const auto want = PcColourRgb(f.PixelColour(x, y / repeat));
        const uint8_t* got = back->rgb.data() + (static_cast<size_t>(y) * back->width + x) * 3;
        wrong += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
      }
    }
    EXPECT_EQ(wrong, 0u) << "mode " << mode;
  }
}

TEST(PngFileTest, ScreenPrintsAreNumberedInTheirFolder) {
  testing::TempDir dir;
  const auto prints = dir.Path() / "prints";
  auto first = NextScreenPrint(prints);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->filename(), "screen-0001.png");
  EXPECT_TRUE(std::filesystem::is_directory(prints));
  ASSERT_TRUE(WritePng(*first, RgbImage{1, 1, {1, 2, 3}}));
  EXPECT_EQ(NextScreenPrint(prints)->filename(), "screen-0002.png");
  std::string error;
  EXPECT_FALSE(WritePng(dir.Path() / "no-such-folder" / "x.png", RgbImage{1, 1, {1, 2, 3}}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(GraphicsChoiceTest, TheWayToShowGraphicsFollowsOptionEnvironmentAndAnswers) {
  using P = GraphicsProtocol;
  const std::vector<int> vt340 = {63, 1, 2, 4, 6, 9, 15, 22};
  const std::vector<int> plainXterm = {65, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28, 29};
  struct Case {
    const char* what;
    Environment env;
    std::optional<std::vector<int>> da;
    P option;
    P want;
  };
  const Case cases[] = {
      {"xterm -ti vt340 answers 4: sixel", {{"TERM", "xterm"}}, vt340, P::kAuto, P::kSixel},
      {"xterm without sixel", {{"TERM", "xterm-256color"}}, plainXterm, P::kAuto, P::kSymbols},
      {"kitty", {{"TERM", "xterm-kitty"}}, plainXterm, P::kAuto, P::kKitty},
      {"iTerm2", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}}, std::nullopt, P::kAuto, P::kIterm2},
      {"inside tmux, even with sixel answers", {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/x,1,0"}}, vt340, P::kAuto,
       P::kSymbols},
      {"the Linux console, no answer", {{"TERM", "linux"}}, std::nullopt, P::kAuto, P::kSymbols},
      {"the option wins", {{"TERM", "xterm"}}, vt340, P::kSymbols, P::kSymbols},
      {"the option forces sixel", {{"TERM", "linux"}}, std::nullopt, P::kSixel, P::kSixel},
      {"the variable forces kitty", {{"TERM", "xterm"}, {"TLX_GRAPHICS", "kitty"}}, vt340, P::kAuto, P::kKitty},
      {"the option beats the variable", {{"TERM", "xterm"}, {"TLX_GRAPHICS", "kitty"}}, vt340, P::kIterm2,
       P::kIterm2},
      {"a variable of auto leaves the choice", {{"TERM", "xterm"}, {"TLX_GRAPHICS", "auto"}}, vt340, P::kAuto,
       P::kSixel},
      {"an unknown word in the variable is ignored", {{"TERM", "xterm"}, {"TLX_GRAPHICS", "png"}}, plainXterm,
       P::kAuto, P::kSymbols},
  };
  for (const Case& c : cases) {
    TerminalAnswers answers;
    answers.deviceAttributes = c.da;
    EXPECT_EQ(GraphicsProtocolName(ChooseGraphicsProtocol(c.env, answers, c.option)), GraphicsProtocolName(c.want))
        << c.what;
  }
  EXPECT_EQ(ParseGraphicsProtocol("SIXEL"), P::kSixel);
  EXPECT_FALSE(ParseGraphicsProtocol("braille").has_value());
}

TEST(PictureEncoderTest, SymbolsShowTheTextShadowAsCharacters) {
  Screens s;
  DrawSample(s, 9);
  PictureEncoder encoder(GraphicsProtocol::kSymbols, {{"TERM", "xterm-256color"}});
  const OutGrid grid = encoder.Symbols(s.Frame());
  ASSERT_EQ(grid.rows, 25);
  ASSERT_EQ(grid.cols, 80);
  EXPECT_EQ(grid.At(22, 1).ch, U'D');
  EXPECT_EQ(grid.At(22, 1).fg, 14);
  EXPECT_EQ(grid.At(22, 1).bg, 1);
  EXPECT_EQ(grid.At(22, 15).ch, U'£');
  EXPECT_EQ(grid.At(0, 79).ch, U' ');
  EXPECT_EQ(grid.At(0, 79).bg, 1) << "the background colour of colour 14 on 1";
  // The left side of the frame: a column of non-blank symbols in white.
  const auto left = s.graphics.ToPixel(0, 80);
  const OutCell& side = grid.At(left.y / 14, left.x / 8);
  EXPECT_NE(side.ch, U' ');
  EXPECT_EQ(side.fg, 15);
  // The filled box is solid light green somewhere inside.
  const auto box = s.graphics.ToPixel(45, 65);
  const OutCell& inside = grid.At(box.y / 14, box.x / 8);
  EXPECT_TRUE((inside.ch != U' ' && inside.fg == 10) || (inside.ch == U' ' && inside.bg == 10))
      << static_cast<int>(inside.ch) << " fg " << int(inside.fg) << " bg " << int(inside.bg);
}

TEST(PictureEncoderTest, SixelPicturesUseThePcColoursAndStartAtTheirRow) {
  Screens s;
  DrawSample(s, 8);
  PictureEncoder encoder(GraphicsProtocol::kSixel, {{"TERM", "xterm"}});
  const std::string all = encoder.Picture(s.Frame(), CellSize{8, 16});
  ASSERT_TRUE(all.starts_with("\x1b[1;1H\x1bP")) << all.substr(0, 20);
  EXPECT_NE(all.find("\x1b\\"), std::string::npos) << "the picture ends with ST";
  // The palette holds blue (0, 0, 67 %) for the background and bright red for the diagonal.
  EXPECT_NE(all.find(";2;0;0;67"), std::string::npos);
  EXPECT_NE(all.find(";2;100;33;33"), std::string::npos);
  // 80 x 16 by 25 x 16 pixels: the raster attributes say so.
  EXPECT_NE(all.find("640;400"), std::string::npos);
  const std::string rows = encoder.Picture(s.Frame(), CellSize{8, 16}, 22, 22);
  EXPECT_TRUE(rows.starts_with("\x1b[23;1H\x1bP"));
  EXPECT_NE(rows.find("640;16"), std::string::npos);
  EXPECT_LT(rows.size(), all.size());
}

TEST(PictureEncoderTest, SixelImagesAreExactlyTheirPixels) {
  // 3 x 7: a red column, a white one, a blue one; the second band holds one row only.
  ColourImage image{3, 7, {}};
  for (int y = 0; y < 7; ++y) image.colours.insert(image.colours.end(), {12, 15, 1});
  image.colours[static_cast<size_t>(6) * 3 + 1] = 1;  // the last white pixel blue
  EXPECT_EQ(EncodeSixel(image),
            "\x1bP0;1;0q\"1;1;3;7#1;2;0;0;67#12;2;100;33;33#15;2;100;100;100"
            "#1??~$#12~$#15?~-#1?@@$#12@-\x1b\\");
}

TEST(PictureEncoderTest, KittyPicturesAreTakenOffWhole) {
  PictureEncoder kitty(GraphicsProtocol::kKitty, {{"TERM", "xterm-kitty"}});
  EXPECT_EQ(kitty.RemovePictures(), "\x1b_Ga=d\x1b\\");
  EXPECT_FALSE(kitty.CanSendRows());
  PictureEncoder sixel(GraphicsProtocol::kSixel, {{"TERM", "xterm"}});
  EXPECT_EQ(sixel.RemovePictures(), "");
  Screens s;
  DrawSample(s, 9);
  const std::string k = kitty.Picture(s.Frame(), CellSize{8, 16});
  EXPECT_NE(k.find("\x1b_G"), std::string::npos);
}

}  // namespace
}  // namespace tlx::frontend
