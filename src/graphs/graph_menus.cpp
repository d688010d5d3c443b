#include "graphs/graph_menus.h"

#include "core/menu_kit.h"
#include "core/tlx.h"

namespace tlx::graphs {

namespace {

using shell::MenuItem;
using shell::MenuKey;
using shell::MenuText;
using shell::TextStyle;

constexpr TextStyle kWhite{15, 1};
constexpr TextStyle kYellow{14, 1};
constexpr TextStyle kMagenta{13, 1};
constexpr TextStyle kRepeatStyle{0, 2};  // attribute 32: black on green

constexpr MenuItem kGraphMenuItems[] = {
    shell::MenuDoubleBox(1, 24, 1, 79, kWhite),
    MenuText(3, 30, kWhite, "SELECT GRAPH OPTION"),
    MenuText(5, 20, kWhite, "Prices & Moving Averages"),
    MenuText(6, 20, kWhite, "Prices & Relative Stength to FTSE100"),
    MenuText(7, 20, kWhite, "Prices & Long Term Channel Trend"),
    MenuText(8, 20, kWhite, "Prices & Weighted Moving Averages"),
    MenuText(9, 20, kWhite, "Relative Strength Index"),
    MenuText(10, 20, kWhite, "Trend Movement Index"),
    MenuText(12, 20, kWhite, "PRICES & COMBINED SIGNALS"),
    MenuText(14, 20, kWhite, "2nd Menu of Graph Options"),
    MenuText(15, 20, kWhite, "Multi Graph Split Screen"),
    MenuText(17, 17, kMagenta, "N.B. After Display Press F10 key to Toggle Graph"),
    MenuText(18, 20, kMagenta, "Between Natural & Semi Logorithmic Axes."),
    MenuText(20, 17, kWhite, "CHOOSE GRAPH OPTION BY SELECTION OF FUNCTION KEY"),
    MenuText(22, 20, kYellow, "Press any Other Key to Continue and/or Quit"),
    MenuText(3, 60, kYellow, "Key"),
    MenuText(5, 60, kYellow, "F1"),
    MenuText(6, 60, kYellow, "F2"),
    MenuText(7, 60, kYellow, "F3"),
    MenuText(8, 60, kYellow, "F4"),
    MenuText(9, 60, kYellow, "F5"),
    MenuText(10, 60, kYellow, "F6"),
    MenuText(12, 60, kYellow, "F7"),
    MenuText(14, 60, kYellow, "F8"),
    MenuText(15, 60, kYellow, "F9"),
};

// F1..F7 the graph types 1..7, F8 the second menu, F9 the split screen, F10 the same graph for
// another share (armed also where the menu does not show it).
constexpr MenuKey kGraphMenuKeys[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                                      {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}};
constexpr shell::Menu kGraphMenu{kWhite, kGraphMenuItems, kGraphMenuKeys};

constexpr MenuItem kSecondMenuItems[] = {
    shell::MenuDoubleBox(1, 24, 1, 79, kWhite),
    MenuText(3, 30, kWhite, "Second Graph Menu"),
    MenuText(5, 16, kWhite, "Price Relative to FTSE & Sector with Beta"),
    MenuText(6, 16, kWhite, "High / Low Barrier"),
    MenuText(9, 16, kWhite, "Coppock Index"),
    MenuText(10, 16, kWhite, "Point & Figure"),
    MenuText(20, 17, kWhite, "CHOOSE GRAPH OPTION BY SELECTION OF FUNCTION KEY"),
    MenuText(22, 20, kYellow, "Press any Other Key to Continue and/or Quit"),
    MenuText(3, 60, kYellow, "Key"),
    MenuText(5, 60, kYellow, "F1"),
    MenuText(6, 60, kYellow, "F2"),
    MenuText(9, 60, kYellow, "F5"),
    MenuText(10, 60, kYellow, "F6"),
    shell::MenuLine(17, 20, kWhite, "Some of these Options are not ready yet."),
};
// F1..F7 graph types 11..17 (13, 14 and 17 are armed though not shown).
constexpr MenuKey kSecondMenuKeys[] = {{1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 15}, {6, 16}, {7, 17}};
constexpr shell::Menu kSecondMenu{kWhite, kSecondMenuItems, kSecondMenuKeys};

int ChoiceOf(const shell::Menu& menu, const platform::KeyEvent& key) {
  if (key.kind != platform::KeyKind::kFunction) return 0;
  return shell::MenuChoiceOf(menu, key.function);
}

}  // namespace

void ShowGraphMenu(shell::Tlx& t, bool offerRepeat) {
  shell::DrawMenu(t, kGraphMenu);
  if (!offerRepeat) return;
  shell::PutText(t, 16, 20, "Same Graph for Different Share", kRepeatStyle);
  shell::PutText(t, 16, 60, "F10", kYellow);
}

void ShowSecondGraphMenu(shell::Tlx& t) { shell::DrawMenu(t, kSecondMenu); }

uint32_t GraphMenuKeys() { return shell::MenuKeyMask(kGraphMenu); }
uint32_t SecondMenuKeys() { return shell::MenuKeyMask(kSecondMenu); }

int GraphMenuChoice(const platform::KeyEvent& key) { return ChoiceOf(kGraphMenu, key); }

int SecondMenuChoice(const platform::KeyEvent& key) {
  const int type = ChoiceOf(kSecondMenu, key);
  return type == 0 ? 99 : type;
}

}  // namespace tlx::graphs
