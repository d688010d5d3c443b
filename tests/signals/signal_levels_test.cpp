// The thirteen signal levels, their names and the limits of the combined signal.
#include "signals/signal_levels.h"

#include <gtest/gtest.h>

namespace tlx::signals {
namespace {

// Checks the texts for signal levels on two scales, -6 to 6 around Hold at 0 and 12 to 24 around
// Hold at 18, and how the combined signal is held within its ends before its name is looked up.
TEST(SignalLevelNameTest, ThirteenLevels) {
  struct Case {
    float level;
    const char* name;
  };
  const Case cases[] = {
      {6, "Imperative Buy  "}, {5, "Very Strong Buy "}, {4, "Strong Buy      "}, {3, "Probable Buy    "},
      {2, "Possible Buy    "}, {1, "Maybe Buy       "}, {0, "Hold            "}, {-1, "Maybe Sell      "},
      {-2, "Possible Sell   "}, {-3, "Probable Sell   "}, {-4, "Strong Sell     "}, {-5, "Very Strong Sell"},
      {-6, "Imperartive Sell"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignalLevelName(c.level), c.name) << c.level;
    EXPECT_EQ(CombinedSignalName(c.level + 18), c.name) << c.level;
  }
}

TEST(SignalLevelNameTest, OtherNumbersHaveNoName) {
  // Halves are included because a fractional level must give no text instead of being rounded to a
  // neighbour.
  for (float v : {7.0f, -7.0f, 0.5f, -0.5f, 100.0f}) EXPECT_EQ(SignalLevelName(v), "") << v;
}

TEST(CombinedSignalTest, AllVotesAlikeReachTheEndsAndNoFurther) {
  float allBuy = kHoldCombined, allSell = kHoldCombined;
  // Six votes are exactly the distance to either end: 18 + 6 = 24 and 18 - 6 = 12.
  for (int vote = 0; vote < 6; ++vote) {
    allBuy += 1;
    allSell -= 1;
  }
  EXPECT_EQ(CombinedSignalName(LimitCombined(allBuy)), "Imperative Buy  ");
  EXPECT_EQ(CombinedSignalName(LimitCombined(allSell)), "Imperartive Sell");
  EXPECT_EQ(LimitCombined(25), 24);
  // 11 is raised to the lower end, while 17 lies inside the range and passes unchanged.
  EXPECT_EQ(LimitCombined(11), 12);
  EXPECT_EQ(LimitCombined(17), 17);
}

TEST(CentredSignalNameTest, AnalysisDisplayNames) {
  EXPECT_EQ(CentredSignalName(11), "Imperative Sell ");
  EXPECT_EQ(CentredSignalName(12), "Imperative Sell ");
  EXPECT_EQ(CentredSignalName(18), "      Hold      ");
  EXPECT_EQ(CentredSignalName(25), "Imperative Buy ");
  EXPECT_EQ(CentredSignalName(26), "");
}

}  // namespace
}  // namespace tlx::signals
