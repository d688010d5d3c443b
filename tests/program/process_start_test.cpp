// What a whole tlx process reads as it starts: the fonts of text over graphics only once a
// character is drawn over graphics.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "demo/demo_system.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace tlx::program {
namespace {

TEST(ProcessStartTest, TheFontsAreReadOnlyWhenTextIsDrawnOverGraphics) {
  testing::TempDir dir;
  database::DemoOptions demo;
  demo.shares = 4;
  demo.periods = 60;
  demo.lastDate = platform::DateTime{2026, 12, 18, 0, 0, 0};
  database::WriteDemoSystem(dir.Path() / "T", demo);
  // Fonts that can be opened but are no fonts: reading them is told of as the program ends.
  const auto fonts = dir.Path() / "fonts";
  std::filesystem::create_directory(fonts);
  for (const char* name : {"Uni2-VGA8", "Uni2-VGA14", "FullGreek-VGA8", "FullGreek-VGA14"}) {
    std::ofstream(fonts / (std::string(name) + ".psf.gz")) << "not a font\n";
  }
  struct Case {
    const char* keys;
    bool fontsRead;
  };
  const Case cases[] = {
      // Start-up draws the graph glyphs in two graphics modes, but no text over them.
      {"x<F1>", false},
      // A graph's dates and titles are text over graphics.
      {"x<F10><F2>2<Enter><F1>F<Enter>", true},
  };
  for (const Case& c : cases) {
    const testing::ToolRun r = testing::RunTool(
        "/usr/bin/env", "TLX_FONT_DIR=" + testing::Q(fonts) + " " + testing::Q(TLX_BINARY) + " --dir " +
                            testing::Q(dir.Path() / "T") + " --keys " + testing::Quote(c.keys) +
                            " --date 2026-12-22 --time 09:30:00 --screen-out /dev/null 2>&1");
    EXPECT_EQ(r.status, 0) << c.keys << "\n" << r.output;
    EXPECT_EQ(r.output.find("not a PC Screen Font") != std::string::npos, c.fontsRead) << c.keys << "\n" << r.output;
  }
}

}  // namespace
}  // namespace tlx::program
