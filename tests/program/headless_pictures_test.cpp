// Key scripts on a whole session: {screen} shows the text written over a graphics screen, {png FILE}
// writes the graphics screen as a picture.
#include <gtest/gtest.h>

#include <string>

#include "demo/demo_system.h"
#include "frontend/frame_image.h"
#include "frontend/png_file.h"
#include "platform/vga_font.h"
#include "program/headless_session.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::program {
namespace {

TEST(HeadlessPicturesTest, AGraphScreenDumpsItsTextShadowAndWritesItsPicture) {
  testing::TempDir dir;
  database::DemoOptions demo;
  demo.shares = 4;
  demo.periods = 60;
  demo.lastDate = platform::DateTime{2026, 12, 18, 0, 0, 0};
  database::WriteDemoSystem(dir.Path() / "T", demo);
  const auto png = dir.Path() / "graph.png";
  HeadlessOptions options;
  options.clock = platform::DateTime{2026, 12, 22, 9, 30, 0};
  const SessionResult r = RunHeadlessSession(
      dir.Path() / "T", "x<F10><F2>2<Enter><F1>F<Enter>{screen graph}{png " + png.string() + "}", options);
  ASSERT_EQ(r.dumps.size(), 1u);
  const std::string& text = r.dumps[0].text;
  EXPECT_NE(text.find("Moving Averages Graph of Coy No. 2"), std::string::npos) << text;
  // The date line is row 23 of the shadow.
  size_t at = 0;
  for (int row = 0; row < 22; ++row) at = text.find('\n', at) + 1;
  EXPECT_EQ(text.substr(at, 5), " Date") << text;

  auto picture = frontend::ReadPng(png);
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 640);
  ASSERT_EQ(picture->height, 350) << "the system's graph mode 9";
  // The D of "Date" at row 23, column 2: its glyph's pixels lit, in pixel rows 308..321.
  const platform::BitmapFont* font = platform::VgaFonts::System().ForHeight(14);
  if (font == nullptr) GTEST_SKIP() << platform::VgaFonts::System().Problem();
  int wrong = 0;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t* p = picture->rgb.data() + (static_cast<size_t>(308 + y) * 640 + 8 + x) * 3;
      const bool lit = p[0] + p[1] + p[2] > 0;
      wrong += lit != ((font->Row('D', y) & (0x80 >> x)) != 0);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The screens of a whole run go to --screen-out FILE; a file that cannot be written is said, with exit
// status 2, not taken for a run that went well.
TEST(HeadlessPicturesTest, ScreensThatCannotBeWrittenAreAFailure) {
  testing::TempDir dir;
  database::DemoOptions demo;
  demo.shares = 2;
  demo.periods = 5;
  database::WriteDemoSystem(dir.Path() / "T", demo);
  const auto keys = " --keys " + testing::Quote("x<F1>") + " --screen-out ";
  const testing::ToolRun written = testing::RunTlx("--dir " + testing::Q(dir.Path() / "T") + keys + testing::Q(dir.Path() / "s.txt"));
  EXPECT_EQ(written.status, 0) << written.output;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "s.txt"));
  const testing::ToolRun refused =
      testing::RunTlx("--dir " + testing::Q(dir.Path() / "T") + keys + testing::Q(dir.Path() / "no" / "s.txt"));
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.output.find("cannot write the screens to"), std::string::npos) << refused.output;
}

}  // namespace
}  // namespace tlx::program
