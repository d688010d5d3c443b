// Mouse clicks where a menu waits for a function key: a click on a menu line or its key label is
// that key; any other click is ignored, and no other read sees clicks at all.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "shell/main_menu.h"
#include "support/headless_machine.h"

namespace tlx::shell {
namespace {

using platform::KeyEvent;

TEST(MenuClickTest, ClicksOnTheMainMenu) {
  struct Case {
    const char* what;
    int row, col;  // 0-based
    int key;       // 0: ignored
  };
  // The main menu: "Add New Shares." on row 11 from column 12, its label F5 at column 60.
  const Case cases[] = {
      {"the text of a menu line", 11, 14, 5},
      {"the first letter of the line", 11, 12, 5},
      {"the gap between text and label", 11, 40, 5},
      {"the key label", 11, 61, 5},
      {"the top line, Quit", 5, 13, 1},
      {"the two-digit label F10", 16, 62, 10},
      {"the box line beside the line", 11, 1, 0},
      {"past the label", 11, 70, 0},
      {"the heading row", 3, 30, 0},
      {"a blank row", 6, 30, 0},
      {"the prompt line", 19, 25, 0},
      {"outside the screen", 30, 10, 0},
  };
  testing::HeadlessMachine h;
  ShowMainMenu(h.t);
  const uint32_t armed = platform::Keyboard::Keys(1, 10);
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ClickedMenuKey(h.machine.screen, c.row, c.col, armed), c.key) << c.what;
  }
  EXPECT_EQ(platform::ClickedMenuKey(h.machine.screen, 11, 14, platform::Keyboard::Keys(1, 4)), 0)
      << "a key the menu has not armed";
}

TEST(MenuClickTest, OnlyAMenuWaitingForItsKeysTakesClicks) {
  testing::HeadlessMachine h("<F3>x");
  ShowMainMenu(h.t);
  auto& keys = h.machine.keyboard;
  keys.ArmFunctionKeys(platform::Keyboard::Keys(1, 10));
  keys.Unread(KeyEvent::Click(3, 30));   // ignored
  keys.Unread(KeyEvent::Click(11, 14));  // F5
  EXPECT_EQ(keys.WaitArmedKey(), 5);
  EXPECT_EQ(keys.WaitArmedKey(), 3) << "the ignored click was passed over";
  keys.KeysOff();
  keys.Unread(KeyEvent::Click(11, 14));
  EXPECT_EQ(keys.Wait(), KeyEvent::Char('x')) << "a click is no key to a routine";
  keys.Unread(KeyEvent::Click(11, 14));
  EXPECT_EQ(keys.Poll(), std::nullopt);
}

}  // namespace
}  // namespace tlx::shell
