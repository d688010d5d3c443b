// The menu kit: a menu table draws its items in order, takes only its keys (shown or not), yields
// the choice of the key pressed and disarms unless the routine keeps the keys armed.
#include "core/menu_kit.h"

#include <gtest/gtest.h>

#include <array>

#include "support/headless_machine.h"

namespace tlx::shell {
namespace {

using testing::HeadlessMachine;

constexpr TextStyle kFrame{14, 1};
constexpr TextStyle kBright{15, 1};

constexpr MenuItem kItems[] = {
    MenuDoubleBox(1, 6, 1, 40, kFrame),
    MenuText(2, 5, kBright, "First line"),
    MenuText(2, 5, kFrame, "Over"),  // drawn later, so it stands over the first line
    MenuSingleBox(8, 10, 1, 20, kBright),
    MenuLine(12, 4, kBright, "A console line"),
};
constexpr MenuKey kKeys[] = {{1, 0}, {3, 30}, {9, 90}};  // F9 is taken though not shown

TEST(MenuKitTest, DrawsTheItemsInOrderAndClearsInTheGivenColours) {
  HeadlessMachine hm;
  hm.t.Out().Color(2, 4);
  DrawMenu(hm.t, Menu{TextStyle{7, 3}, kItems, kKeys});
  const auto& s = hm.machine.screen;
  EXPECT_EQ(s.At(0, 0).attr, 0x37);  // cleared in the menu's colours
  EXPECT_EQ(s.At(1, 1).ch, 201);
  EXPECT_EQ(s.At(1, 1).attr, 0x1E);
  EXPECT_EQ(hm.Row(2).substr(5, 10), "Overt line");
  EXPECT_EQ(s.At(2, 5).attr, 0x1E);
  EXPECT_EQ(s.At(2, 9).attr, 0x1F);
  EXPECT_EQ(s.At(8, 20).ch, 191);
  EXPECT_EQ(hm.Row(11).substr(3, 14), "A console line");  // the console line: 1-based row 12, column 4
  EXPECT_EQ(s.At(11, 3).attr, 0x1F);
  EXPECT_EQ(hm.t.Out().Fore(), 15);  // a console line leaves its colours on the console
  EXPECT_EQ(hm.t.Out().Back(), 1);
}

TEST(MenuKitTest, WithoutClearColoursTheScreenIsClearedInTheConsolesColours) {
  HeadlessMachine hm;
  hm.t.Out().Color(2, 4);
  DrawMenu(hm.t, Menu{std::nullopt, kItems, kKeys});
  EXPECT_EQ(hm.machine.screen.At(0, 0).attr, 0x42);
}

TEST(MenuKitTest, TakesOnlyItsKeysAndYieldsTheirChoice) {
  struct Case {
    const char* script;
    int choice;
  } cases[] = {{"<F3>", 30}, {"<F2>x<F9>", 90}, {"<F4><F1>", 0}};
  for (const Case& c : cases) {
    HeadlessMachine hm(c.script);
    EXPECT_EQ(RunMenu(hm.t, Menu{kFrame, kItems, kKeys}), c.choice) << c.script;
    EXPECT_EQ(hm.t.Keys().Armed(), 0u) << c.script;
    EXPECT_EQ(hm.frontEnd.KeysLeft(), 0u) << c.script;
  }
  EXPECT_EQ(MenuChoiceOf(Menu{kFrame, kItems, kKeys}, 2), 0);
}

TEST(MenuKitTest, KeepArmedLeavesTheMenusKeysArmed) {
  HeadlessMachine hm("<F1>");
  Menu menu{kFrame, kItems, kKeys, true};
  EXPECT_EQ(RunMenu(hm.t, menu), 0);
  EXPECT_EQ(hm.t.Keys().Armed(), MenuKeyMask(menu));
  EXPECT_EQ(MenuKeyMask(menu), (1u << 1) | (1u << 3) | (1u << 9));
}

TEST(MenuKitTest, KeyedLinesPutEachTextAndItsKeyOnTheirRow) {
  constexpr KeyedLine kLines[] = {{3, "Heading", "Key"}, {5, "To Finish", "F1"}};
  constexpr auto kKeyed = JoinItems(std::array{MenuDoubleBox(1, 24, 1, 79, kFrame)},
                                    KeyedLineItems(kLines, 15, kBright, 60, kFrame));
  HeadlessMachine hm;
  DrawMenu(hm.t, Menu{kFrame, kKeyed, kKeys});
  EXPECT_EQ(hm.Row(3).substr(15, 7), "Heading");
  EXPECT_EQ(hm.Row(3).substr(60, 3), "Key");
  EXPECT_EQ(hm.Row(5).substr(15, 9), "To Finish");
  EXPECT_EQ(hm.Row(5).substr(60, 2), "F1");
  EXPECT_EQ(hm.machine.screen.At(5, 15).attr, 0x1F);
  EXPECT_EQ(hm.machine.screen.At(5, 60).attr, 0x1E);
  EXPECT_EQ(hm.machine.screen.At(1, 1).ch, 201);
}

}  // namespace
}  // namespace tlx::shell
