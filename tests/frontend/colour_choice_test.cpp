// The colour depth for a terminal: from its name, its terminfo colours and the user's choice.
#include "frontend/colour_choice.h"

#include <gtest/gtest.h>

namespace tlx::frontend {
namespace {

TEST(ColourChoiceTest, SixteenColoursWhereverTheTerminalHasColour) {
  struct Case {
    const char* term;
    int colours;
    ColourChoice choice;
    ColourDepth depth;
  };
  const Case cases[] = {
      {"xterm", 8, ColourChoice::kAuto, ColourDepth::k16},            // terminfo's 8 are not the truth
      {"xterm-256color", 256, ColourChoice::kAuto, ColourDepth::k16},
      {"screen", 8, ColourChoice::kAuto, ColourDepth::k16},
      {"tmux-256color", 256, ColourChoice::kAuto, ColourDepth::k16},
      {"rxvt", 8, ColourChoice::kAuto, ColourDepth::k16},
      {"linux", 8, ColourChoice::kAuto, ColourDepth::k8},             // the console: bold is bright
      {"linux-16color", 16, ColourChoice::kAuto, ColourDepth::k16},
      {"cons25", 8, ColourChoice::kAuto, ColourDepth::k8},
      {"ansi.sys", 8, ColourChoice::kAuto, ColourDepth::k8},
      {"vt100", -1, ColourChoice::kAuto, ColourDepth::kMono},         // no colour at all
      {"dumb", -1, ColourChoice::kAuto, ColourDepth::kMono},
      {"xterm", 8, ColourChoice::k8, ColourDepth::k8},                // the option goes first
      {"linux", 8, ColourChoice::k16, ColourDepth::k16},
      {"xterm-256color", 256, ColourChoice::kMono, ColourDepth::kMono},
      {"vt100", -1, ColourChoice::k16, ColourDepth::k16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseColourDepth(c.term, c.colours, c.choice), c.depth) << c.term << " " << c.colours;
  }
}

TEST(ColourChoiceTest, OptionTexts) {
  EXPECT_EQ(ParseColourChoice("auto"), ColourChoice::kAuto);
  EXPECT_EQ(ParseColourChoice("16"), ColourChoice::k16);
  EXPECT_EQ(ParseColourChoice("8"), ColourChoice::k8);
  EXPECT_EQ(ParseColourChoice("mono"), ColourChoice::kMono);
  EXPECT_EQ(ParseColourChoice("256"), std::nullopt);
}

}  // namespace
}  // namespace tlx::frontend
