#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "frontend/terminal_pictures.h"
#include "graphs/graph_frame.h"
#include "graphs/point_figure.h"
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

// No libchafa at run time: the terminal's answers and the person's choice still decide, and the
// database is not asked where they or tmux already decide.
TEST(GraphicsChoiceTest, WithoutTheTerminalDatabaseTheAnswersAndTheOptionDecide) {
  using P = GraphicsProtocol;
  static int asked = 0;
  const TerminalDatabase none = [](const Environment&) -> std::optional<KnownSequences> {
    ++asked;
    return std::nullopt;
  };
  const std::vector<int> vt340 = {63, 1, 2, 4, 6, 9, 15, 22};
  struct Case {
    const char* what;
    Environment env;
    std::optional<std::vector<int>> da;
    P option;
    P want;
    int asks;
  };
  const Case cases[] = {
      {"kitty is not recognised", {{"TERM", "xterm-kitty"}}, std::nullopt, P::kAuto, P::kSymbols, 1},
      {"iTerm2 is not recognised", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}}, std::nullopt, P::kAuto,
       P::kSymbols, 1},
      {"sixel from the answers", {{"TERM", "xterm"}}, vt340, P::kAuto, P::kSixel, 1},
      {"the option forces kitty", {{"TERM", "xterm-kitty"}}, std::nullopt, P::kKitty, P::kKitty, 0},
      {"the variable forces iTerm2", {{"TERM", "xterm"}, {"TLX_GRAPHICS", "iterm2"}}, std::nullopt, P::kAuto,
       P::kIterm2, 0},
      {"inside tmux", {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/x,1,0"}}, vt340, P::kAuto, P::kSymbols, 0},
  };
  for (const Case& c : cases) {
    asked = 0;
    TerminalAnswers answers;
    answers.deviceAttributes = c.da;
    EXPECT_EQ(GraphicsProtocolName(ChooseGraphicsProtocol(c.env, answers, c.option, none)), GraphicsProtocolName(c.want))
        << c.what;
    EXPECT_EQ(asked, c.asks) << c.what;
  }
}

TEST(PictureEncoderTest, SymbolsShowTheTextShadowAsCharacters) {
  Screens s;
  DrawSample(s, 9);
  PictureEncoder encoder(GraphicsProtocol::kSymbols);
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

// Every symbol cell shows the graph's own colours: in front the colour covering most of the cell's
// lit pixels, behind the background (or, in a cell without background, the colour of most of the
// rest), never a colour the graph does not have.
TEST(PictureEncoderTest, SymbolCellsTakeTheGraphsOwnColours) {
  const struct {
    const char* what;
    int mode;
    std::function<void(Screens&)> draw;
  } cases[] = {
      {"a yellow line across green bars", 9,
       [](Screens& s) {
         for (int x = 10; x < 600; x += 6) s.graphics.Line(x, 300, x, 150, 2);
         for (int x = 10; x < 600; x += 6) s.graphics.Line(x + 3, 300, x + 3, 160, 10);
         s.graphics.Line(0, 200, 639, 140, 14);
       }},
      {"cyan and yellow lines in the same cells", 9,
       [](Screens& s) {
         s.graphics.Line(0, 100, 639, 120, 11);
         s.graphics.Line(0, 103, 639, 118, 14);
         s.graphics.Line(0, 200, 639, 10, 12);
       }},
      {"a line through a filled box", 8,
       [](Screens& s) {
         s.graphics.FilledBox(0, 0, 100, 100, 10);
         s.graphics.Line(0, 50, 100, 55, 14);
         s.graphics.Line(20, 0, 20, 100, 12);
       }},
      {"the two colours of mode 2", 2, [](Screens& s) { DrawSample(s, 2); }},
      {"a blue background", 9,
       [](Screens& s) {
         s.graphics.SetColor(14, 1);
         s.graphics.Line(0, 100, 639, 120, 14);
         s.graphics.Line(0, 50, 639, 300, 13);
       }},
  };
  for (const auto& c : cases) {
    Screens s;
    s.graphics.SetMode(c.mode, 0);
    c.draw(s);
    const platform::Frame f = s.Frame();
    const ColourImage pixels = FrameColours(f, {false, false});
    const uint8_t background = f.Graphics().DisplayColour(0);
    std::array<bool, 16> inGraph{};
    for (uint8_t v : pixels.colours) inGraph[v] = true;
    PictureEncoder encoder(GraphicsProtocol::kSymbols);
    const OutGrid grid = encoder.Symbols(f);
    const int cw = pixels.width / 80, ch = pixels.height / 25;
    int drawn = 0;
    for (int r = 0; r < 25; ++r) {
      for (int col = 0; col < 80; ++col) {
        const OutCell& cell = grid.At(r, col);
        std::array<int, 16> count{};
        for (int y = r * ch; y < (r + 1) * ch; ++y) {
          for (int x = col * cw; x < (col + 1) * cw; ++x) ++count[pixels.At(x, y)];
        }
        const std::string at = std::string(c.what) + ", cell " + std::to_string(r) + "," + std::to_string(col);
        EXPECT_TRUE(inGraph[cell.bg]) << at << ": background " << int(cell.bg);
        if (cell.ch == U' ') {
          EXPECT_TRUE(count[cell.bg] > 0) << at << ": a blank in a colour the cell does not show";
          continue;
        }
        ++drawn;
        EXPECT_TRUE(inGraph[cell.fg]) << at << ": foreground " << int(cell.fg);
        int most = -1;
        for (int k = 0; k < 16; ++k) {
          if (k != background && count[k] > 0 && (most < 0 || count[k] > count[most])) most = k;
        }
        EXPECT_EQ(cell.fg, most) << at << ": the colour of most lit pixels in front";
        EXPECT_EQ(cell.bg, count[background] > 0 ? background : cell.bg) << at << ": the background behind";
        EXPECT_NE(cell.fg, cell.bg) << at;
      }
    }
    EXPECT_GT(drawn, 40) << c.what;
  }
  // The shapes: blocks where the dots make one, braille elsewhere.
  EXPECT_EQ(SymbolFor(0), U' ');
  EXPECT_EQ(SymbolFor(0xFF), U'\u2588');
  EXPECT_EQ(SymbolFor(0x1B), U'\u2580');
  EXPECT_EQ(SymbolFor(0xE4), U'\u2584');
  EXPECT_EQ(SymbolFor(0x47), U'\u258C');
  EXPECT_EQ(SymbolFor(0xB8), U'\u2590');
  EXPECT_EQ(SymbolFor(0x09), U'\u2809');
}

// The middle of the lit pixels of one glyph put alone at window point (x, y).
std::pair<int, int> GlyphMiddle(int mode, const graphs::GlyphStore& store, int glyph, float x, float y) {
  platform::GraphicsScreen g{[](int) { return true; }};
  g.SetMode(mode, 0);
  graphs::SetGraphWindow(g);
  graphs::PutGlyph(g, store, glyph, x, y);
  int left = g.Width(), right = -1, top = g.Height(), bottom = -1;
  for (int py = 0; py < g.Height(); ++py) {
    for (int px = 0; px < g.Width(); ++px) {
      if (g.Pixel(px, py) == 0) continue;
      left = std::min(left, px);
      right = std::max(right, px);
      top = std::min(top, py);
      bottom = std::max(bottom, py);
    }
  }
  return {(left + right) / 2, (top + bottom) / 2};
}

// The glyph figures of the graphs (the four-to-a-screen y-axis figures) and the crosses and rings of a
// point-and-figure chart show as their characters among the symbols: each in the row of its middle
// and in the cell of its middle or at most two beside it (figures' digits and a chart's columns stand
// closer than cells are wide), every column of a chart in one text column, the columns in order.
TEST(PictureEncoderTest, SymbolsShowGlyphFiguresAndChartColumnsAsCharacters) {
  for (int mode : {9, 8, 2}) {
    const std::string what = "mode " + std::to_string(mode);
    graphs::GlyphStore store{};
    {
      Screens capture;
      capture.graphics.SetMode(mode, 0);
      graphs::CaptureGlyphSet(capture.graphics, store, mode == 2 ? 1 : 0);
    }
    const int cellH = mode == 9 ? 14 : 8;

    // Four graphs' figures: 100, 675 and 1250 beside each graph.
    {
      Screens s;
      s.graphics.SetMode(mode, 0);
      graphs::SetGraphWindow(s.graphics);
      graphs::GraphScale scale;
      scale.low = 100;
      scale.high = 1250;
      for (int a = 0; a <= 1; ++a) {
        for (int b = 0; b <= 1; ++b) {
          graphs::SetGraphWindow(s.graphics);
          s.graphics.Line(60.0f * a, 88.0f * b, 60.0f * a, 88.0f * b + 70, 15);
          graphs::DrawSplitFigures(s.graphics, store, scale, a, b, true);
        }
      }
      PictureEncoder encoder(GraphicsProtocol::kSymbols);
      const OutGrid grid = encoder.Symbols(s.Frame());
      const char* figures[] = {"100", "675", "1250"};
      for (int a = 0; a <= 1; ++a) {
        for (int b = 0; b <= 1; ++b) {
          for (int c = 0; c <= 2; ++c) {
            const float x = 60.0f * a - 8.0f, y = 37.0f * c + 88.0f * b - 3.0f;
            const auto [ux, uy] = GlyphMiddle(mode, store, 10, x + 5.2f, y);  // the units place
            const std::string number = figures[c];
            const int row = uy / cellH, units = ux / 8;
            std::u32string read;
            int end = -1;
            for (int col = units - 2; col <= units + 2; ++col) {
              std::u32string at;
              for (int k = 0; k < static_cast<int>(number.size()); ++k) {
                const int cc = col - static_cast<int>(number.size()) + 1 + k;
                at += cc >= 0 ? grid.At(row, cc).ch : U'?';
              }
              if (std::equal(at.begin(), at.end(), number.begin(), number.end(),
                             [](char32_t u, char n) { return u == static_cast<char32_t>(n); })) {
                end = col;
              }
              if (col == units) read = at;
            }
            EXPECT_GE(end, 0) << what << ", figure " << number << " of graph " << a << "," << b << " in row " << row
                              << " ending near column " << units << ": read "
                              << std::string(read.begin(), read.end());
            if (end >= 0) {
              EXPECT_EQ(grid.At(row, end).fg, mode == 2 ? 15 : 14) << what << ", figure " << number;
              // Nothing of the figure is left as symbols above or below it.
              for (int r : {row - 1, row + 1}) {
                for (int k = 0; k < static_cast<int>(number.size()); ++k) {
                  EXPECT_EQ(grid.At(r, end - k).ch, U' ')
                      << what << ", figure " << number << ": cell " << r << "," << end - k;
                }
              }
            }
          }
        }
      }
    }

    // A chart rising, falling, rising and falling again, and many narrow columns after.
    {
      Screens s;
      s.graphics.SetMode(mode, 0);
      std::vector<float> prices = {105, 130, 160, 140, 115, 125, 175, 150};
      for (int i = 0; i < 30; ++i) prices.push_back(i % 2 == 0 ? 130 : 120);
      const graphs::PointFigureChart chart = graphs::BuildPointFigure(prices, 100, 200);
      ASSERT_GT(chart.columns, 30);
      graphs::DrawPointFigure(s.graphics, store, chart);
      PictureEncoder encoder(GraphicsProtocol::kSymbols);
      const OutGrid grid = encoder.Symbols(s.Frame());
      // Each row read from the left holds the columns' characters in order, one for each column with
      // a box in the row, each near its middle, and a column keeps its text column in every row.
      std::map<int, std::map<int, std::pair<char, int>>> rows;  // row -> chart column -> (glyph, middle cell)
      for (const graphs::PointFigureMark& m : chart.marks) {
        const auto [mx, my] = GlyphMiddle(mode, store, m.glyph, chart.ColumnX(m.column),
                                          graphs::kPointFigureBoxHeight * static_cast<float>(m.box));
        rows[my / cellH][m.column] = {m.glyph == graphs::kGlyphCross ? 'x' : 'o', mx / 8};
      }
      std::map<int, int> columnCell;  // chart column -> text column
      for (const auto& [row, columns] : rows) {
        std::string want, read;
        std::vector<int> readAt;
        for (const auto& [column, glyph] : columns) want += glyph.first;
        for (int col = 0; col < 80; ++col) {
          const char32_t ch = grid.At(row, col).ch;
          if (ch == U'x' || ch == U'o') {
            read += static_cast<char>(ch);
            readAt.push_back(col);
          }
        }
        EXPECT_EQ(read, want) << what << ", row " << row;
        if (read != want) continue;
        size_t i = 0;
        for (const auto& [column, glyph] : columns) {
          const int col = readAt[i++];
          EXPECT_LE(std::abs(col - glyph.second), 2) << what << ", row " << row << ", column " << column;
          const auto [it, fresh] = columnCell.emplace(column, col);
          EXPECT_EQ(it->second, col) << what << ": column " << column << " keeps one text column";
        }
      }
      EXPECT_EQ(columnCell.size(), static_cast<size_t>(chart.columns)) << what;
      // Inside the frame nothing of the glyphs is left as symbols beside the characters.
      const auto corner = s.graphics.ToPixel(0, 0);
      const auto far = s.graphics.ToPixel(100, graphs::kPlotHeight);
      for (int row = far.y / cellH + 1; row < corner.y / cellH; ++row) {
        for (int col = corner.x / 8 + 1; col < far.x / 8; ++col) {
          const char32_t ch = grid.At(row, col).ch;
          EXPECT_TRUE(ch == U' ' || ch == U'x' || ch == U'o')
              << what << ": symbol " << static_cast<int>(ch) << " at " << row << "," << col;
        }
      }
    }
  }
}

TEST(PictureEncoderTest, SixelPicturesUseThePcColoursAndStartAtTheTopLeft) {
  Screens s;
  DrawSample(s, 8);
  PictureEncoder encoder(GraphicsProtocol::kSixel);
  const std::string all = encoder.Picture(s.Frame(), CellSize{8, 16});
  ASSERT_TRUE(all.starts_with("\x1b[1;1H\x1bP")) << all.substr(0, 20);
  EXPECT_NE(all.find("\x1b\\"), std::string::npos) << "the picture ends with ST";
  // The palette holds blue (0, 0, 67 %) for the background and bright red for the diagonal.
  EXPECT_NE(all.find(";2;0;0;67"), std::string::npos);
  EXPECT_NE(all.find(";2;100;33;33"), std::string::npos);
  // 80 x 16 by 25 x 16 pixels: the raster attributes say so.
  EXPECT_NE(all.find("640;400"), std::string::npos);
  EXPECT_EQ(encoder.Update(s.Frame(), CellSize{8, 16}), "") << "nothing changed";
}

// What a terminal shows after the bytes of sixel pictures: a screen of cells of `cell` pixels,
// each picture drawn at the cursor (or at the top left in sixel display mode), its pixels of no
// colour left as they were.
struct SixelScreen {
  explicit SixelScreen(CellSize c)
      : cell(c), pixels{80 * c.width, 25 * c.height, std::vector<uint8_t>(static_cast<size_t>(80 * c.width * 25 * c.height), 99)} {}
  CellSize cell;
  ColourImage pixels;
  std::string problem;

  void Take(const std::string& bytes) {
    int row = 0, col = 0;
    bool displayMode = false;
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes.compare(i, 2, "\x1b[") == 0) {
        const size_t end = bytes.find_first_of("Hhl", i + 2);
        const std::string args = bytes.substr(i + 2, end - i - 2);
        if (bytes[end] == 'H') {
          row = std::stoi(args) - 1;
          col = std::stoi(args.substr(args.find(';') + 1)) - 1;
        } else if (args == "?80") {
          displayMode = bytes[end] == 'h';
        }
        i = end + 1;
      } else if (bytes.compare(i, 2, "\x1bP") == 0) {
        const size_t end = bytes.find("\x1b\\", i);
        const int x0 = displayMode ? 0 : col * cell.width, y0 = displayMode ? 0 : row * cell.height;
        Sixel(bytes.substr(bytes.find('q', i) + 1, end - bytes.find('q', i) - 1), x0, y0);
        i = end + 2;
      } else {
        problem += "unexpected byte " + std::to_string(static_cast<unsigned char>(bytes[i])) + "; ";
        ++i;
      }
    }
  }

  void Sixel(const std::string& data, int x0, int y0) {
    // The colours by their RGB percentages, back to PC colours.
    std::map<int, int> colourOf;
    int colour = 0, x = x0, y = y0;
    size_t i = 0;
    auto number = [&] {
      size_t n = 0;
      const int v = std::stoi(data.substr(i), &n);
      i += n;
      return v;
    };
    while (i < data.size()) {
      const char c = data[i];
      if (c == '"') {
        ++i;
        for (int k = 0; k < 4; ++k) {
          number();
          if (data[i] == ';') ++i;
        }
      } else if (c == '#') {
        ++i;
        const int n = number();
        if (i < data.size() && data[i] == ';') {
          ++i;
          number();
          int rgb[3];
          for (int& v : rgb) {
            ++i;
            v = number();
          }
          colourOf[n] = NearestPcColour(static_cast<uint8_t>(rgb[0] * 255 / 100), static_cast<uint8_t>(rgb[1] * 255 / 100),
                                        static_cast<uint8_t>(rgb[2] * 255 / 100));
        } else {
          colour = colourOf.count(n) ? colourOf[n] : 98;
        }
      } else if (c == '$') {
        x = x0;
        ++i;
      } else if (c == '-') {
        x = x0;
        y += 6;
        ++i;
      } else {
        int repeat = 1;
        if (c == '!') {
          ++i;
          repeat = number();
        }
        const int bits = data[i++] - 63;
        for (int k = 0; k < repeat; ++k, ++x) {
          for (int b = 0; b < 6; ++b) {
            if ((bits >> b & 1) == 0) continue;
            if (x >= pixels.width || y + b >= pixels.height) {
              problem += "a pixel outside the screen; ";
              continue;
            }
            pixels.colours[static_cast<size_t>(y + b) * pixels.width + x] = static_cast<uint8_t>(colour);
          }
        }
      }
    }
  }
};

// A graph's cursor line moved one point on and a readout row rewritten: the update's pictures,
// drawn over what the terminal showed, give the new screen, and they are small (the readout on the
// last line: the whole picture where that line must not scroll).
TEST(PictureEncoderTest, ASixelUpdatePaintsOnlyTheChangedCells) {
  for (bool lastLineScrolls : {false, true}) {
    Screens s;
    DrawSample(s, 9);
    const CellSize cell{8, 16};
    PictureEncoder encoder(GraphicsProtocol::kSixel);
    SixelScreen screen{cell};
    screen.Take(encoder.Picture(s.Frame(), cell, lastLineScrolls));
    ASSERT_EQ(screen.problem, "");
    auto want = [&] { return ScaleKeepingLines(FrameColours(s.Frame(), {false, false}), 640, 400, 1); };
    ASSERT_EQ(screen.pixels.colours, want().colours) << "the whole picture";
    for (int step = 0; step < 4; ++step) {
      s.graphics.Line(30 + step, 1, 30 + step, 150, 1);
      s.graphics.Line(31 + step, 1, 31 + step, 150, 11);
      s.out.Locate(25, 1);
      s.out.Text("Price " + std::to_string(100 + step * 7));
      const std::string update = encoder.Update(s.Frame(), cell, lastLineScrolls);
      if (lastLineScrolls) EXPECT_TRUE(update.starts_with("\x1b[?80h\x1b[1;1H\x1bP")) << "step " << step;
      else EXPECT_LT(update.size(), 4000u) << "step " << step;
      screen.Take(update);
      ASSERT_EQ(screen.problem, "");
      const ColourImage now = want();
      size_t wrong = 0;
      for (size_t i = 0; i < now.colours.size(); ++i) wrong += screen.pixels.colours[i] != now.colours[i];
      EXPECT_EQ(wrong, 0u) << "step " << step << (lastLineScrolls ? " (display mode)" : "");
    }
  }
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

// The base64 data of the escape sequences of kitty commands (or of one iTerm2 picture), joined; the
// keys of the first command.
struct Payload {
  std::string keys;
  std::string data;
};
std::string Unbase64(const std::string& in) {
  std::string out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : in) {
    const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(table, c);
    if (c == '=' || at == nullptr) continue;
    v = v << 6 | static_cast<uint32_t>(at - table);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}
std::vector<Payload> KittyCommands(const std::string& bytes) {
  std::vector<Payload> out;
  for (size_t at = bytes.find("\x1b_G"); at != std::string::npos; at = bytes.find("\x1b_G", at + 1)) {
    const size_t semi = bytes.find(';', at), end = bytes.find("\x1b\\", at);
    const std::string keys = bytes.substr(at + 3, semi - at - 3);
    const std::string data = Unbase64(bytes.substr(semi + 1, end - semi - 1));
    if (out.empty() || out.back().keys.find("m=1") == std::string::npos) out.push_back({keys, data});
    else {
      out.back().data += data;
      out.back().keys = out.back().keys.substr(0, out.back().keys.rfind("m=")) + "m=0";
    }
  }
  return out;
}
int Key(const std::string& keys, const std::string& name) {
  const size_t at = ("," + keys).find("," + name + "=");
  return at == std::string::npos ? -1 : std::stoi(keys.substr(at + name.size() + 1));
}
ColourImage PcColours(const RgbImage& rgb) {
  ColourImage out{rgb.width, rgb.height, {}};
  for (size_t i = 0; i < rgb.rgb.size(); i += 3) {
    out.colours.push_back(static_cast<uint8_t>(NearestPcColour(rgb.rgb[i], rgb.rgb[i + 1], rgb.rgb[i + 2])));
  }
  return out;
}

TEST(PictureEncoderTest, KittyPicturesArePngsReplacedInPlaceWhereTheyChanged) {
  Screens s;
  DrawSample(s, 9);
  const CellSize cell{8, 16};
  PictureEncoder kitty(GraphicsProtocol::kKitty);
  const std::string first = kitty.Picture(s.Frame(), cell);
  EXPECT_TRUE(first.starts_with("\x1b[1;1H\x1b_G"));
  std::vector<Payload> commands = KittyCommands(first);
  ASSERT_EQ(commands.size(), 1u);
  const std::string& keys = commands[0].keys;
  EXPECT_NE(keys.find("a=T"), std::string::npos) << keys;
  EXPECT_EQ(Key(keys, "f"), 100) << "PNG data";
  EXPECT_EQ(Key(keys, "C"), 1) << "the cursor stays, so the picture does not scroll the screen";
  EXPECT_EQ(Key(keys, "i"), 1);
  EXPECT_EQ(Key(keys, "c"), 80);
  EXPECT_EQ(Key(keys, "r"), 25);
  auto picture = DecodePng(commands[0].data);
  ASSERT_TRUE(picture.has_value());
  ColourImage shown = PcColours(*picture);
  EXPECT_EQ(shown.colours, ScaleKeepingLines(FrameColours(s.Frame(), {false, false}), 640, 400, 1).colours);
  EXPECT_LT(first.size(), 40000u) << "compressed";

  // A cursor line moved: only rectangles of the picture are written, in place (nothing deleted).
  s.graphics.Line(30, 1, 30, 150, 11);
  s.out.Locate(25, 1);
  s.out.Text("Price 107");
  const std::string update = kitty.Update(s.Frame(), cell);
  EXPECT_EQ(update.find("a=d"), std::string::npos);
  EXPECT_LT(update.size(), 4000u);
  commands = KittyCommands(update);
  ASSERT_FALSE(commands.empty());
  for (const Payload& c : commands) {
    EXPECT_NE(c.keys.find("a=f"), std::string::npos) << c.keys;
    EXPECT_EQ(Key(c.keys, "r"), 1) << "the picture's own frame";
    EXPECT_EQ(Key(c.keys, "i"), 1);
    auto part = DecodePng(c.data);
    ASSERT_TRUE(part.has_value());
    const int x0 = std::max(Key(c.keys, "x"), 0), y0 = std::max(Key(c.keys, "y"), 0);
    const ColourImage p = PcColours(*part);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) shown.colours[static_cast<size_t>(y0 + y) * 640 + x0 + x] = p.At(x, y);
    }
  }
  EXPECT_EQ(shown.colours, ScaleKeepingLines(FrameColours(s.Frame(), {false, false}), 640, 400, 1).colours);
  EXPECT_EQ(kitty.RemovePictures(), "\x1b_Ga=d,q=2\x1b\\");
  EXPECT_EQ(PictureEncoder(GraphicsProtocol::kSixel).RemovePictures(), "");
}

TEST(PictureEncoderTest, Iterm2PicturesArePngsOfTheirCells) {
  Screens s;
  DrawSample(s, 8);
  const CellSize cell{9, 18};
  PictureEncoder iterm2(GraphicsProtocol::kIterm2);
  const std::string bytes = iterm2.Picture(s.Frame(), cell);
  const std::string start = "\x1b[1;1H\x1b]1337;File=inline=1;size=";
  ASSERT_TRUE(bytes.starts_with(start));
  EXPECT_NE(bytes.find(";width=80;height=25;preserveAspectRatio=0:"), std::string::npos);
  ASSERT_TRUE(bytes.ends_with("\x07"));
  const size_t colon = bytes.find(':');
  const std::string png = Unbase64(bytes.substr(colon + 1, bytes.size() - colon - 2));
  EXPECT_EQ(std::to_string(png.size()), bytes.substr(start.size(), bytes.find(';', start.size()) - start.size()));
  auto picture = DecodePng(png);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(PcColours(*picture).colours,
            ScaleKeepingLines(FrameColours(s.Frame(), {false, false}), 720, 450, 1).colours);
}

}  // namespace
}  // namespace tlx::frontend
